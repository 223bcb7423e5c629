#include "finishing/FinishRecord.h"

#include "encoders/EncoderList.h"
#include "encoders/EncoderSelection.h"
#include "eventlog/EventLog.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"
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

// The command line as the operator would type it, for the event that reports a failure.
QString CommandInfoText(const QString& program, const QStringList& arguments) {
    QStringList shown;
    for (const QString& argument : arguments) {
        const bool needsQuotes = argument.isEmpty() || argument.contains(u' ') ||
                                 argument.contains(u'\t') || argument.contains(u'"');
        shown.append(needsQuotes ? u'"' + argument + u'"' : argument);
    }
    return QuotePath(program) + u' ' + shown.join(u' ');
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

QString SignalText(int signal) {
    const char* name = ::sigabbrev_np(signal);
    const char* description = ::strsignal(signal);
    const QString number = QString::number(signal);
    if (!name)
        return number;
    return QStringLiteral("SIG") + QLatin1String(name) + u' ' + u'(' + number +
           (description ? QStringLiteral(", ") + QString::fromLocal8Bit(description) : QString()) +
           u')';
}

// Why a finished run gave no usable record, or nothing when its output is one.
std::optional<QString> FailureReason(const TRunResult& run, const QString& target, qint64 minimum,
                                     const TRunOptions& options) {
    using TEnd = TRunResult::TEnd;
    switch (run.End) {
    case TEnd::FailedToStart:
        return LangFormat(QStringLiteral("EncoderNotStarted"), {run.StartError});
    case TEnd::Stopped:
        return LangFormat(
            QStringLiteral("EncoderTimeout"),
            {QString::number(options.TimeLimit ? options.TimeLimit->count() / 1000 : 0)});
    case TEnd::Signalled:
        return LangFormat(QStringLiteral("EncoderSignal"), {SignalText(run.Signal)});
    case TEnd::Exited:
    case TEnd::Cancelled:
        break;
    }
    if (run.ExitCode != 0)
        return LangFormat(QStringLiteral("EncoderExitCode"), {QString::number(run.ExitCode)});
    const QFileInfo output(target);
    if (!output.isFile())
        return LangText(QStringLiteral("EncoderNoOutput"));
    if (output.size() < minimum)
        return LangFormat(QStringLiteral("EncoderOutputShort"),
                          {QString::number(output.size()), QString::number(minimum)});
    return std::nullopt;
}

// Runs the encoder; Compressed when it ended well and its output is plausible, which is then
// the stored file held by stored. Any other end removes what the encoder left.
TEncoding Compress(const TCompression& job, std::optional<TStoredPath>& stored) {
    const TCurrentRecord& record = job.Record;
    if (!IsFile(record.WavFile))
        WaitForFile(record.WavFile, job.Limits.FileWait);
    const qint64 minimum = MinimumEncodedSize(RecordSeconds(record), job.Format.Bitrate);
    stored.emplace(job.Encoder.OutputPath(record.DestFolder, record.WavFile));
    const QString target = stored->Path();
    const QString program = job.Encoder.ProgramPath();
    const QStringList arguments =
        job.Encoder.BuildParams(record.WavFile, target, job.Format.Switch);
    // A file that turned up under the target's name must not pass for the encoder's output.
    DeleteFileIfExists(target);
    // Retention may have removed the day folder as empty while the record ran.
    EnsureFolderOf(target);

    QElapsedTimer timer; // a span, not a moment: immune to clock changes
    timer.start();
    const TRunResult run = RunProgram(program, arguments, job.Run);
    if (run.End == TRunResult::TEnd::Cancelled) {
        DeleteFileIfExists(target);
        job.Events.WriteEvent(
            TEventKind::Error,
            LangFormat(QStringLiteral("EncoderCancelled"), {QFileInfo(record.WavFile).fileName()}),
            false);
        return TEncoding::Cancelled;
    }
    if (run.End == TRunResult::TEnd::Exited && run.ExitCode == 0 && !IsFile(target))
        WaitForFile(target, job.Limits.FileWait);

    const std::optional<QString> failure = FailureReason(run, target, minimum, job.Run);
    if (!failure) {
        const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
        const double speed = seconds > 0 ? DaysToSeconds(record.Duration()) / seconds : 0.0;
        job.Events.WriteEvent(
            TEventKind::Info,
            LangFormat(QStringLiteral("EncoderOk"),
                       {FormatUpToTwoDecimals(seconds), FormatUpToTwoDecimals(speed)}),
            false);
        return TEncoding::Compressed;
    }
    // Partial output of a failed run is no record; the WAV is stored instead.
    DeleteFileIfExists(target);
    job.Events.WriteEvent(TEventKind::Info,
                          CommandInfoText(program, arguments) + QStringLiteral(" [") +
                              QString::number(run.Code()) + u']',
                          false);
    job.Events.WriteEvent(TEventKind::Error,
                          LangText(QStringLiteral("EncoderFailed")) + u' ' + *failure, false);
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
