#include "journal/JournalRec.h"

#include "files/FileOperations.h"
#include "recording/CurrentRecord.h"

#include "files/FileReplacing.h"
#include "files/TextFiles.h"
#include "journal/DescriptionDates.h"
#include "journal/SoundFileInfo.h"
#include "settings/PathUtils.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QFile>
#include <QFileInfo>

namespace av {

namespace {

bool KeyIs(const QString& key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The lines of a description file, or nothing when it cannot be read or is far larger than
// any description file: its few lines are never worth reading megabytes.
std::optional<QStringList> ReadBoundedLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A small buffer serves the usual file in one read; more is read only up to the bound.
    char head[4096];
    const qint64 got = file.read(head, sizeof head);
    if (got < 0)
        return std::nullopt;
    QByteArray data(head, got);
    if (got == qint64(sizeof head)) {
        data += file.read(LargestDescriptionFile + 1 - got);
        if (data.size() > LargestDescriptionFile)
            return QStringList();
    }
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringList lines = QString::fromUtf8(data).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

const TDateTime Year2000 = EncodeDate(2000, 1, 1);

// A date read from a file is believed only from the year 2000 on: 30 December 1899 and the like
// come from damage, and retention would delete such a record at once.
bool Believable(TDateTime value, std::optional<TDateTime> folderDay) {
    static const TDateTime year10000 = EncodeDate(10000, 1, 1);
    if (value < Year2000 || value >= year10000)
        return false;
    // A record lies in the folder of the day it was finished, which is its start day or a
    // little later.
    return !folderDay || (DateOf(value) <= *folderDay + 1 && DateOf(value) >= *folderDay - 31);
}

} // namespace

bool TJournalRec::LoadFromFile(const QString& path, const TSoundLengthReader& length) {
    if (!QFileInfo(path).isFile())
        return false;
    const TDescriptionCheck check = ReadDescription(path, {});
    FillTimesFromSound(check, length, std::nullopt);
    return true;
}

TDescriptionCheck TJournalRec::ReadDescription(const QString& path, const QList<QLocale>& locales,
                                               std::optional<TDateTime> folderDay) {
    *this = TJournalRec();
    InfFileName = path;
    TDescriptionCheck check;
    const std::optional<QStringList> lines = ReadBoundedLines(path);
    if (!lines || lines->isEmpty() || (lines->size() == 1 && lines->first().isEmpty()))
        return check;
    const QString folder = FolderOf(path);
    std::optional<QString> startText;
    std::optional<QString> exactText;
    std::optional<QString> stopText;
    std::optional<QString> exactStopText;
    bool named = false;
    for (const QString& line : *lines) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (KeyIs(key, "Start")) {
            startText = value;
        } else if (KeyIs(key, "StartExact")) {
            exactText = value;
        } else if (KeyIs(key, "StopExact")) {
            exactStopText = value;
        } else if (KeyIs(key, "Stop")) {
            stopText = value;
        } else if (KeyIs(key, "FileName")) {
            FileName = value;
            FilePath = value.contains(u'/') ? QString() : folder + value;
            named = true;
        } else if (KeyIs(key, "Description")) {
            Description = value;
        } else if (KeyIs(key, "Encoder")) {
            Encoder = value;
        } else if (KeyIs(key, "Format")) {
            Format = value;
        } else if (KeyIs(key, "SourceFile")) {
            SourceFile = value;
        } else if (KeyIs(key, "SourceSize")) {
            bool ok = false;
            const qint64 size = value.toLongLong(&ok);
            SourceSize = ok ? size : -1;
        }
    }
    check.Readable = named || startText || stopText;
    check.NameUsable =
        !FilePath.isEmpty() && !FileName.isEmpty() && FileName != u"." && FileName != u"..";

