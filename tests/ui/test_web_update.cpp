// The version check against a small HTTP server in the test: versions compared part by part,
// the answers of manual and automatic checks, errors, and the addresses that may be opened.
#include "MainWindowFixture.h"
#include "language/Lang.h"
#include "support/QtPrinters.h"
#include "ui/update/WebUpdate.h"
#include "update/VersionCheck.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace av;

namespace {

// Answers every request with one canned HTTP response and remembers the request lines.
class TVersionServer : public QObject {
public:
    // Listens on a free loopback port, which Address reads back. The first readyRead of each
    // connection is taken as the whole request, and only its text up to the first CR (the request
    // line) is recorded. The reply carries the given status, a fixed reason phrase, a
    // Content-Length taken from the body and Connection: close, and then the socket is closed.
    TVersionServer(int status, QByteArray body) : FStatus(status), FBody(std::move(body)) {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = FServer.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                Requests.append(QString::fromLatin1(request.left(request.indexOf('\r'))));
                socket->write("HTTP/1.1 " + QByteArray::number(FStatus) +
                              " X\r\nContent-Length: " + QByteArray::number(FBody.size()) +
                              "\r\nConnection: close\r\n\r\n" + FBody);
                socket->disconnectFromHost();
            });
        });
    }
    QString Address() const {
        return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort());
    }
    QStringList Requests;

private:
    QTcpServer FServer;
    int FStatus;
    QByteArray FBody;
};

// Records what the check says; the offer is answered with Answer.
struct TRecordingUi {
    QStringList Information, Errors, Offers;
    QList<QUrl> Opened;
    TMsgButton Answer = TMsgButton::Cancel;
    // Counts every message shown, of all three kinds; opened URLs are not counted, so Check waits
    // on messages alone.
    int Calls() const {
        return static_cast<int>(Information.size() + Errors.size() + Offers.size());
    }
    // The callbacks are given in the order information, error, offer and open. An offer is
    // recorded as caption|text and answered with Answer.
    TUpdateUi Ui() {
        return {[this](const QString& t) { Information.append(t); },
                [this](const QString& t) { Errors.append(t); },
                [this](const QString& caption, const QString& t) {
                    Offers.append(caption + u'|' + t);
                    return Answer;
                },
                [this](const QUrl& url) { Opened.append(url); }};
    }
};

class WebUpdateTest : public ::testing::Test {
protected:
    // Runs one check and waits until it has answered (or, for silent checks, a while).
    void Check(TVersionServer& server, bool manual, int expectedCalls = 1) {
        const int before = Ui.Calls();
        QObject context;
        TUpdateRequest request{server.Address(), QStringLiteral("/version/auravox.ver"),
                               QStringLiteral("1.2.0.5"), 0, manual};
        // The loop waits until expectedCalls new messages have arrived and the server has served
        // at least one more request, or until 30 s pass. With expectedCalls 0 the first condition
        // already holds, so it waits only for the request and then 300 ms more, which lets a stray
        // message still be recorded.
        const qsizetype served = server.Requests.size();
        // Announced is a fixture member and outlives each call, so it carries what one automatic
        // check announced over to the next check in the same test.
        CheckForUpdates(&context, request, Announced, Ui.Ui());
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() &&
               (Ui.Calls() < before + expectedCalls || server.Requests.size() == served))
            QTest::qWait(10);
        QTest::qWait(expectedCalls == 0 ? 300 : 0); // a silent check has time to misbehave
    }

    TRecordingUi Ui;
    TAnnouncedVersion Announced;
};

} // namespace

TEST(VersionCheck, ComparesPartByPart) {
    const struct {
        const char *A, *B;
        int Result;
    } cases[] = {{"1.2.0.5", "1.2.0.10", -1},
                 {"1.2", "1.2.0", -1},
                 {"1.2.0.5", "1.2.0.5", 0},
                 {"1.3", "1.2.0.5", 1},
                 {"", "0", -1},
                 {"1.2.0.5", "", 1},
                 {"", "", 0}};
    // Parts are compared as numbers, so 5 < 10 although "5" sorts after "10" as text. A missing
    // part ranks below a present one ("1.2" < "1.2.0"), an empty string ranks below "0" and equals
    // another empty one, and a part that is not a number throws.
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.A), QString::fromLatin1(c.B)), c.Result)
            << c.A << " vs " << c.B;
    EXPECT_THROW(CompareVersions(QStringLiteral("1.x"), QStringLiteral("1.2")), std::exception);
}

TEST(VersionCheck, ReadsTheVersionFile) {
    // Keys match without regard to case, and spaces around = are trimmed. A line without = is
    // skipped, and a later duplicate wins (1.4 over 1.3). The URL keeps its own = and ?, and
    // DownloadURL, absent from the file, falls back to the address passed in.
    const TVersionInfo info =
        ReadVersionFile("version = 1.3\r\nURL=https://example.org/p?a=b\r\nno pair here\r\n"
                        "DATE=13.12.2026\r\nVersion=1.4\r\nOther=x\r\n",
                        QStringLiteral("https://server/"));
    EXPECT_EQ(info.Version, QStringLiteral("1.4"));
    EXPECT_EQ(info.URL, QStringLiteral("https://example.org/p?a=b"));
    EXPECT_EQ(info.DownloadURL, QStringLiteral("https://server/"));
    EXPECT_EQ(info.Date, QStringLiteral("13.12.2026"));
}

