/*
 * Tests TSystemdNotifier against a datagram socket that plays systemd's side: each test points
 * NOTIFY_SOCKET at the socket, creates a notifier and reads what arrived, either at once with
 * TakeAll or by running an event loop in WaitForMessage for the timer-driven watchdog pings.
 * TNotifyEnvironment clears the three variables before each test and restores them afterwards, so
 * the tests neither see nor leave a real service's settings. The fixture creates a
 * QCoreApplication only when none exists yet, for the event loops the watchdog tests run.
 */
#include "app/SystemdNotifier.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace av;

namespace {

// The variables the notifier reads; every test starts with all three unset.
const char* const NotifyVariables[] = {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"};

// Sets and unsets the variables systemd hands to a service, and puts back what was there.
class TNotifyEnvironment {
public:
    TNotifyEnvironment() {
        for (const char* name : NotifyVariables) {
            // Only variables that are set get saved, so one that was absent is unset again on
            // restore rather than set empty.
            if (qEnvironmentVariableIsSet(name))
                FSaved[name] = qgetenv(name);
            qunsetenv(name);
        }
    }
    ~TNotifyEnvironment() {
        for (const char* name : NotifyVariables) {
            const auto saved = FSaved.find(name);
            if (saved != FSaved.end())
                qputenv(name, saved->second);
            else
                qunsetenv(name);
        }
    }
    TNotifyEnvironment(const TNotifyEnvironment&) = delete;
    TNotifyEnvironment& operator=(const TNotifyEnvironment&) = delete;

private:
    // Keyed by name, holding the value each variable had before the test.
    std::map<std::string, QByteArray> FSaved;
};

// Plays systemd's side: a datagram socket in a temporary folder that receives the messages.
class TNotifySocket {
public:
    TNotifySocket() {
        // Inside a fresh temporary folder, so each fixture gets its own path and nothing is left
        // behind.
        FPath = FDir.filePath(QStringLiteral("notify")).toUtf8();
        FFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // sun_path must keep room for the terminating NUL left by zeroing the address; a longer
        // path leaves the socket unbound, and SetUp then fails the test.
        if (FFd < 0 || FPath.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
            return;
        std::memcpy(address.sun_path, FPath.constData(), static_cast<size_t>(FPath.size()));
        // Binding creates the socket file at FPath, the value tests put into NOTIFY_SOCKET.
        FBound = ::bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~TNotifySocket() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TNotifySocket(const TNotifySocket&) = delete;
    TNotifySocket& operator=(const TNotifySocket&) = delete;

    bool Bound() const { return FBound; }
    int Fd() const { return FFd; }
    const QByteArray& Path() const { return FPath; }

    // The next message already received, without waiting.
    std::optional<QByteArray> Take() const {
        char buffer[4096];
        // MSG_DONTWAIT makes recv fail at once when no datagram is queued, which ends TakeAll's
        // loop; a datagram longer than the buffer is cut to 4096 bytes.
        const ssize_t size = ::recv(FFd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (size < 0)
            return std::nullopt;
        return QByteArray(buffer, size);
    }
    // Every message received so far.
    QList<QByteArray> TakeAll() const {
        QList<QByteArray> messages;
        while (const auto message = Take())
            messages.append(*message);
        return messages;
    }

private:
    QTemporaryDir FDir;
    QByteArray FPath;
    int FFd = -1;
    bool FBound = false;
};

class SystemdNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An existing application is reused; only one made here is deleted with the fixture.
        if (!QCoreApplication::instance())
            App = std::make_unique<QCoreApplication>(Argc, Argv);
        ASSERT_TRUE(Socket.Bound()) << "cannot bind a datagram socket at " << Socket.Path().data();
    }

    void PointAtSocket() { qputenv("NOTIFY_SOCKET", Socket.Path()); }
    void EnableWatchdog(const QByteArray& usec) {
        qputenv("WATCHDOG_USEC", usec);
        // The current process id, so the notifier treats the watchdog as meant for this process.
        qputenv("WATCHDOG_PID", QByteArray::number(::getpid()));
    }

    // Runs the main event loop until a message equal to the wanted one arrives, at most
    // the given time; the messages seen meanwhile are kept in Seen.
    bool WaitForMessage(const QByteArray& wanted, int limitMs) {
        QEventLoop loop;
        bool found = false;
        // Fires inside loop.exec when a datagram is waiting; the handler drains every queued
        // message, so several pings in one wake-up all reach Seen.
        QSocketNotifier readable(Socket.Fd(), QSocketNotifier::Read);
        QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
            for (const QByteArray& message : Socket.TakeAll()) {
                Seen.append(message);
                found = found || message == wanted;
            }
            if (found)
                loop.quit();
        });
        // The limit ends the loop even when nothing arrives, and found then stays false.
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
        return found;
    }

    TNotifyEnvironment Environment; // made first, restored last
    TNotifySocket Socket;
    QList<QByteArray> Seen;
    // argc and argv for the QCoreApplication, kept as members because it refers to them for as
    // long as it exists.
    int Argc = 1;
    char Name[16] = "core_tests";
    char* Argv[2] = {Name, nullptr};
    // Declared last, so it is destroyed first, before the socket and the environment.
    std::unique_ptr<QCoreApplication> App;
};

} // namespace

