#include "finishing/FinishRecord.h"

#include "encoders/EncoderList.h"
#include "encoders/EncoderSelection.h"
#include "eventlog/EventLog.h"
#include "files/FileOperations.h"
#include "files/FileReplacing.h"
#include "files/TextFiles.h"
#include "finishing/EncoderRun.h"
#include "finishing/StoredPath.h"
#include "journal/JournalRecList.h"
#include "journal/SoundFileInfo.h"
#include "language/Lang.h"
#include "options/Options.h"
#include "recording/CurrentRecord.h"
#include "settings/PathUtils.h"
#include "time/TimeFunctions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace av {

namespace {

// Raised for the whole of one finishing, lowered on every way out, exceptions included.
class TCountGuard {
public:
    explicit TCountGuard(std::atomic<int>& count) : FCount(count) { FCount.fetch_add(1); }
    ~TCountGuard() { FCount.fetch_sub(1); }
    TCountGuard(const TCountGuard&) = delete;
    TCountGuard& operator=(const TCountGuard&) = delete;

private:
    std::atomic<int>& FCount;
};

bool IsFile(const QString& path) {
    return QFileInfo(path).isFile();
}

struct TCompression {
    const TCurrentRecord& Record;
    const TEncoder& Encoder;
    const TEncoderFormat& Format;
    TEventLog& Events;
    TRunOptions Run;
    TFinishLimits Limits;
};

enum class TEncoding { Compressed, Failed, Cancelled };

// The record's length in seconds: from the WAV's own header when it can be read (the sound
// that is really there), else from its start and stop.
double RecordSeconds(const TCurrentRecord& record) {
    return DaysToSeconds(WavFileLength(record.WavFile).value_or(record.Duration()));
}

// Runs the encoder; Compressed when it ended well and its output is plausible, which is then
// the stored file held by stored. Any other end removes what the encoder left.
// On failure, why: said once it is known whether the WAV could be stored instead.
TEncoding Compress(const TCompression& job, std::optional<TStoredPath>& stored, QString& failure) {
    const TCurrentRecord& record = job.Record;
    if (!IsFile(record.WavFile))
        WaitForFile(record.WavFile, job.Limits.FileWait);
    const qint64 minimum = MinimumEncodedSize(RecordSeconds(record), job.Format.Bitrate);
    stored.emplace(job.Encoder.OutputPath(record.DestFolder, record.WavFile));
    // Retention may have removed the day folder as empty while the record ran: RunEncoder
    // makes it again. The output carries an unfinished name until the record is described.
    const TEncoderRun run =
        RunEncoder(job.Encoder, job.Format, record.WavFile, UnfinishedPath(stored->Path()), minimum,
                   job.Run, job.Limits.FileWait);
    if (run.Cancelled()) {
        job.Events.WriteEvent(
            TEventKind::Error,
            LangFormat(QStringLiteral("EncoderCancelled"), {QFileInfo(record.WavFile).fileName()}),
            false);
        return TEncoding::Cancelled;
    }
    if (run.Succeeded()) {
        const double speed = run.Seconds > 0 ? DaysToSeconds(record.Duration()) / run.Seconds : 0.0;
        // Which file the record became, from the storage tree's "Record/" on.
        const QString path = stored->Path();
        const qsizetype tree = path.lastIndexOf(QStringLiteral("/Record/"));
        job.Events.WriteEvent(
            TEventKind::Info,
            LangFormat(QStringLiteral("EncoderOk"),
                       {FormatUpToTwoDecimals(run.Seconds), FormatUpToTwoDecimals(speed)}) +
                u' ' +
                LangFormat(QStringLiteral("RecordStoredAs"),
                           {tree >= 0 ? path.mid(tree + 1) : QFileInfo(path).fileName()}),
            false);
        return TEncoding::Compressed;
    }
    // The WAV is stored instead; RunEncoder has removed any partial output.
    job.Events.WriteEvent(
        TEventKind::Info,
        run.CommandText() + QStringLiteral(" [") + QString::number(run.Run.Code()) + u']', false);
    failure = *run.Failure;
    // Its own words, often the real reason ("No space left on device"): the end of them.
    const QByteArray& said = run.Run.OutputTail;
    if (!said.trimmed().isEmpty())
        failure += u' ' + LangFormat(QStringLiteral("EncoderSaid"),
                                     {(run.Run.OutputCut ? QStringLiteral("… ") : QString()) +
                                      QString::fromLocal8Bit(said).trimmed()});
    return TEncoding::Failed;
}

// The base name of a record's files: the WAV's name without ".wav".
QString BaseNameOf(const TCurrentRecord& record) {
    return QFileInfo(record.WavFile).completeBaseName();
}

// What an earlier finishing of this record left when it was cut off (a kill, a power cut): an
// encoder's or a copy's unfinished output, a half-written description file. The record is
// finished again from its WAV, so they go; other records' files are never touched.
void RemoveUnfinishedOutputs(const TCurrentRecord& record) {
    const QDir folder(record.DestFolder);
    const QString prefix = BaseNameOf(record) + u'.';
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(prefix) && IsUnfinishedFileName(name))
            DeleteFileIfExists(folder.filePath(name));
    }
}

