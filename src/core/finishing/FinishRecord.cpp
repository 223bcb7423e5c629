#include "finishing/FinishRecord.h"

#include "encoders/EncoderList.h"
#include "encoders/EncoderSelection.h"
#include "eventlog/EventLog.h"
#include "files/FileOperations.h"
#include "finishing/StoredPath.h"
#include "journal/JournalRecList.h"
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

// Runs the encoder; true when its output exists, which is then the stored file held by stored.
bool Compress(const TCompression& job, std::optional<TStoredPath>& stored) {
    const TCurrentRecord& record = job.Record;
    if (!IsFile(record.WavFile))
        WaitForFile(record.WavFile, job.Limits.FileWait);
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
    const int result = RunAndWait(program, arguments, job.Run);
    if (result == RunStopped)
        DeleteFileIfExists(target); // what a stopped encoder left is no whole record
    else if (result == 0 && !IsFile(target))
        WaitForFile(target, job.Limits.FileWait);

    if (IsFile(target)) {
        const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
        const double speed = seconds > 0 ? DaysToSeconds(record.Duration()) / seconds : 0.0;
        job.Events.WriteEvent(
            TEventKind::Info,
            LangFormat(QStringLiteral("EncoderOk"),
                       {FormatUpToTwoDecimals(seconds), FormatUpToTwoDecimals(speed)}),
            false);
        DeleteFileIfExists(record.WavFile);
        return true;
    }
    job.Events.WriteEvent(TEventKind::Info,
                          CommandInfoText(program, arguments) + QStringLiteral(" [") +
                              QString::number(result) + u']',
                          false);
    job.Events.WriteEvent(TEventKind::Error, LangText(QStringLiteral("EncoderFailed")), false);
    return false;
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

void FinishRecord(std::unique_ptr<TCurrentRecord> record, const TOptions& options,
                  const TEncoderList& encoders, TJournalRecList& journal, TEventLog& events,
                  std::atomic<int>& finishingCount, const TCaptureFormatTexts& captureFormat,
                  const TProcessOutput& encoderOutput, const TFinishLimits& limits) {
    const TCountGuard counting(finishingCount);
    // Declared after the guard, so the record is freed before the count drops.
    const std::unique_ptr<TCurrentRecord> owned = std::move(record);
    if (!owned)
        return;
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
    bool compressed = false;
    if (canCompress) {
        TRunOptions run;
        run.TimeLimit = EncoderTimeLimit(rec.Duration(), limits);
        run.StopGrace = limits.StopGrace;
        if (options.Check_ShowEncoder_Checked())
            run.Output = encoderOutput;
        compressed = Compress({rec, *encoder, *format, events, run, limits}, stored);
    }
    if (!compressed) {
        stored.emplace(rec.DestFolder + QFileInfo(rec.WavFile).fileName());
        MoveFileReplacing(rec.WavFile, stored->Path());
    }
    const QString target = stored->Path();
    if (!IsFile(target))
        return;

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
    entry->SaveToFile();
    // One hold, so no reader sees the list between the append and the sort.
    const QMutexLocker lock(&journal.Lock());
    journal.Add(entry);
    journal.Sort();
}

} // namespace av