TEST_F(SystemdNotifierTest, ReadyAndStoppingReachTheSocket) {
    PointAtSocket();
    TSystemdNotifier notifier;
    notifier.NotifyReady();
    // NotifyReady sends its datagram at once, without an event loop.
    EXPECT_EQ(Socket.TakeAll(), QList<QByteArray>{"READY=1"});
    notifier.NotifyStopping();
    EXPECT_EQ(Socket.TakeAll(), QList<QByteArray>{"STOPPING=1"});
    EXPECT_FALSE(notifier.WatchdogEnabled()) << "no WATCHDOG_USEC, no watchdog";
}

TEST_F(SystemdNotifierTest, StatusIsOneLineAndSentOnlyWhenChanged) {
    PointAtSocket();
    TSystemdNotifier notifier;
    struct TCase {
        QString Text;
        std::optional<QByteArray> Sent; // nothing when the line equals the one sent before
    };
    // Cases run in order against one notifier: line breaks, tabs, U+2028 and NUL become single
    // spaces, runs of them collapse, trailing ones drop, and a line equal to the last one sent is
    // not sent again.
    const TCase cases[] = {
        {QStringLiteral("Recording"), QByteArray("STATUS=Recording")},
        {QStringLiteral("Recording"), std::nullopt},
        {QStringLiteral("Stopped\nNext start 12:00"),
         QByteArray("STATUS=Stopped Next start 12:00")},
        {QStringLiteral("Stopped Next start 12:00"), std::nullopt},
        {QStringLiteral("Stopped\r\nNext start 12:00\n"), std::nullopt},
        {QStringLiteral("a\r\n\r\nb\tc\u2028d"), QByteArray("STATUS=a b c d")},
        {QString::fromUtf8("Запись\0идёт", 21), QString::fromUtf8("STATUS=Запись идёт").toUtf8()},
        {QStringLiteral("Recording"), QByteArray("STATUS=Recording")},
        {QString(), QByteArray("STATUS=")},
        {QStringLiteral("\n"), std::nullopt},
    };
    // An empty status is still sent as STATUS= when it differs, and the following "\n" then
    // normalises to that same empty line.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        notifier.SetStatus(c.Text);
        const QList<QByteArray> messages = Socket.TakeAll();
        if (c.Sent)
            EXPECT_EQ(messages, QList<QByteArray>{*c.Sent});
        else
            EXPECT_TRUE(messages.isEmpty()) << messages.value(0).data();
    }
}

TEST_F(SystemdNotifierTest, StatusLostWithoutSocketIsSentOnceTheSocketIsThere) {
    TSystemdNotifier notifier;
    // With no NOTIFY_SOCKET the status goes nowhere, and the notifier does not count it as sent,
    // so the same text goes out once the variable is set.
    notifier.SetStatus(QStringLiteral("Recording"));
    PointAtSocket();
    notifier.SetStatus(QStringLiteral("Recording"));
    EXPECT_EQ(Socket.TakeAll(), QList<QByteArray>{"STATUS=Recording"});
}

TEST_F(SystemdNotifierTest, WithoutNotifySocketNothingIsSent) {
    EnableWatchdog("100000"); // even a watchdog setting alone sends nowhere
    TSystemdNotifier notifier;
    notifier.NotifyReady();
    notifier.SetStatus(QStringLiteral("Recording"));
    notifier.NotifyStopping();
    // 300 ms would span several 50 ms intervals of a 100000 µs watchdog, had one been started.
    EXPECT_FALSE(WaitForMessage("WATCHDOG=1", 300));
    EXPECT_TRUE(Seen.isEmpty()) << Seen.value(0).data();
    EXPECT_TRUE(Socket.TakeAll().isEmpty());
}

