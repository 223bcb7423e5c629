/*
 * Scans the temporary recording folder for WAV files in name order and sorts each one into one of
 * three lists. A file another process holds open is left alone. A file that can be repaired
 * becomes a stopped record whose length is its data size divided by the header's byte rate. Any
 * file that throws goes to Damaged, with the exception text as the reason.
 */
#include "audio/recording/LeftoverRecords.h"

#include "audio/wave/WaveFileStream.h"
#include "files/OpenFileHolder.h"
#include "settings/CommonSettings.h"

#include <QDir>
#include <QFileInfo>

namespace av {

namespace {

// The start a record's WAV name gives: "yyyymmdd-hhnnss" with an optional "-n" suffix.
std::optional<TDateTime> StartOfName(const QString& baseName) {
    // Only the first 15 characters are parsed, so a "-n" suffix does not prevent a match; a name
    // whose start does not fit the pattern gives no start.
    const QDateTime start =
        QDateTime::fromString(baseName.left(15), QStringLiteral("yyyyMMdd-HHmmss"));
    if (!start.isValid())
        return std::nullopt;
    return ToDateTime(start);
}

} // namespace

TLeftovers RecoverLeftoverRecords(const TSettings& settings) {
    TLeftovers found;
    const QDir folder(settings.RecordTempFolder());
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name)) {
        // The holder is checked before any repair, so a file still being written is never
        // modified.
        if (const std::optional<QString> holder = FileHeldOpenBy(file.absoluteFilePath())) {
            found.InUse.push_back({file.fileName(), *holder});
            continue;
        }
        try {
            // Returns the data size written into the header; a file that is not a WAV throws here
            // and ends in Damaged.
            const qint64 dataSize = RepairWaveFile(file.absoluteFilePath());
            TWaveFileStream stream(file.absoluteFilePath(), TWaveFileMode::OpenRead);
            stream.BeginRead();
            const quint32 byteRate = stream.Format().AvgBytesPerSec;
            const double seconds = byteRate > 0 ? static_cast<double>(dataSize) / byteRate : 0.0;
            auto record = std::make_unique<TCurrentRecord>();
            record->WavFile = file.absoluteFilePath();
            // Without a start in the name, the start is the last modification minus the sound's
            // length: 1764000 bytes at 176400 bytes/s place it 10 s before that time.
            record->Start =
                StartOfName(file.completeBaseName())
                    .value_or(ToDateTime(file.lastModified()) - seconds / SecondsPerDay);
            record->Stop = record->Start + seconds / SecondsPerDay;
            record->DestFolder = settings.RecordFolder(record->Start);
            found.Records.push_back(std::move(record));
        } catch (const std::exception& e) {
            // Not one of our records (or unreadable): it stays where it is for a person to see.
            found.Damaged.push_back({file.fileName(), QString::fromUtf8(e.what())});
        }
    }
    return found;
}

} // namespace av
