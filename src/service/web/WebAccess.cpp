/*
 * Owns the web server's lifetime inside the core object. From construction on it feeds every
 * written event and stored record into FCounters and FRecent, whether or not a server runs. After
 * Start, Apply destroys the old server and opens a new one from the options. Open checks the
 * address, the port, the password and the TLS files in that order, and returns a translated reason
 * at the first failure, which Apply writes as an Error event. Changes to web options rearm a
 * single-shot timer, so a burst of edits leads to one Apply once the delay has passed.
 */
#include "service/web/WebAccess.h"

#include "language/Lang.h"
#include "service/AuravoxCore.h"
#include "service/web/WebServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>

namespace av {

namespace {

// Long enough for a few keystrokes in the address or port field.
constexpr int RestartDelayMs = 1500;

// Matches by prefix, so every option whose name begins with one of these parts counts, as does the
// stored password hash itself.
bool IsWebOption(const QString& name) {
    return name.startsWith(QStringLiteral("Check_WebAccess")) ||
           name.startsWith(QStringLiteral("Edit_Web")) || name == u"WebPasswordHash";
}

// "localhost" in any letter case gives the loopback address and "*" gives any address. Anything
// else must parse as a literal IPv4 or IPv6 address, so other host names give nothing.
std::optional<QHostAddress> AddressOf(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    if (trimmed == u"*")
        return QHostAddress(QHostAddress::Any);
    QHostAddress address;
    if (!address.setAddress(trimmed))
        return std::nullopt;
    return address;
}

// A missing or unreadable file, or an empty path, gives an empty array, which Open then rejects as
// a failed certificate or key.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TWebAccess::TWebAccess(TAuravoxCore& core, QObject* parent)
    : QObject(parent), FCore(core), FRestartTimer(new QTimer(this)) {
    FRestartTimer->setSingleShot(true);
    FRestartTimer->setInterval(RestartDelayMs);
    connect(FRestartTimer, &QTimer::timeout, this, &TWebAccess::Apply);
    // Counting starts before Start and goes on while the server is off, so the metrics cover the
    // whole run.
    connect(&FCore, &TAuravoxCore::EventWritten, this, [this](const TEventLine& line) {
        FCounters.CountEvent(line);
        FRecent.Add(line);
    });
    connect(&FCore, &TAuravoxCore::RecordStored, this,
            [this](double seconds, TDateTime stop) { FCounters.CountStoredRecord(seconds, stop); });
    // Each change restarts the countdown: three keystrokes 1 s apart lead to one Apply 1.5 s after
    // the last one.
    connect(&FCore.Options(), &TOptions::Changed, this, [this](const QString& name) {
        if (FStarted && IsWebOption(name))
            FRestartTimer->start();
    });
}

TWebAccess::~TWebAccess() = default;

void TWebAccess::Start() {
    FStarted = true;
    Apply();
}

void TWebAccess::Stop() {
    FStarted = false;
    FRestartTimer->stop();
    // Emits only when a server was actually running.
    if (FServer) {
        FServer.reset();
        Q_EMIT ListeningChanged();
    }
}

void TWebAccess::Restart() {
    if (FStarted)
        Apply();
}

quint16 TWebAccess::Port() const {
    return FServer ? FServer->Port() : 0;
}

// Stopping the timer keeps a queued restart from running a second time. The old server is
// destroyed before Open, so the new one can bind the same address and port again.
void TWebAccess::Apply() {
    FRestartTimer->stop();
    const bool was = static_cast<bool>(FServer);
    FServer.reset();
    if (FCore.Options().Check_WebAccess_Checked()) {
        const QString failure = Open();
        if (!failure.isEmpty())
            FCore.ReportErrorEvent(failure);
    }
    // Emits when a server went away, came up or was replaced; nothing when it was off and stays
    // off.
    if (was || FServer)
        Q_EMIT ListeningChanged();
}

QString TWebAccess::Open() {
    const TOptions& options = FCore.Options();
    const QString addressText = options.Edit_WebAddress_Text().trimmed();
    const std::optional<QHostAddress> address = AddressOf(addressText);
    if (!address)
        return LangFormat(QStringLiteral("WebAddressInvalid"), {addressText});
    // 0 passes this check and lets the server choose a free port, which Port() then reports.
    const int port = options.Edit_WebPort_Value();
    if (port < 0 || port > 65535)
        return LangFormat(QStringLiteral("WebListenFailed"),
                          {addressText + u':' + QString::number(port), QStringLiteral("0-65535")});
    const QString hash = options.WebPasswordHash();
    // Anyone who can reach a public address could listen to the air: a password or nothing.
    if (!address->isLoopback() &&
        (!ParseWebPasswordHash(hash).Valid || options.Edit_WebUser_Text().isEmpty()))
        return LangFormat(QStringLiteral("WebNoPassword"), {addressText});

    std::optional<QSslConfiguration> tls;
    const QString certFile = options.Edit_WebCertFile_Text().trimmed();
    const QString keyFile = options.Edit_WebKeyFile_Text().trimmed();
    // Either path switches TLS on; if the other is empty, it reads nothing and fails below.
    if (!certFile.isEmpty() || !keyFile.isEmpty()) {
        const QList<QSslCertificate> chain = QSslCertificate::fromData(ReadAll(certFile));
        if (chain.isEmpty() || chain.first().isNull())
            return LangFormat(QStringLiteral("WebTlsFailed"), {certFile});
        // The key is tried as RSA first and then as EC, both in the default PEM encoding.
        const QSslKey key(ReadAll(keyFile), QSsl::Rsa);
        const QSslKey ecKey = key.isNull() ? QSslKey(ReadAll(keyFile), QSsl::Ec) : key;
        if (ecKey.isNull())
            return LangFormat(QStringLiteral("WebTlsFailed"), {keyFile});
        tls = QSslConfiguration::defaultConfiguration();
        tls->setLocalCertificate(chain.first());
        if (chain.size() > 1)
            tls->setLocalCertificateChain(chain);
        tls->setPrivateKey(ecKey);
        // Clients are not asked for certificates of their own.
        tls->setPeerVerifyMode(QSslSocket::VerifyNone);
    }

    auto server = std::make_unique<TWebServer>(TWebSources{FCore, FCounters, FRecent},
                                               options.Edit_WebUser_Text(), hash);
    if (const std::optional<QString> reason =
            server->Listen(*address, static_cast<quint16>(port), tls ? &*tls : nullptr))
        return LangFormat(QStringLiteral("WebListenFailed"),
                          {addressText + u':' + QString::number(port), *reason});
    FServer = std::move(server);
    const QString host = address->protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + addressText + u']'
                             : addressText;
    FCore.WriteEvent(TEventKind::Info,
                     LangFormat(QStringLiteral("WebStarted"),
                                {(tls ? QStringLiteral("https://") : QStringLiteral("http://")) +
                                 host + u':' + QString::number(FServer->Port()) + u'/'}),
                     false);
    // An empty reason means the server is listening.
    return {};
}

} // namespace av
