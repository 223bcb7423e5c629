/*
 * Checks a web server for a newer program version on a worker thread and reports the result
 * through callbacks that run on the main thread. CheckForUpdates starts a self-deleting QThread
 * that runs RunCheck. RunCheck downloads the version file while a local event loop blocks, lets
 * DecideUpdate choose an answer against the announced version shared between checks, and runs each
 * dialog on mainContext's thread through a blocking queued call. Failures become a message that
 * only manual checks show.
 */
#include "ui/update/WebUpdate.h"

#include "Errors.h"
#include "language/Lang.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <exception>

namespace av {

namespace {

// Short enough that closing the program never waits long for an unanswering server.
constexpr int TransferTimeoutMs = 15000;

QUrl VersionFileUrl(const TUpdateRequest& request) {
    QString address = request.ServerAddress;
    // When the address ends in a slash and the path starts with one, one slash is dropped so the
    // joined address has no double slash; nothing is added when neither has one.
    if (address.endsWith(u'/') && request.FilePath.startsWith(u'/'))
        address.chop(1);
    return QUrl(address + request.FilePath);
}

struct TDownload {
    int Status = 0; // 0: no HTTP answer at all
    QByteArray Body;
    QString Error;
};

TDownload Download(const QUrl& url) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // A transfer that moves no data for 15 s is aborted, which also finishes the reply and ends
    // the local loop.
    request.setTransferTimeout(TransferTimeoutMs);
    // Redirects are followed, except those from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    TDownload result;
    // Without an HTTP answer the attribute is empty and toInt gives 0, which RunCheck reads as a
    // network failure.
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.Body = reply->readAll();
    result.Error = reply->errorString();
    reply->deleteLater();
    return result;
}

void OnMainThread(QObject* mainContext, const std::function<void()>& part) {
    // The worker waits until part has run, so lambdas capturing its locals by reference stay
    // valid. It must be called from a thread other than mainContext's, because a blocking queued
    // call on that same thread would deadlock.
    QMetaObject::invokeMethod(mainContext, part, Qt::BlockingQueuedConnection);
}

void RunCheck(QObject* mainContext, const TUpdateRequest& request, TAnnouncedVersion& announced,
              const TUpdateUi& ui) {
    QString error;
    try {
        const TDownload download = Download(VersionFileUrl(request));
        if (download.Status == 200) {
            const TVersionInfo server = ReadVersionFile(download.Body, request.ServerAddress);
            switch (DecideUpdate(request.CurrentVersion, server, request.Manual, announced)) {
            case TUpdateAnswer::Nothing:
                break;
            case TUpdateAnswer::NoUpdate:
                OnMainThread(mainContext,
                             [&] { ui.Information(LangText(QStringLiteral("ServerNoUpdate"))); });
                break;
            case TUpdateAnswer::Offer:
                OnMainThread(mainContext, [&] {
                    const TMsgButton pressed =
                        ui.Offer(LangText(QStringLiteral("ServerUpdate")),
                                 LangFormat(QStringLiteral("ServerUpdateAvailable"),
                                            {request.CurrentVersion, server.Version, server.Date}));
                    const QString address = pressed == TMsgButton::Yes  ? server.DownloadURL
                                            : pressed == TMsgButton::No ? server.URL
                                                                        : QString();
                    const QUrl url(address);
                    // Only an http or https address chosen by the operator is opened; Cancel gives
                    // an empty address.
                    if (!address.isEmpty() && IsWebAddress(url))
                        ui.Open(url);
                });
                break;
            }
        } else if (download.Status != 0) {
            error = QStringLiteral("Wrong status code ") + QString::number(download.Status);
        } else {
            // Thrown so that the network error reaches the same handler, and message, as every
            // other failure.
            throw EAuravoxError(download.Error);
        }
    } catch (const std::exception& e) {
        error = LangText(QStringLiteral("ServerError")) + QStringLiteral("\r\n") +
                LangText(QStringLiteral("Error")) + QStringLiteral(": ") +
                QString::fromUtf8(e.what());
    }
    // Automatic checks stay silent on failure.
    if (!error.isEmpty() && request.Manual)
        OnMainThread(mainContext, [&] { ui.Error(error); });
}

} // namespace

TAnnouncedVersion& LastAnnouncedVersion() {
    // A function-local static, created once on first use, even when several check threads call
    // this together.
    static TAnnouncedVersion announced;
    return announced;
}

bool IsWebAddress(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    // The scheme is compared without regard to case, and an invalid URL is refused whatever its
    // scheme.
    return address.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void CheckForUpdates(QObject* mainContext, const TUpdateRequest& request,
                     TAnnouncedVersion& announced, TUpdateUi ui, TRunningJobs* running) {
    // The job is counted before the thread exists, so a wait for running jobs cannot miss it.
    if (running)
        running->Enter();
    QThread* thread =
        QThread::create([mainContext, request, &announced, ui = std::move(ui), running] {
            RunCheck(mainContext, request, announced, ui);
            if (running)
                running->Leave();
        });
    // The thread object deletes itself once its work has ended, so callers keep no handle to it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace av
