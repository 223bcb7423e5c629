// The web pages in a real browser (headless Chromium) against a recorder in this process: the
// status page fills itself, a day page shows its records and plays one, and a block name that
// holds a script shows as text. Screenshots stay in the build folder's web-test-artefacts/.
#include "audio/capture/SyntheticCaptureBackend.h"
#include "eventlog/EventLog.h"
#include "journal/JournalRec.h"
#include "language/Lang.h"
#include "service/AuravoxCore.h"
#include "service/web/WebAccess.h"
#include "service/web/WebFigures.h"
#include "support/ProgramFolders.h"
#include "support/TestSupport.h"
#include "time/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace av;

// A block name that holds a script: the pages must show it as escaped text. A page that ran it
// would set its title to "taken", which the tests look for.
const QString ScriptName = QStringLiteral("<script>document.title='taken'</script>Morning show");

bool WaitFor(const std::function<bool()>& condition, int ms) {
    return avtest::PumpUntil(condition, ms);
}

// A PCM WAV of a 440 Hz sine, mono 16 bit at 44100 Hz.
QByteArray SineWav(int seconds) {
    return avtest::PcmWav(44100, 1, 16, avtest::SinePcm16(44100, 1, seconds, 440, 12000));
}

// Fixture that runs the core in this process on the synthetic capture with web access on, then
// adds one journal record and one Info event. Both carry ScriptName, so the status page's event
// list and the day page each get the script text.
class WebBrowserTest : public ::testing::Test, protected avtest::TProgramFolders {
protected:
    void SetUp() override {
        // The tests fail, rather than skip, when chromium cannot be found on the path.
        Chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        ASSERT_FALSE(Chromium.isEmpty())
            << "chromium is not installed: the browser tests need Debian's package \"chromium\" "
               "(scripts/setup.sh installs it)";
        // Screenshots go next to the test binary so they remain after the temporary folders are
        // removed.
        Artefacts = QCoreApplication::applicationDirPath() + QStringLiteral("/web-test-artefacts/");
        ASSERT_TRUE(QDir().mkpath(Artefacts));

        ASSERT_TRUE(AddShippedEncoders());
        Core =
            std::make_unique<TAuravoxCore>(Sources(), std::make_unique<TSyntheticCaptureBackend>());
        Core->Prompter().SetTarget(std::make_unique<avtest::TScriptedPrompter>(TMsgButton::Yes));
        // MP3 is off, so the record stays a WAV. Web access listens on the loopback address with
        // port 0, and the real port is read back from WebAccess once the core has started.
        ASSERT_TRUE(
            WriteIni(Core->Settings(), QStringLiteral("AuravoxSet.ini"),
                     "[Auravox]\r\nMP3Check_Checked=False\r\nCheck_WebAccess_Checked=True\r\n"
                     "Edit_WebAddress_Text=127.0.0.1\r\nEdit_WebPort_Value=0\r\n"));
        Core->Launch();
        ASSERT_TRUE(WaitFor([this] { return Core->Started(); }, 30000));
        ASSERT_TRUE(Core->WebAccess().Listening());
        Base = QStringLiteral("http://127.0.0.1:%1").arg(Core->WebAccess().Port());

        // Day is today's date on the core's clock. 9.5/24 of a day puts the start at 09:30:00, the
        // "093000" that the record links use. 5.0/86400 of a day is five seconds, matching
        // SineWav(5).
        Day = DateOf(Clock().Now());
        auto record = std::make_shared<TJournalRec>();
        record->Start = Day + 9.5 / 24;
        record->Stop = record->Start + 5.0 / 86400;
        record->Description = ScriptName;
        record->Encoder = QString::fromUtf16(UncompressedEncoderName);
        record->Format = QStringLiteral("PCM 44100 Hz 16 bit Mono");
        record->FileName = QStringLiteral("record.wav");
        // A real WAV on disk, so the browser can fetch it and play it.
        record->FilePath = Files.Write(record->FileName, SineWav(5));
        record->InfFileName = InfFileNameOf(record->FilePath);
        Core->Journal().Add(record);
        // The same script text as an Info event, for the status page's event list.
        Core->WriteEvent(TEventKind::Info, ScriptName, false);
    }

