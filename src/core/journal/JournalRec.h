#pragma once

#include "time/DateTime.h"

#include <QString>
#include <QStringList>

namespace av {

// The encoder name of a record stored uncompressed.
inline constexpr char16_t UncompressedEncoderName[] = u"Wave PCM";

// A stored record: a sound file in a day folder of the storage tree and its description file
// (".inf") beside it. Filled by finishing or read from the description file; not changed once
// it is in a journal list, so other threads may read it without a lock.
class TJournalRec {
public:
    QString InfFileName; // full path of the description file
    QString Description; // the record's name (block name); may be empty
    QString FilePath;    // full path of the sound file: the description file's folder + FileName
    QString FileName;    // the sound file's bare name, as written in the description file
    TDateTime Start = 0;
    TDateTime Stop = 0;
    QString Encoder; // the encoder's description, or "Wave PCM"
    QString Format;  // the preset's name, or the capture format's text

    // Reads a description file; false, with nothing changed, when it does not exist. Lines are
    // split at the first "="; keys in any case and order, the last one counting; nothing
    // trimmed; unknown keys ignored; a missing key leaves a text empty.
    // A "Start" that is missing or cannot be read under the current locale is taken from the
    // sound file's name ("yyyymmdd-hhnnss..."), else it is 0. A "Stop" that is missing or
    // cannot be read becomes Start plus the sound file's length; only WAV files tell their
    // length cheaply, so for other files it becomes Start (length 0).
    // A FileName holding a "/" is no bare name: FilePath is then left empty, so the record
    // cannot point at a file outside its folder.
    bool LoadFromFile(const QString& path);

    // Writes the description file (UTF-8, CR LF; folder created when missing) to the path,
    // which replaces InfFileName, or to InfFileName when the path is empty. Line breaks inside
    // values become blanks, since each value is one line. Raises EInOutError on failure.
    // The file is not hidden: Linux has no such attribute, and a leading "." would change the
    // name that belongs to the sound file.
    void SaveToFile(const QString& path = QString());

    // The lines SaveToFile writes.
    QStringList DescriptionLines() const;

    // Deletes the description file, then the sound file; failures are not reported.
    void DeleteFiles() const;

    // Stop - Start, rounded to the nearest second.
    TDateTime Duration() const;

    // For deletion events. Same day: "<short date> <start time> - <stop time>"; otherwise both
    // moments as short date and time (time left out at midnight). Then a blank, and
    // " [<Description>]" when there is a description.
    QString RangeText() const;
};

// The description file of a sound file: its path with the extension replaced by ".inf".
QString InfFileNameOf(const QString& soundPath);

} // namespace av