TEST_F(SystemdNotifierTest, WatchdogIsOnOnlyForThisProcessWithAnInterval) {
    PointAtSocket();
    struct TCase {
        const char* Usec; // WATCHDOG_USEC, null when unset
        const char* Pid;  // WATCHDOG_PID: "self", "other" (another process), or null when unset
        long long PingMs; // 0: no watchdog
    };
    // PingMs is half of WATCHDOG_USEC in milliseconds, at least 1: 30000000 µs gives 15000, 3001
    // µs gives 1 (half is 1.5 ms), and 1 µs still gives 1; zero, negative or non-numeric values,
    // another process's id or a missing WATCHDOG_USEC turn the watchdog off, while a missing
    // WATCHDOG_PID does not.
    const TCase cases[] = {
        {nullptr, nullptr, 0},
        {"30000000", "self", 15000},
        {"30000000", nullptr, 15000},
        {"3001", "self", 1},
        {"1", "self", 1},
        {"30000000", "other", 0},
        {"0", "self", 0},
        {"soon", "self", 0},
        {"-5", "self", 0},
        {nullptr, "self", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Usec ? c.Usec : "(unset)") + " / " +
                     (c.Pid ? c.Pid : "(unset)"));
        // Both are cleared each round, so a case's unset variable does not inherit the previous
        // case's value.
        qunsetenv("WATCHDOG_USEC");
        qunsetenv("WATCHDOG_PID");
        if (c.Usec)
            qputenv("WATCHDOG_USEC", c.Usec);
        if (c.Pid)
            qputenv(
                "WATCHDOG_PID",
                QByteArray::number(std::strcmp(c.Pid, "self") == 0 ? ::getpid() : ::getpid() + 1));
        TSystemdNotifier notifier;
        EXPECT_EQ(notifier.WatchdogEnabled(), c.PingMs > 0);
        EXPECT_EQ(notifier.WatchdogPingInterval().count(), c.PingMs);
    }
}

TEST_F(SystemdNotifierTest, WatchdogPingsArriveWhileTheEventLoopRuns) {
    PointAtSocket();
    // 200000 µs gives a 100 ms ping interval, well inside the 10 s wait for each of the three
    // pings.
    EnableWatchdog("200000");
    TSystemdNotifier notifier;
    ASSERT_TRUE(notifier.WatchdogEnabled());
    for (int ping = 0; ping < 3; ++ping)
        ASSERT_TRUE(WaitForMessage("WATCHDOG=1", 10000)) << "ping " << ping;
    // No status or readiness was sent, so anything else in Seen would be a stray message.
    for (const QByteArray& message : Seen)
        EXPECT_EQ(message, "WATCHDOG=1") << "only pings were due";
}

TEST_F(SystemdNotifierTest, NoPingWhileTheMainThreadIsBlocked) {
    PointAtSocket();
    EnableWatchdog("100000");
    TSystemdNotifier notifier;
    ASSERT_TRUE(WaitForMessage("WATCHDOG=1", 10000));
    // Drops pings already queued, so the check below sees only what arrives while the thread
    // sleeps.
    Socket.TakeAll();
    // A hung main thread: many intervals pass without the event loop.
    QThread::msleep(500);
    EXPECT_TRUE(Socket.TakeAll().isEmpty()) << "a ping came from outside the main event loop";
    EXPECT_TRUE(WaitForMessage("WATCHDOG=1", 10000)) << "pings resume with the loop";
}

TEST_F(SystemdNotifierTest, EnvironmentIsLeftForLaterMessages) {
    PointAtSocket();
    EnableWatchdog("30000000");
    {
        TSystemdNotifier notifier;
        // The notifier is destroyed at the end of this block, before the variables are read.
        notifier.NotifyReady();
    }
    // The variables stay set after the notifier is gone, so a later notifier can still reach the
    // socket.
    EXPECT_EQ(qgetenv("NOTIFY_SOCKET"), Socket.Path());
    EXPECT_EQ(qgetenv("WATCHDOG_USEC"), "30000000");
    EXPECT_EQ(Socket.TakeAll(), QList<QByteArray>{"READY=1"});
}
