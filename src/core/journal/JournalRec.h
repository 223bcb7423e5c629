#pragma once

#include "time/DateTime.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace av {

// The encoder name of a record stored uncompressed.
inline constexpr char16_t UncompressedEncoderName[] = u"Wave PCM";

// A description file is a few hundred bytes; one far larger is damaged and is not read.
inline constexpr qint64 LargestDescriptionFile = 64 * 1024;

// The length of a sound file as a span of days, nothing when it cannot be told. The journal
// reads WAV headers itself; other formats need the audio layer, which hands in such a reader.
using TSoundLengthReader = std::function<std::optional<TDateTime>(const QString& path)>;

// What reading a description file found usable.
struct TDescriptionCheck {
    bool Readable = false;   // it could be read and holds a known key
    bool NameUsable = false; // FileName is a bare name
    bool StartRead = false;  // Start was there and read as a believable date
    bool StopRead = false;   // Stop was there and read
    bool DatesRead = false;  // Start read, and Stop too unless it was missing

    bool Usable() const { return Readable && NameUsable && DatesRead; }
};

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
    // Start is the moment of the record's first sample to the microsecond (kept as
    // "StartExact", a key other readers ignore); else the whole second of "Start" or the name.
    bool ExactStart = false;
    // Stop is exact too: the start plus the frames written ("StopExact"), so the frames of the
    // record and the sound card's true rate against the next record's start are known.
    bool ExactStop = false;
    QString Encoder; // the encoder's description, or "Wave PCM"
    QString Format;  // the preset's name, or the capture format's text
    // The WAV the record was finished from and its size in bytes (keys other readers ignore):
    // a start that finds that WAV still in the recording folder knows it was stored already.
    QString SourceFile;
    qint64 SourceSize = -1;

    // Reads a description file; false, with nothing changed, when it does not exist. Lines are
    // split at the first "="; keys in any case and order, the last one counting; nothing
    // trimmed; unknown keys ignored; a missing key leaves a text empty.
    // Dates are read in the archive's locale. A "Start" that is missing or cannot be read (or
    // lies before 2000) is taken from the sound file (FillTimesFromSound); a "Stop" that is
    // missing or cannot be read becomes Start plus the sound file's length: WAV files tell it
    // themselves, other files through the length reader, else the length is 0.
    // A FileName holding a "/" is no bare name: FilePath is then left empty, so the record
    // cannot point at a file outside its folder.
    bool LoadFromFile(const QString& path, const TSoundLengthReader& length = {});

    // Reads the description file alone, without the sound file's help: dates in the first of
    // the locales (the archive's when none are given) that reads all of them as believable
    // dates (from 2000 on, and within the month before the folder's day when it is known).
    // A file over LargestDescriptionFile is not read.
    TDescriptionCheck ReadDescription(const QString& path, const QList<QLocale>& locales,
                                      std::optional<TDateTime> folderDay = std::nullopt);
    // Fills what the check did not read from the sound file: the start from its name
    // ("yyyymmdd-hhnnss..."), else its modification time less its length, else the folder's
    // day, else now, never a moment before 2000; the stop as the start plus its length.
    void FillTimesFromSound(const TDescriptionCheck& check, const TSoundLengthReader& length,
                            std::optional<TDateTime> folderDay);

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