// A finishing cut off after the record was stored but before its WAV was deleted: the stored
// record that names this very WAV (name and size) and whose sound file is there.
bool StoredAlready(const TCurrentRecord& record) {
    const QFileInfo wav(record.WavFile);
    if (!wav.isFile())
        return false;
    const QDir folder(record.DestFolder);
    const QString base = BaseNameOf(record);
    for (const QString& name : folder.entryList({base + QStringLiteral("*.inf")}, QDir::Files)) {
        TJournalRec stored;
        if (stored.LoadFromFile(folder.filePath(name)) && stored.SourceFile == wav.fileName() &&
            stored.SourceSize == wav.size() && !stored.FilePath.isEmpty() &&
            IsFile(stored.FilePath))
            return true;
    }
    return false;
}

// The store failed (a full or failing disk): said once per record, then it waits in the
// recording folder and is tried again with the records waiting for their storage.
std::unique_ptr<TCurrentRecord> StoreFailed(std::unique_ptr<TCurrentRecord> record,
                                            const QString& reason, TEventLog& events) {
    if (!record->StoreFailed)
        events.WriteEvent(TEventKind::Error,
                          LangFormat(QStringLiteral("StoreFailed"),
                                     {QFileInfo(record->WavFile).fileName(), reason}),
                          false);
    record->StoreFailed = true;
    return record;
}

// A record whose store failed before is retried only once its disk could take its WAV: an
// encoder run again on a full disk would fail, and say so, at every retry.
bool RoomForRetry(const TCurrentRecord& record) {
    if (!record.StoreFailed)
        return true;
    QDir().mkpath(record.DestFolder);
    const QStorageInfo disk(record.DestFolder);
    return !disk.isValid() || disk.bytesAvailable() > QFileInfo(record.WavFile).size();
}

} // namespace

QString TCaptureFormatTexts::Joined() const {
    return Frequency + u' ' + Bits + u' ' + Channels;
}

std::chrono::milliseconds EncoderTimeLimit(double recordLength, const TFinishLimits& limits) {
    // Capped at 30 days, so a nonsense length cannot overflow the count.
    const double lengthMs =
        std::clamp(DaysToSeconds(recordLength) * 1000.0 * limits.EncoderLengthFactor, 0.0,
                   30.0 * 24 * 3600 * 1000);
    return std::max(limits.EncoderMinimum,
                    std::chrono::milliseconds(static_cast<qint64>(std::ceil(lengthMs))));
}

qint64 MinimumEncodedSize(double seconds, int bitrate) {
    if (bitrate <= 0 || !std::isfinite(seconds) || seconds <= 0)
        return 1;
    const double bytes = static_cast<double>(bitrate) * 1024.0 / 8.0 * seconds / 10.0;
    return std::max<qint64>(1, static_cast<qint64>(std::min(bytes, 1e15)));
}

