#include "finishing/FinishRecord.h"

#include "encoders/EncoderList.h"
#include "encoders/EncoderSelection.h"
#include "eventlog/EventLog.h"
#include "files/FileOperations.h"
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

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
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
TEncoding Compress(const TCompression& job, std::optional<TStoredPath>& stored) {
    const TCurrentRecord& record = job.Record;
    if (!IsFile(record.WavFile))
        WaitForFile(record.WavFile, job.Limits.FileWait);
    const qint64 minimum = MinimumEncodedSize(RecordSeconds(record), job.Format.Bitrate);
    stored.emplace(job.Encoder.OutputPath(record.DestFolder, record.WavFile));
    // Retention may have removed the day folder as empty while the record ran: RunEncoder
    // makes it again.
    const TEncoderRun run = RunEncoder(job.Encoder, job.Format, record.WavFile, stored->Path(),
                                       minimum, job.Run, job.Limits.FileWait);
    if (run.Cancelled()) {
        job.Events.WriteEvent(
            TEventKind::Error,
            LangFormat(QStringLiteral("EncoderCancelled"), {QFileInfo(record.WavFile).fileName()}),
            false);
        return TEncoding::Cancelled;
    }
    if (run.Succeeded()) {
        const double speed = run.Seconds > 0 ? DaysToSeconds(record.Duration()) / run.Seconds : 0.0;
        job.Events.WriteEvent(
            TEventKind::Info,
            LangFormat(QStringLiteral("EncoderOk"),
                       {FormatUpToTwoDecimals(run.Seconds), FormatUpToTwoDecimals(speed)}),
            false);
        return TEncoding::Compressed;
    }
    // The WAV is stored instead; RunEncoder has removed any partial output.
    job.Events.WriteEvent(
        TEventKind::Info,
        run.CommandText() + QStringLiteral(" [") + QString::number(run.Run.Code()) + u']', false);
    job.Events.WriteEvent(TEventKind::Error,
                          LangText(QStringLiteral("EncoderFailed")) + u' ' + *run.Failure, false);
    return TEncoding::Failed;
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
    if (canCompress) {
        TRunOptions run;
        run.TimeLimit = EncoderTimeLimit(rec.Duration(), limits);
        run.StopGrace = limits.StopGrace;
        run.Cancel = limits.StopEncoders;
        if (options.Check_ShowEncoder_Checked())
            run.Output = encoderOutput;
        encoding = Compress({rec, *encoder, *format, events, run, limits}, stored);
    }
    // Stopped by closing: the WAV waits in the recording folder for the next start.
    if (encoding == TEncoding::Cancelled)
        return nullptr;
    const bool compressed = encoding == TEncoding::Compressed;
    if (!compressed) {
        stored.emplace(rec.DestFolder + QFileInfo(rec.WavFile).fileName());
        MoveFileReplacing(rec.WavFile, stored->Path());
    }
    const QString target = stored->Path();
    if (!IsFile(target))
        return nullptr;

    auto entry = std::make_shared<TJournalRec>();
    entry->Description = rec.Description;
    entry->InfFileName = InfFileNameOf(target);
    entry->FileName = QFileInfo(target).fileName();
    entry->FilePath = target;
    entry->Start = rec.Start;
    entry->Stop = rec.Stop;
    entry->Encoder =
        compressed ? encoder->Description : QString::fromUtf16(UncompressedEncoderName);
    entry->Format = compressed ? format->Format : captureFormat.Joined();
    bool described = true;
    try {
        entry->SaveToFile();
    } catch (const EInOutError& error) {
        described = false;
        events.WriteEvent(TEventKind::Error,
                          LangFormat(QStringLiteral("InfWriteError"), {error.Message()}), false);
    }
    // The WAV goes only once the compressed file is described: until then it is the record
    // (a leftover at the next start) should anything have failed.
    if (compressed && described)
        DeleteFileIfExists(rec.WavFile);
    // One hold, so no reader sees the list between the append and the sort.
    const QMutexLocker lock(&journal.Lock());
    journal.Add(entry);
    journal.Sort();
    return nullptr;
}

} // namespace av
