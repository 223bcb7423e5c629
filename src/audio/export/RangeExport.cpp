/*
 * Builds one sound file covering a time range from the recorded files that overlap it. Run checks
 * the range, target and encoder, picks the records with RecordsOfRange and settles the output
 * format. A TRangeJoiner then writes them onto one frame grid into a hidden part WAV. That WAV is
 * optionally compressed by the encoder into a second part, renamed over the target, and described
 * by an .inf file. TExportParts removes whatever part is left on every exit, including exceptions
 * and cancellation. Progress goes to FProgress, and FCancel is polled by the joiner and the
 * encoder run.
 */
#include "audio/export/RangeExport.h"

#include "audio/playback/AudioFileReader.h"
#include "audio/wave/WaveFileStream.h"
#include "encoders/Encoder.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"
#include "finishing/EncoderRun.h"
#include "finishing/FinishRecord.h"
#include "language/Lang.h"
#include "settings/PathUtils.h"
#include "time/TimeFunctions.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace av {

namespace {

// The files an export makes before its output is complete, beside the target (so the final
// rename stays on one file system) and hidden. Whatever of them is left is removed.
class TExportParts {
public:
    // For "/a/out.mp3" this gives Wav "/a/.out.mp3.part.wav" and Encoded "/a/.out.part.mp3". A
    // target without a suffix gets the encoder's Extension appended as it stands.
    TExportParts(const QString& target, const QString& encodedExtension) {
        const QFileInfo info(target);
        const QString folder = WithSlash(info.absolutePath());
        Wav = folder + u'.' + info.fileName() + QStringLiteral(".part.wav");
        Encoded = folder + u'.' + info.completeBaseName() + QStringLiteral(".part") +
                  (info.suffix().isEmpty() ? encodedExtension : u'.' + info.suffix());
    }
    // After a successful PutInPlace the renamed part no longer exists under its part name, so only
    // leftovers are deleted.
    ~TExportParts() {
        DeleteFileIfExists(Wav);
        DeleteFileIfExists(Encoded);
    }
    TExportParts(const TExportParts&) = delete;
    TExportParts& operator=(const TExportParts&) = delete;