QString FormatUpToTwoDecimals(double value) {
    if (!std::isfinite(value))
        value = 0;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', 2);
    const QString point = locale.decimalPoint();
    const QString zero = locale.zeroDigit();
    if (text.contains(point)) {
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    if (text == locale.negativeSign() + zero)
        text = zero;
    return text;
}

std::unique_ptr<TCurrentRecord>
FinishRecord(std::unique_ptr<TCurrentRecord> record, const TOptions& options,
             const TEncoderList& encoders, TJournalRecList& journal, TEventLog& events,
             std::atomic<int>& finishingCount, const TCaptureFormatTexts& captureFormat,
             const TProcessOutput& encoderOutput, const TFinishLimits& limits) {
    const TCountGuard counting(finishingCount);
    // Declared after the guard, so the record is freed before the count drops.
    std::unique_ptr<TCurrentRecord> owned = std::move(record);
    if (!owned)
        return nullptr;
    // An unmounted storage disk leaves a bare mount point: nothing may be written there.
    if (limits.StorageReady && !limits.StorageReady())
        return owned;
    if (!RoomForRetry(*owned))
        return owned;
    RemoveUnfinishedOutputs(*owned);
    if (StoredAlready(*owned)) {
        // Stored once already: the WAV would be stored a second time under another name.
        DeleteFileIfExists(owned->WavFile);
        return nullptr;
    }
    const TCurrentRecord& rec = *owned;

    const bool compressionOn = options.MP3Check_Checked();
    const int encoderIndex = options.EncoderBox_ItemIndexSave();
    const TEncoder* encoder = SelectedEncoder(encoders, encoderIndex);
    const TEncoderFormat* format =
        SelectedFormat(encoders, encoderIndex, options.FormatBox_ItemIndexSave());
    const bool canCompress = compressionOn && encoder && format && encoder->ProgramExists();
    if (compressionOn && !canCompress)
        events.WriteEvent(TEventKind::Error, LangText(QStringLiteral("EncoderNotFound")), false);

    std::optional<TStoredPath> stored;
    TEncoding encoding = TEncoding::Failed;
    QString encoderFailure;
    if (canCompress) {
        TRunOptions run;
        run.TimeLimit = EncoderTimeLimit(rec.Duration(), limits);
        run.StopGrace = limits.StopGrace;
        run.Cancel = limits.StopEncoders;
        if (options.Check_ShowEncoder_Checked())
            run.Output = encoderOutput;
        encoding = Compress({rec, *encoder, *format, events, run, limits}, stored, encoderFailure);
    }
    // The encoder's failure is told with what became of the record instead.
    const auto encoderFailed = [&](bool storedUncompressed) {
        if (encoding != TEncoding::Failed || encoderFailure.isEmpty())
            return;
        const QString key = storedUncompressed ? QStringLiteral("EncoderFailed")
                                               : QStringLiteral("EncoderFailedNotStored");
        events.WriteEvent(TEventKind::Error, LangText(key) + u' ' + encoderFailure, false);
    };
    // Stopped by closing: the WAV waits in the recording folder for the next start.
    if (encoding == TEncoding::Cancelled)
        return nullptr;
    const bool compressed = encoding == TEncoding::Compressed;
    const QFileInfo wav(rec.WavFile);
    if (!compressed) {
        if (!wav.isFile()) {
            encoderFailed(false);
            return nullptr;
        }
        stored.emplace(rec.DestFolder + wav.fileName());
        // A second name (or a copy on another disk) first: the WAV stays the record until the
        // stored one is complete.
        QString failure;
        if (!LinkOrCopyFile(rec.WavFile, UnfinishedPath(stored->Path()), &failure)) {
            encoderFailed(false);
            return StoreFailed(std::move(owned), failure, events);
        }
    }
    const QString target = stored->Path();
    const QString unfinished = UnfinishedPath(target);
    if (!IsFile(unfinished)) {
        encoderFailed(false);
        return nullptr;
    }

    auto entry = std::make_shared<TJournalRec>();
    entry->Description = rec.Description;
    entry->InfFileName = InfFileNameOf(target);
    entry->FileName = QFileInfo(target).fileName();
    entry->FilePath = target;
    entry->Start = rec.Start;
    entry->ExactStart = rec.StartExact;
    entry->ExactStop = rec.StartExact; // a stopped record's end is its start plus its frames
    entry->Stop = rec.Stop;
    entry->Encoder =
        compressed ? encoder->Description : QString::fromUtf16(UncompressedEncoderName);
    entry->Format = compressed ? format->Format : captureFormat.Joined();
    entry->SourceFile = wav.fileName();
    entry->SourceSize = wav.size();
    // Described before the sound takes its name: a description whose sound is missing is
    // dropped when the journal is read, a sound without one would be listed as a record.
    bool described = true;
    try {
        entry->SaveToFile();
    } catch (const EInOutError& error) {
        described = false;
        events.WriteEvent(TEventKind::Error,
                          LangFormat(QStringLiteral("InfWriteError"), {error.Message()}), false);
    }
    if (std::rename(QFile::encodeName(unfinished).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        const QString reason =
            LangFormat(QStringLiteral("FileWriteError"), {target, qt_error_string(errno)});
        DeleteFileIfExists(unfinished);
        DeleteFileIfExists(entry->InfFileName);
        encoderFailed(false);
        return StoreFailed(std::move(owned), reason, events);
    }
    encoderFailed(true);
    if (rec.StoreFailed)
        events.WriteEvent(
            TEventKind::Info,
            LangFormat(QStringLiteral("StoredAfterFailure"), {wav.fileName(), target}), false);
    // The WAV goes once the record is stored; a compressed one only once it is described too:
    // until then it is the record (a leftover at the next start) should anything have failed.
    if (!compressed || described)
        DeleteFileIfExists(rec.WavFile);
    // One hold, so no reader sees the list between the append and the sort.
    const QMutexLocker lock(&journal.Lock());
    journal.Add(entry);
    journal.Sort();
    return nullptr;
}

} // namespace av