TEST_F(WebUpdateTest, ANewerVersionIsOfferedAndAnnouncedOnceByAutomaticChecks) {
    TVersionServer server(200, "Version=1.3\r\nDate=01.12.2026\r\nURL=https://auravox.example/\r\n"
                               "DownloadURL=https://auravox.example/setup.deb\r\n");
    Ui.Answer = TMsgButton::Yes;
    Check(server, false);
    ASSERT_EQ(Ui.Offers.size(), 1);
    EXPECT_TRUE(Ui.Offers[0].startsWith(LangText(QStringLiteral("ServerUpdate")) + u'|'));
    EXPECT_TRUE(Ui.Offers[0].contains(QStringLiteral("1.2.0.5")) &&
                Ui.Offers[0].contains(QStringLiteral("1.3")) &&
                Ui.Offers[0].contains(QStringLiteral("01.12.2026")));
    EXPECT_EQ(Ui.Opened, QList<QUrl>{QUrl(QStringLiteral("https://auravox.example/setup.deb"))});
    EXPECT_EQ(server.Requests, QStringList{QStringLiteral("GET /version/auravox.ver HTTP/1.1")});

    // Announced already holds 1.3, so this automatic check makes no offer, and Check waits only
    // for the request.
    Check(server, false, 0);
    EXPECT_EQ(Ui.Offers.size(), 1) << "an automatic check announces a version once per run";

    // A check from the menu offers again, and answering No opens the URL line rather than
    // DownloadURL.
    Ui.Answer = TMsgButton::No;
    Check(server, true);
    EXPECT_EQ(Ui.Offers.size(), 2) << "a check from the menu always answers";
    EXPECT_EQ(Ui.Opened.last(), QUrl(QStringLiteral("https://auravox.example/")));
}

TEST_F(WebUpdateTest, NothingNewIsSaidOnlyWhenAsked) {
    TVersionServer server(200, "Date=01.12.2026\r\n"); // no Version line: nothing is newer
    // With no Version line, an automatic check says nothing, while a manual one reports
    // ServerNoUpdate as information.
    Check(server, false, 0);
    EXPECT_EQ(Ui.Calls(), 0);
    Check(server, true);
    EXPECT_EQ(Ui.Information, QStringList{LangText(QStringLiteral("ServerNoUpdate"))});
}

TEST_F(WebUpdateTest, FailuresAreShownOnlyForChecksFromTheMenu) {
    TVersionServer missing(404, "not here");
    Check(missing, false, 0);
    EXPECT_EQ(Ui.Calls(), 0);
    // Errors accumulate across checks in the fixture's recorder, so the unparsable version below
    // becomes the second entry. Its text begins with the ServerError text, CRLF and the Error
    // label followed by ": ".
    Check(missing, true);
    EXPECT_EQ(Ui.Errors, QStringList{QStringLiteral("Wrong status code 404")});

    TVersionServer broken(200, "Version=1.x\r\n");
    Check(broken, true);
    ASSERT_EQ(Ui.Errors.size(), 2);
    EXPECT_TRUE(Ui.Errors[1].startsWith(LangText(QStringLiteral("ServerError")) +
                                        QStringLiteral("\r\n") + LangText(QStringLiteral("Error")) +
                                        QStringLiteral(": ")))
        << Ui.Errors[1].toStdString();
}

TEST_F(WebUpdateTest, AnUnreachableServerIsAnError) {
    // Binding a server and closing it leaves a loopback port with nothing listening, so the
    // connection fails. The loop waits on Errors directly because no request reaches any server.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    QObject context;
    TUpdateRequest request{QStringLiteral("http://127.0.0.1:%1/").arg(port),
                           QStringLiteral("/version/auravox.ver"), QStringLiteral("1.2.0.5"), 0,
                           true};
    CheckForUpdates(&context, request, Announced, Ui.Ui());
    QDeadlineTimer deadline(30000);
    while (Ui.Errors.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    ASSERT_EQ(Ui.Errors.size(), 1);
    EXPECT_TRUE(Ui.Errors[0].startsWith(LangText(QStringLiteral("ServerError"))));
}

TEST(WebUpdate, OnlyWebAddressesAreOpened) {
    // The http and https schemes pass in any letter case; file URLs, bare paths and javascript
    // URLs are rejected.
    EXPECT_TRUE(IsWebAddress(QUrl(QStringLiteral("https://auravox.example/setup.deb"))));
    EXPECT_TRUE(IsWebAddress(QUrl(QStringLiteral("HTTP://auravox.example/"))));
    EXPECT_FALSE(IsWebAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(IsWebAddress(QUrl(QStringLiteral("/usr/bin/xterm"))));
    EXPECT_FALSE(IsWebAddress(QUrl(QStringLiteral("javascript:alert(1)"))));
}

namespace {

class UpdateMenuTest : public TMainWindowTest {};

} // namespace

TEST_F(UpdateMenuTest, TheMenuEntryAsksTheProgramsServer) {
    TVersionServer server(200, "Version=0.1\r\n");
    // The menu entry MCheckUpdates asks the server at Settings().HomeUrl. Its manual check reports
    // ServerNoUpdate through the window's prompter as a single Information message, and the server
    // sees one request for the version file.
    FWindow->Settings().HomeUrl = server.Address();
    auto prompter = std::make_unique<avtest::TScriptedPrompter>(TMsgButton::Ok);
    // The window owns the prompter after the move, and the raw pointer is kept only to read what
    // it was asked.
    avtest::TScriptedPrompter* asked = prompter.get();
    FWindow->SetPrompter(std::move(prompter));
    Find<QAction>(QStringLiteral("MCheckUpdates"))->trigger();
    QDeadlineTimer deadline(30000);
    while (asked->Texts.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_EQ(asked->Texts, QStringList{LangText(QStringLiteral("ServerNoUpdate"))});
    EXPECT_EQ(asked->Kinds, QList<TMsgKind>{TMsgKind::Information});
    EXPECT_EQ(server.Requests, QStringList{QStringLiteral("GET /version/auravox.ver HTTP/1.1")});
}
