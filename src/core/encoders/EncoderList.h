#pragma once

#include "encoders/Encoder.h"

#include <QString>

#include <vector>

namespace av {

// The encoders of the encoder list file, in file order. Built once at start-up on the main
// thread and not changed afterwards, so worker threads read it without a lock.
class TEncoderList {
public:
    // Clears the list, then reads the file line by line (not as a general INI file):
    // - "[Encoder]" as the whole line, any letter case, opens a new encoder;
    // - every other line is split at its first "=" (nothing trimmed; no "=" means an empty
    //   value) and its key, compared without regard to case, is one of "Description",
    //   "FileName", "ParamOrder", "Extension" and "Format" for the current encoder, or
    //   "Bitrate" and "Switch" for its current format (ignored before its first "Format");
    // - anything else (lines before the first encoder, other keys, sections, empty lines) is
    //   passed over. A repeated key overwrites, a "Format" line starts a further preset.
    // The file is UTF-8 (a byte order mark is skipped); lines end with CR LF, CR or LF.
    // A missing file leaves the list empty; that is no error.
    void LoadFromFile(const QString& path);

    int Count() const { return static_cast<int>(FItems.size()); }
    // The encoder at the index, or nullptr outside 0 .. Count - 1.
    const TEncoder* Items(int index) const;

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<TEncoder> FItems;
};

// "Bitrate" values: a whole decimal number after optional leading blanks, with an optional
// sign; 0 for anything else (letters, a trailing blank, a number out of range).
int ReadBitrate(const QString& value);

} // namespace av