    QList<QLocale> tried = locales;
    if (tried.isEmpty())
        tried.append(ArchiveLocale());
    // Each date in the first locale that reads it as a believable date of the folder's days.
    // The exact start, where the record has one, wins over the whole second of "Start".
    if (exactText) {
        const std::optional<TDateTime> exact = ReadExactMoment(*exactText);
        if (exact && Believable(*exact, folderDay)) {
            Start = *exact;
            ExactStart = true;
            check.StartRead = true;
        }
    }
    for (const QLocale& locale : std::as_const(tried)) {
        if (!startText || ExactStart)
            break;
        const std::optional<TDateTime> start = ReadDescriptionDate(*startText, locale);
        if (start && Believable(*start, folderDay)) {
            Start = *start;
            check.StartRead = true;
            break;
        }
    }
    if (ExactStart && exactStopText) {
        const std::optional<TDateTime> exact = ReadExactMoment(*exactStopText);
        if (exact && *exact >= Start) {
            Stop = *exact;
            ExactStop = true;
            check.StopRead = true;
        }
    }
    for (const QLocale& locale : std::as_const(tried)) {
        if (!stopText || ExactStop)
            break;
        const std::optional<TDateTime> stop = ReadDescriptionDate(*stopText, locale);
        if (stop && *stop >= Year2000 && (!check.StartRead || *stop >= Start)) {
            Stop = *stop;
            check.StopRead = true;
            break;
        }
    }
    check.DatesRead = check.StartRead && (check.StopRead || !stopText);
    return check;
}

namespace {

// The sound file's length as a span of days; 0 when it cannot be told or makes no sense.
TDateTime SoundLength(const QString& path, const TSoundLengthReader& length) {
    if (path.isEmpty())
        return 0;
    std::optional<TDateTime> span = WavFileLength(path);
    if (!span && length)
        span = length(path);
    const TDateTime value = span.value_or(0);
    return value >= 0 && value < 366 ? value : 0;
}

// The first believable start the sound file tells, or nothing: its name, else its last write
// (when the record ended) less its length, else the folder's day.
std::optional<TDateTime> StartOfSound(const QString& name, const QString& path,
                                      TDateTime soundLength, std::optional<TDateTime> folderDay) {
    if (const std::optional<TDateTime> named = StartFromFileName(name); named && *named >= Year2000)
        return named;
    if (!path.isEmpty()) {
        const QDateTime modified = QFileInfo(path).lastModified();
        if (modified.isValid() && ToDateTime(modified) - soundLength >= Year2000)
            return ToDateTime(modified) - soundLength;
    }
    if (folderDay && *folderDay >= Year2000)
        return folderDay;
    return std::nullopt;
}

} // namespace

void TJournalRec::FillTimesFromSound(const TDescriptionCheck& check,
                                     const TSoundLengthReader& length,
                                     std::optional<TDateTime> folderDay) {
    if (check.StartRead && check.StopRead)
        return;
    const TDateTime span = SoundLength(FilePath, length);
    if (!check.StartRead) {
        // Never a day of the last century: retention would take the record at once.
        Start = StartOfSound(FileName, FilePath, span, folderDay).value_or(Clock().Now());
    }
    // A stop read before the start taken from the sound would give a negative length.
    if (!check.StopRead || Stop < Start)
        Stop = Start + span;
}

QStringList TJournalRec::DescriptionLines() const {
    QStringList lines{
        QStringLiteral("FileName=") + OneLineText(FileName),
        // An exact start's second is the one the record's name has.
        QStringLiteral("Start=") + DescriptionDateText(ExactStart ? StartSecond(Start) : Start),
        QStringLiteral("Stop=") + DescriptionDateText(Stop),
        QStringLiteral("Description=") + OneLineText(Description),
        QStringLiteral("Encoder=") + OneLineText(Encoder),
        QStringLiteral("Format=") + OneLineText(Format),
    };
    if (!SourceFile.isEmpty())
        lines << QStringLiteral("SourceFile=") + OneLineText(SourceFile)
              << QStringLiteral("SourceSize=") + QString::number(SourceSize);
    if (ExactStart) {
        lines << QStringLiteral("StartExact=") + ExactMomentText(Start);
        if (ExactStop)
            lines << QStringLiteral("StopExact=") + ExactMomentText(Stop);
    }
    return lines;
}

void TJournalRec::SaveToFile(const QString& path) {
    if (!path.isEmpty())
        InfFileName = path;
    // Written aside, checked and renamed: a full disk or a crash never leaves an empty or half
    // description file in place of a good one.
    WriteLinesReplacing(InfFileName, DescriptionLines());
}

void TJournalRec::DeleteFiles() const {
    DeleteFileIfExists(InfFileName);
    DeleteFileIfExists(FilePath);
}

TDateTime TJournalRec::Duration() const {
    return RoundToSeconds(Stop - Start);
}

QString TJournalRec::RangeText() const {
    return RecordRangeText(ExactStart ? StartSecond(Start) : RoundToSeconds(Start),
                           RoundToSeconds(Stop), Description);
}

QString InfFileNameOf(const QString& soundPath) {
    const qsizetype slash = soundPath.lastIndexOf(u'/');
    const qsizetype dot = soundPath.lastIndexOf(u'.');
    const QString base = dot > slash + 1 ? soundPath.left(dot) : soundPath;
    return base + QStringLiteral(".inf");
}

} // namespace av