    // Runs the browser with the arguments until it ends (the event loop serves its requests
    // meanwhile); its standard output.
    QByteArray RunBrowser(QStringList arguments, int timeoutMs = 60000) {
        // Chromium runs as a child process while PumpUntil keeps the event loop going. On time-out
        // it is killed and given 5 s to end, so the output returned may then be partial.
        QProcess browser;
        browser.setProgram(Chromium);
        browser.setArguments(CommonArguments() + arguments);
        browser.start();
        EXPECT_TRUE(browser.waitForStarted(10000)) << browser.errorString().toStdString();
        const bool ended =
            WaitFor([&] { return browser.state() == QProcess::NotRunning; }, timeoutMs);
        EXPECT_TRUE(ended) << "chromium did not end: " << arguments.join(u' ').toStdString();
        if (!ended) {
            browser.kill();
            browser.waitForFinished(5000);
        }
        return browser.readAllStandardOutput();
    }

    QStringList CommonArguments() const {
        // A headless browser with a profile in its own temporary folder, so runs share no state.
        // The autoplay policy lets the audio start without a click, which the play test needs.
        return {QStringLiteral("--headless=new"),
                QStringLiteral("--no-sandbox"),
                QStringLiteral("--disable-gpu"),
                QStringLiteral("--no-first-run"),
                QStringLiteral("--disable-dev-shm-usage"),
                QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                QStringLiteral("--user-data-dir=") + Profile.Path(),
                QStringLiteral("--window-size=1280,900")};
    }

    void ExpectScreenshot(const QString& url, const QString& name) {
        const QString path = Artefacts + name;
        // Any old file is removed first, so a screenshot left by an earlier run cannot pass the
        // checks.
        QFile::remove(path);
        RunBrowser({QStringLiteral("--screenshot=") + path, url});
        QFile shot(path);
        ASSERT_TRUE(shot.open(QIODevice::ReadOnly)) << path.toStdString();
        // A PNG file begins with the byte 0x89 and "PNG". The size floor tells a drawn page from
        // an empty one.
        EXPECT_TRUE(shot.read(8).startsWith("\x89PNG"));
        EXPECT_GT(shot.size(), 5000) << "an empty page is only a few hundred bytes";
    }

    QString DayUrl() const { return Base + QStringLiteral("/day/") + WebDateText(Day); }

    QString Chromium;
    QString Artefacts;
    avtest::TTempFolder Files;
    avtest::TTempFolder Profile;
    std::unique_ptr<TAuravoxCore> Core;
    QString Base;
    TDateTime Day = 0;
};

