#include "service/web/ExportDownload.h"

#include "encoders/EncoderSelection.h"
#include "journal/JournalRec.h"
#include "service/AuravoxCore.h"
#include "service/web/RecordStream.h"
#include "service/web/WebReply.h"

#include <QCoreApplication>
#include <QFile>
#include <QHttpServerResponder>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

namespace av {

namespace {

// How long one export may take before it is stopped: a day of sound compressed.
constexpr int ExportTimeLimitMs = 30 * 60 * 1000;

bool IsMoment(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}(:\\d{2})?$"));
    return form.match(text).hasMatch();
}

// A browser's datetime-local field leaves out the seconds when they are 0.
QString WithSeconds(const QString& text) {
    return text.size() == 16 ? text + QStringLiteral(":00") : text;
}

} // namespace

std::optional<TExportAsk> ReadExportAsk(const QUrlQuery& query, const TAuravoxCore& core) {
    TExportAsk ask;
    ask.From = query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded);
    ask.To = query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded);
    ask.Preset = query.queryItemValue(QStringLiteral("format"), QUrl::FullyDecoded).trimmed();
    if (!IsMoment(ask.From) || !IsMoment(ask.To))
        return std::nullopt;
    ask.From = WithSeconds(ask.From);
    ask.To = WithSeconds(ask.To);
    if (ask.Preset.isEmpty() ||
        ask.Preset.compare(QStringLiteral("wav"), Qt::CaseInsensitive) == 0) {
        ask.Preset.clear();
        return ask;
    }
    // Only a preset the encoder list has: nothing else from the request reaches the command.
    const auto preset = FindEncoderPreset(core.EncoderList(), ask.Preset);
    if (!preset)
        return std::nullopt;
    ask.Preset = preset->second->Format.trimmed();
    ask.Extension = preset->first->Extension;
    return ask;
}

TExportDownload::TExportDownload(TAuravoxCore& core, TExportAsk ask,
                                 QHttpServerResponder&& responder, std::shared_ptr<void> hold)
    : FCore(core), FAsk(std::move(ask)),
      FResponder(std::make_unique<QHttpServerResponder>(std::move(responder))),
      FHold(std::move(hold)) {}

TExportDownload::~TExportDownload() {
    if (!FFile.isEmpty())
        QFile::remove(FFile);
}

void TExportDownload::RemoveDescription() const {
    // The export leaves its description file beside the sound; the download is the sound alone.
    QFile::remove(InfFileNameOf(FFile));
}

void TExportDownload::Begin() {
    // The extension follows the preset; the command keeps it.
    FFile = FCore.Settings().TempFolder + QStringLiteral("web-export-") +
            QUuid::createUuid().toString(QUuid::WithoutBraces) + FAsk.Extension;
    QStringList arguments{QStringLiteral("/Data=") + FCore.Settings().DataFolder,
                          QStringLiteral("--export"), FAsk.From, FAsk.To, FFile};
    if (!FAsk.Preset.isEmpty())
        arguments << QStringLiteral("--format") << FAsk.Preset;
    FProcess = new QProcess(this);
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    connect(FProcess, &QProcess::finished, this, &TExportDownload::Done);
    connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Done();
    });
    // A client that goes away stops the export.
    if (QTcpSocket* socket = FResponder->socket())
        connect(socket, &QObject::destroyed, this, [this] { FProcess->kill(); });
    QTimer::singleShot(ExportTimeLimitMs, FProcess, [this] { FProcess->kill(); });
    // The window's program beside this one runs the export without a window.
    FProcess->start(QCoreApplication::applicationDirPath() + QStringLiteral("/auravox"), arguments);
}

void TExportDownload::Done() {
    disconnect(FProcess, nullptr, this, nullptr);
    RemoveDescription();
    const bool made = FProcess->exitStatus() == QProcess::NormalExit && FProcess->exitCode() == 0;
    auto file = std::make_unique<QFile>(FFile);
    if (!made || !file->open(QIODevice::ReadOnly)) {
        // The command's last line says why (a range without sound, a bad range).
        const QList<QByteArray> lines = FProcess->readAll().trimmed().split('\n');
        TWebReply refused = TWebReply::Text(lines.value(lines.size() - 1).trimmed() + '\n',
                                            QByteArrayLiteral("text/plain; charset=utf-8"));
        // The asker's fault (bad arguments, a range without sound) or the server's.
        const bool askersFault = FProcess->exitStatus() == QProcess::NormalExit &&
                                 (FProcess->exitCode() == 2 || FProcess->exitCode() == 1);
        refused.Status = askersFault ? 400 : 500;
        if (FResponder->socket())
            SendReply(*FResponder, refused, false);
        deleteLater();
        return;
    }
    const qint64 size = file->size();
    const QString name = QStringLiteral("Auravox_%1_%2%3")
                             .arg(FAsk.From, FAsk.To, FAsk.Extension)
                             .replace(u':', u'-');
    // The open file stays readable once its name is gone: nothing is left in the scratch folder.
    QFile::remove(FFile);
    FFile.clear();
    if (!FResponder->socket()) {
        deleteLater();
        return;
    }
    FResponder->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    FResponder->writeHeader(QByteArrayLiteral("Content-Type"),
                            name.endsWith(QStringLiteral(".wav"))
                                ? QByteArrayLiteral("audio/wav")
                                : QByteArrayLiteral("application/octet-stream"));
    FResponder->writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(size));
    FResponder->writeHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    FResponder->writeHeader(QByteArrayLiteral("X-Content-Type-Options"),
                            QByteArrayLiteral("nosniff"));
    FResponder->writeHeader(QByteArrayLiteral("Content-Disposition"),
                            QByteArrayLiteral("attachment; filename=\"") + name.toLatin1() + '"');
    FResponder->writeBody(QByteArray());
    if (size > 0) {
        auto* stream = new TRecordStream(std::move(file), 0, size, FResponder->socket(), FHold);
        stream->Begin();
    }
    deleteLater();
}

} // namespace av
