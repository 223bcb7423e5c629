#include "journal/JournalRec.h"

#include "files/FileOperations.h"
#include "recording/CurrentRecord.h"

#include "files/TextFiles.h"
#include "journal/DescriptionDates.h"
#include "journal/SoundFileInfo.h"
#include "settings/PathUtils.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace av {

namespace {

bool KeyIs(const QString& key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

bool TJournalRec::LoadFromFile(const QString& path) {
    const std::optional<QStringList> lines = TryReadTextLines(path);
    if (!lines)
        return false;
    *this = TJournalRec();
    InfFileName = path;
    const QString folder = FolderOf(path);
    std::optional<TDateTime> start;
    std::optional<TDateTime> stop;
    for (const QString& line : *lines) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (KeyIs(key, "Start")) {
            start = ReadDescriptionDate(value);
        } else if (KeyIs(key, "Stop")) {
            stop = ReadDescriptionDate(value);
        } else if (KeyIs(key, "FileName")) {
            FileName = value;
            FilePath = value.contains(u'/') ? QString() : folder + value;
        } else if (KeyIs(key, "Description")) {
            Description = value;
        } else if (KeyIs(key, "Encoder")) {
            Encoder = value;
        } else if (KeyIs(key, "Format")) {
            Format = value;
        }
    }
    if (!start)
        start = StartFromFileName(FileName);
    Start = start.value_or(0);
    if (!stop)
        stop = Start + (FilePath.isEmpty() ? std::nullopt : WavFileLength(FilePath)).value_or(0);
    Stop = *stop;
    return true;
}

QStringList TJournalRec::DescriptionLines() const {
    return {
        QStringLiteral("FileName=") + OneLineText(FileName),
        QStringLiteral("Start=") + DescriptionDateText(Start),
        QStringLiteral("Stop=") + DescriptionDateText(Stop),
        QStringLiteral("Description=") + OneLineText(Description),
        QStringLiteral("Encoder=") + OneLineText(Encoder),
        QStringLiteral("Format=") + OneLineText(Format),
    };
}

void TJournalRec::SaveToFile(const QString& path) {
    if (!path.isEmpty())
        InfFileName = path;
    QByteArray data;
    for (const QString& line : DescriptionLines())
        data += line.toUtf8() + "\r\n";
    EnsureFolderOf(InfFileName);
    // Written aside and renamed, so a crash never leaves half a description file.
    QSaveFile file(InfFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EInOutError(
            QStringLiteral("Cannot write \"%1\": %2").arg(InfFileName, file.errorString()));
}

void TJournalRec::DeleteFiles() const {
    DeleteFileIfExists(InfFileName);
    DeleteFileIfExists(FilePath);
}

TDateTime TJournalRec::Duration() const {
    return RoundToSeconds(Stop - Start);
}

QString TJournalRec::RangeText() const {
    return RecordRangeText(RoundToSeconds(Start), RoundToSeconds(Stop), Description);
}

QString InfFileNameOf(const QString& soundPath) {
    const qsizetype slash = soundPath.lastIndexOf(u'/');
    const qsizetype dot = soundPath.lastIndexOf(u'.');
    const QString base = dot > slash + 1 ? soundPath.left(dot) : soundPath;
    return base + QStringLiteral(".inf");
}

} // namespace av