    QString Wav;     // the joined PCM
    QString Encoded; // the encoder's output
};

void CheckTarget(const QString& target) {
    const QFileInfo info(target);
    // The description file's name replaces the extension by ".inf": a target of that
    // extension would be overwritten by its own description.
    if (target.trimmed().isEmpty() || target.endsWith(u'/') || info.isDir() ||
        info.suffix().compare(QStringLiteral("inf"), Qt::CaseInsensitive) == 0)
        throw EExportError(LangFormat(QStringLiteral("ExportTargetInvalid"), {target}));
}

// Puts the finished file in place of the target, replacing one that is there.
void PutInPlace(const QString& part, const QString& target) {
    // The failure is an EInOutError carrying the system's errno text, not an EExportError, since
    // the request itself was valid.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) !=
        0)
        throw EInOutError(LangFormat(QStringLiteral("ExportTargetInvalid"), {target}) + u' ' +
                          QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

// For 44100, 16 and 2 this gives "44100 Hz 16 bit Stereo"; any channel count other than 1 reads as
// Stereo.
QString PcmFormatText(const TWaveFormatRecord& format) {
    return QStringLiteral("%1 Hz %2 bit %3")
        .arg(format.SamplesPerSec)
        .arg(format.BitsPerSample)
        .arg(format.Channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"));
}

TRangeExport::TRangeExport(QList<TJournalRecPtr> records) : FRecords(std::move(records)) {}

void TRangeExport::Report(double fraction) const {
    if (FProgress)
        FProgress(std::clamp(fraction, 0.0, 1.0));
}

// The request's format wins. Otherwise the first record whose file opens supplies it, and 44100 Hz
// 16-bit mono is used when none opens.
TWaveFormatRecord TRangeExport::OutputFormat(const TRangeExportRequest& request,
                                             const QList<TJournalRecPtr>& records) const {
    if (request.Format)
        return PcmWaveFormat(request.Format->SamplesPerSec, request.Format->BitsPerSample,
                             request.Format->Channels);
    for (const TJournalRecPtr& record : records) {
        try {
            TAudioFileReader reader;
            reader.Open(record->FilePath);
            return reader.Format();
        } catch (const EAudioReadError&) {
            // The joining reports it; the next record may tell the format.
        }
    }
    return PcmWaveFormat(44100, 16, 1);
}

TRangeExportResult TRangeExport::Run(const TRangeExportRequest& request) {
    CheckExportRange(request.From, request.To);
    CheckTarget(request.TargetFile);
    // Compression needs both an encoder and a preset plus an existing encoder program; a half-set
    // pair is treated as a machine fault (EExportFailed).
    const bool compress = request.Encoder != nullptr || request.Preset != nullptr;
    if (compress && (request.Encoder == nullptr || request.Preset == nullptr ||
                     !request.Encoder->ProgramExists()))
        throw EExportFailed(LangText(QStringLiteral("EncoderNotFound")));
    const QString range = ExportRangeText(request.From, request.To);
    const QList<TJournalRecPtr> records = RecordsOfRange(FRecords, request.From, request.To);
    if (records.isEmpty())
        throw EExportError(LangFormat(QStringLiteral("ExportNoSound"), {range}));

    TRangeExportResult result;
    result.File = QFileInfo(request.TargetFile).absoluteFilePath();
    result.InfFile = InfFileNameOf(result.File);
    result.Format = OutputFormat(request, records);
    // Only 8- or 16-bit PCM with one or two channels is joined; anything else, including a zero
    // rate, stops here before any file is made.
    if (result.Format.SamplesPerSec == 0 || result.Format.BlockAlign == 0 ||
        (result.Format.BitsPerSample != 8 && result.Format.BitsPerSample != 16) ||
        result.Format.Channels < 1 || result.Format.Channels > 2)
        throw EExportFailed(
            LangFormat(QStringLiteral("ExportFormatInvalid"), {PcmFormatText(result.Format)}));
    // One hour at 44100 Hz gives FrameOf(To) = 3,600,000 ms * 44100 / 1000 = 158,760,000 frames.
    const TExportTimeline timeline{request.From, request.To, result.Format.SamplesPerSec};
    result.Frames = timeline.Frames();
    // Decoding is the first half of a compressed export: the encoder's progress is not known.
    const double decodeShare = compress ? 0.5 : 1.0;

    EnsureFolderOf(result.File);
    TExportParts parts(result.File, compress ? request.Encoder->Extension : QString());
    {
        TWaveFileStream stream(parts.Wav, TWaveFileMode::Create);
        stream.SetPCMFormat(result.Format.SamplesPerSec, result.Format.BitsPerSample,
                            result.Format.Channels);
        // 158,760,000 frames of 16-bit mono (BlockAlign 2) plan 317,520,000 data bytes.
        stream.SetPlannedDataSize(result.Frames * result.Format.BlockAlign);
        stream.SetOpened(true);
        TRangeJoiner joiner(timeline, result.Format, stream);
        joiner.SetCancelFlag(FCancel);
        // With compression, joining covers only 0 to 0.5 of the reported progress; the encoder's
        // half has no progress of its own.
        joiner.SetProgress([this, &result, decodeShare](qint64 frames) {
            Report(decodeShare * static_cast<double>(frames) / static_cast<double>(result.Frames));
        });
        Report(0);
        for (qsizetype i = 0; i < records.size(); ++i) {
            const TJournalRecPtr& record = records[i];
            const qint64 before = joiner.SoundFrames();
            try {
                joiner.Add(*record, i + 1 < records.size()
                                        ? std::optional<TDateTime>(records[i + 1]->Start)
                                        : std::nullopt);
            } catch (const EAudioReadError& error) {
                result.Problems.append(LangFormat(QStringLiteral("ExportRecordUnreadable"),
                                                  {record->FilePath, error.Message()}));
            }
            // Only records that added sound frames are named as sources in the description.
            if (joiner.SoundFrames() > before)
                result.Sources.append(record);
            if (joiner.Cancelled())
                break;
        }
        // When nothing was heard, the error lists the "no sound" line followed by each record
        // problem, separated by CRLF.
        if (!joiner.Cancelled() && joiner.SoundFrames() == 0) {
            QStringList lines{LangFormat(QStringLiteral("ExportNoSound"), {range})};
            throw EExportError((lines + result.Problems).join(QStringLiteral("\r\n")));
        }
        joiner.Finish();
        // A cancelled export returns without touching the target; the part files go with
        // TExportParts.
        if (joiner.Cancelled()) {
            result.Cancelled = true;
            return result;
        }
        stream.Close();
        // Frames is replaced by what the joiner actually wrote, so the encoder's size check and
        // limits use the real length.
        result.Gaps = joiner.Gaps();
        result.SoundFrames = joiner.SoundFrames();
        // The frames on air over the range: nominal, give or take the sound card's drift.
        result.Frames = joiner.Written();
    }

    QString finished = parts.Wav;
    if (compress) {
        TRunOptions run;
        run.Cancel = FCancel;
        // The encoder's time limit grows with the range's length.
        run.TimeLimit = EncoderTimeLimit(request.To - request.From, TFinishLimits());
        const double seconds =
            static_cast<double>(result.Frames) / static_cast<double>(result.Format.SamplesPerSec);
        // The encoded output must reach a minimum size derived from the duration and the preset's
        // bitrate; e.g. 158,760,000 frames / 44100 = 3600 s.
        const TEncoderRun encoding = RunEncoder(
            *request.Encoder, *request.Preset, parts.Wav, parts.Encoded,
            MinimumEncodedSize(seconds, request.Preset->Bitrate), run, TFinishLimits().FileWait);
        if (encoding.Cancelled()) {
            result.Cancelled = true;
            return result;
        }
        if (!encoding.Succeeded())
            throw EExportFailed(LangFormat(QStringLiteral("ExportEncoderFailed"),
                                          {*encoding.Failure, encoding.CommandText()}));
        finished = parts.Encoded;
    }
    // A last check, so that a cancellation arriving after encoding still never replaces the
    // target.
    if (Cancelled()) {
        result.Cancelled = true;
        return result;
    }

    // The .inf describes the export as a record in its own right, spanning exactly From to To.
    TJournalRec description;
    description.FileName = QFileInfo(result.File).fileName();
    description.FilePath = result.File;
    description.Start = request.From;
    description.Stop = request.To;
    QStringList names;
    for (const TJournalRecPtr& source : std::as_const(result.Sources))
        names.append(source->FileName);
    description.Description =
        LangFormat(QStringLiteral("ExportDescription"), {range, names.join(QStringLiteral(", "))});
    description.Encoder =
        compress ? request.Encoder->Description : QString::fromUtf16(UncompressedEncoderName);
    description.Format = compress ? request.Preset->Format : PcmFormatText(result.Format);
    // The target is replaced only now, after every step that can fail, except the description, has
    // succeeded.
    PutInPlace(finished, result.File);
    try {
        description.SaveToFile(result.InfFile);
    } catch (...) {
        // A file without its description is no finished export.
        DeleteFileIfExists(result.File);
        throw;
    }
    // Full progress is reported only once the file and its description are both in place.
    Report(1);
    return result;
}

} // namespace av