TEST_F(WebBrowserTest, TheStatusPageFillsItselfAndShowsAScriptAsText) {
    // The virtual time budget lets the page's scripts run for 5 s of virtual time before
    // --dump-dom writes the resulting DOM to standard output.
    const QString dom = QString::fromUtf8(RunBrowser(
        {QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom"), Base + u'/'}));
    ASSERT_FALSE(dom.isEmpty());
    // The script has put the state into the heading (the captions are only attributes before).
    const QRegularExpression state(QStringLiteral("<h1 id=\"state\"[^>]*>([^<]*)</h1>"));
    // No record is running, so the heading that the script filled must read the stopped text.
    EXPECT_EQ(state.match(dom).captured(1), LangText(QStringLiteral("WebStopped")))
        << dom.toStdString();
    const QRegularExpression nextStart(QStringLiteral("<td id=\"nextStart\">([^<]*)</td>"));
    // The next-start cell must match the recorder's own text, escaped as HTML.
    EXPECT_EQ(nextStart.match(dom).captured(1), Core->Recorder().NextStartText().toHtmlEscaped());
    EXPECT_TRUE(dom.contains(ScriptName.toHtmlEscaped())) << "the event shows as text";
    EXPECT_FALSE(dom.contains(QStringLiteral("<script>document.title")));
    EXPECT_TRUE(dom.contains(LangText(QStringLiteral("WebStatusTitle")).toHtmlEscaped()));
    // The title is unchanged, so the script in the name never ran.
    EXPECT_FALSE(dom.contains(QStringLiteral("<title>taken</title>")));
    ExpectScreenshot(Base + u'/', QStringLiteral("status.png"));
}

TEST_F(WebBrowserTest, ADayPageListsTheRecordAndShowsAScriptAsText) {
    const QString dom = QString::fromUtf8(RunBrowser(
        {QStringLiteral("--virtual-time-budget=3000"), QStringLiteral("--dump-dom"), DayUrl()}));
    ASSERT_FALSE(dom.isEmpty());
    EXPECT_TRUE(dom.contains(ScriptName.toHtmlEscaped())) << dom.toStdString();
    EXPECT_FALSE(dom.contains(QStringLiteral("<script>document.title")));
    EXPECT_FALSE(dom.contains(QStringLiteral("<title>taken</title>")));
    EXPECT_TRUE(dom.contains(QStringLiteral("<audio")));
    // The day page links to the record by its day and its 09:30:00 start.
    EXPECT_TRUE(
        dom.contains(QStringLiteral("/record/") + WebDateText(Day) + QStringLiteral("/093000")));
    ExpectScreenshot(DayUrl(), QStringLiteral("day.png"));
}

TEST_F(WebBrowserTest, ARecordPlaysInTheBrowser) {
    // The page plays the record from the recorder's server and, a second after it began,
    // reports the audio element's position to this test's own listener.
    QTcpServer reports;
    // Port 0 on localhost; the chosen port is passed into the page below.
    ASSERT_TRUE(reports.listen(QHostAddress::LocalHost, 0));
    QByteArray report;
    // Every connection appends its bytes to report. Each readyRead is answered with an empty 204
    // carrying a CORS header, so the page's fetch completes.
    QObject::connect(&reports, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = reports.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, [&report, socket] {
                report += socket->readAll();
                socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n"
                              "Access-Control-Allow-Origin: *\r\n\r\n");
            });
        }
    });
    // The page is a local file whose audio element points at the recorder's record URL. It reports
    // either the play position one second after playing began, an error code, or a refused play.
    const QString page = Files.Write(
        QStringLiteral("play.html"),
        QStringLiteral(
            R"(<!DOCTYPE html><html><body><audio id="a" src="%1/record/%2/093000"></audio>
<script>
const a = document.getElementById('a');
const tell = text => fetch('http://127.0.0.1:%3/report?' + text, {mode: 'no-cors'});
a.addEventListener('playing', () => setTimeout(() => tell('time=' + a.currentTime), 1000), {once: true});
a.addEventListener('error', () => tell('error=' + (a.error ? a.error.code : '?')));
a.play().catch(e => tell('refused=' + encodeURIComponent(e.name)));
</script></body></html>)")
            .arg(Base, WebDateText(Day), QString::number(reports.serverPort()))
            .toUtf8());

    QProcess browser;
    browser.setProgram(Chromium);
    browser.setArguments(CommonArguments() + QStringList{QStringLiteral("file://") + page});
    browser.start();
    ASSERT_TRUE(browser.waitForStarted(10000));
    // Any request from the page holds "HTTP/1.1" in its first line. The browser is killed
    // afterwards, because a page that plays does not end it.
    const bool reported = WaitFor([&] { return report.contains("HTTP/1.1"); }, 60000);
    browser.kill();
    browser.waitForFinished(5000);
    ASSERT_TRUE(reported) << "the page never reported";
    // The first line reads like "GET /report?time=1.02 HTTP/1.1". The text after "time=" up to the
    // space is the position, here 1.02. Between 0.5 and 5.0 means it played for about a second,
    // inside the five-second record.
    const QByteArray line = report.left(report.indexOf('\r'));
    ASSERT_TRUE(line.contains("time=")) << line.toStdString();
    const double position = line.mid(line.indexOf("time=") + 5).split(' ').value(0).toDouble();
    EXPECT_GT(position, 0.5) << line.toStdString();
    EXPECT_LT(position, 5.0) << line.toStdString();
}

} // namespace
