// Load on the web access while a record runs: 50 clients poll /api/status once a second for a
// minute against 127.0.0.1. Reports the answers' p50/p99/max latency, the main thread's CPU time
// per second before and during the load, and the sound lost meanwhile (capture overruns, gaps).
// Usage: web_bench [seconds of load = 60] [clients = 50] [--pulse]
// (--pulse records from the default PulseAudio source; otherwise a synthetic real-time sine.)
#include "audio/capture/SyntheticCaptureBackend.h"
#include "language/Lang.h"
#include "service/AuravoxCore.h"
#include "service/web/WebAccess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace av;

namespace {

// Every prompt is answered No, so nothing in the run waits for a reply.
class TNoPrompter : public TPrompter {
public:
    TMsgButton Show(const QString&, TMsgKind, TMsgButtons) override { return TMsgButton::No; }
};

// CPU time the calling thread has used so far, in milliseconds, so the difference of two calls is
// the thread's own work and not wall time; for example, tv_sec 2 and tv_nsec 500000000 give 2500
// ms.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the event loop for a while without spinning (the CPU time measured is the work's).
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One keep-alive client asking for the status once a second; lives on the load thread.
class TPoller : public QObject {
public:
    // The connect and the first request wait offsetMs, so the clients' polls spread over the
    // second instead of firing together: with 50 clients, i * 1000 / 50 gives 0, 20, 40 … 980 ms.
    // A socket error counts as a failure.
    TPoller(quint16 port, int offsetMs, std::vector<double>& latencies, std::atomic<int>& failures)
        : FPort(port), FLatencies(latencies), FFailures(failures) {
        connect(&FSocket, &QTcpSocket::readyRead, this, [this] { Read(); });
        connect(&FSocket, &QTcpSocket::errorOccurred, this, [this] { ++FFailures; });
        FTimer.setInterval(1000);
        connect(&FTimer, &QTimer::timeout, this, [this] { Ask(); });
        QTimer::singleShot(offsetMs, this, [this] {
            FSocket.connectToHost(QStringLiteral("127.0.0.1"), FPort);
            FTimer.start();
            Ask();
        });
    }
    void Stop() { FTimer.stop(); }

private:
    // Only one request is in flight per socket. If the timer fires while an answer is still owed,
    // the tick counts as a failure and nothing is sent, and FClock is left running, so the late
    // answer's latency is measured from its own request.
    void Ask() {
        if (FWaiting) {
            ++FFailures; // the previous answer did not come within a second
            return;
        }
        FWaiting = true;
        FData.clear();
        FClock.start();
        FSocket.write("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    // Bytes gather until the header end and the body that Content-Length declares are both in
    // hand; with no Content-Length the answer is the header alone. For example, with the header
    // ending at offset 100 and a length of 50, the answer is complete at 154 bytes.
    void Read() {
        FData += FSocket.readAll();
        const qsizetype head = FData.indexOf("\r\n\r\n");
        if (head < 0)
            return;
        // The lower-cased copy only makes the search case-insensitive; ASCII lower-casing keeps
        // the offsets, and 15 is the length of "content-length:".
        const qsizetype at = FData.toLower().indexOf("content-length:");
        const qint64 length =
            at < 0 ? 0
                   : FData.mid(at + 15, FData.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (FData.size() < head + 4 + length)
            return;
        // An answer that is not 200 still records its latency, but it also counts as a failure.
        if (!FData.startsWith("HTTP/1.1 200"))
            ++FFailures;
        FLatencies.push_back(static_cast<double>(FClock.nsecsElapsed()) / 1e6);
        FWaiting = false;
    }

    quint16 FPort;
    QTcpSocket FSocket;
    QTimer FTimer;
    QElapsedTimer FClock;
    QByteArray FData;
    bool FWaiting = false;
    // Shared by all pollers. The vector is written only on the load thread, where every poller
    // lives, and main reads it only after that thread has ended.
    std::vector<double>& FLatencies;
    std::atomic<int>& FFailures;
};

// Sorts a copy and takes the value at index share × (n − 1), truncated: with 100 values, 0.5 picks
// index 49, 0.99 picks index 98 and 1.0 the largest. An empty list gives 0.
double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool pulse = args.contains(QStringLiteral("--pulse"));
    // "--pulse" is removed first, so it may stand anywhere; a missing number falls back to its
    // default, and a non-numeric one reads as 0.
    QStringList numbers = args.mid(1);
    numbers.removeAll(QStringLiteral("--pulse"));
    const int seconds = numbers.value(0, QStringLiteral("60")).toInt();
    const int clients = numbers.value(1, QStringLiteral("50")).toInt();
    const int baselineSeconds = 20;

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/prog/Ini_Def"));
    TSettingsSources sources;
    sources.ExecutablePath = dir.path() + QStringLiteral("/prog/auravox");
    sources.Title = QStringLiteral("Auravox");
    sources.CommonDataRoot = dir.path() + QStringLiteral("/data");
    sources.Wait = [](int) {};
    std::unique_ptr<TCaptureBackend> backend;
    if (!pulse) {
        auto synthetic =
            std::make_unique<TSyntheticCaptureBackend>(TSyntheticCaptureBackend::TPace::RealTime);
        synthetic->SetSine(440, 0.5);
        backend = std::move(synthetic);
    }
    TAuravoxCore core(sources, std::move(backend));
    core.Prompter().SetTarget(std::make_unique<TNoPrompter>());
    QDir().mkpath(core.Settings().IniFolder);
    QFile ini(core.Settings().IniFolder + QStringLiteral("AuravoxSet.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    // 48 kHz 16-bit stereo PCM, no compression: the heaviest common capture path.
    ini.write(
        "[Auravox]\r\nMP3Check_Checked=False\r\nInFreqBox_ItemIndex=4\r\nInMonoBox_ItemIndex=1\r\n"
        "Check_WebAccess_Checked=True\r\nEdit_WebAddress_Text=127.0.0.1\r\nEdit_WebPort_Value="
        "0\r\n");
    ini.close();

    int errors = 0;
    int gaps = 0;
    // The CaptureGap message up to its first %s placeholder; an error event that starts with it
    // counts as a gap.
    const QString gapHead =
        LangText(QStringLiteral("CaptureGap")).section(QStringLiteral("%s"), 0, 0);
    QObject::connect(&core, &TAuravoxCore::EventWritten, [&](const TEventLine& line) {
        if (line.Kind != TEventKind::Error)
            return;
        ++errors;
        gaps += line.Text.startsWith(gapHead) ? 1 : 0;
        std::fprintf(stderr, "event: %s\n", qUtf8Printable(line.Text));
    });
    core.Launch();
    // Pumps events in 20 ms slices for at most 30 s; a core that never starts fails the Listening
    // check below.
    QDeadlineTimer started(30000);
    while (!core.Started() && !started.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!core.WebAccess().Listening()) {
        std::fprintf(stderr, "the web access did not start\n");
        return 1;
    }
    core.Recorder().StartRecording(true);
    // Gives the record two seconds to begin before it is checked.
    RunFor(2000);
    if (!core.IsRecording()) {
        std::fprintf(stderr, "no record runs (source: %s)\n", pulse ? "PulseAudio" : "synthetic");
        return 1;
    }

    // The baseline is 20 s of recording alone. The overrun counter and gap count are taken after
    // it, so only losses during the load are reported.
    double cpu = ThreadCpuMs();
    RunFor(baselineSeconds * 1000);
    const double idlePerSecond = (ThreadCpuMs() - cpu) / baselineSeconds;
    const quint64 overrunsBefore = core.WebAccess().Counters().CaptureOverruns();
    const int gapsBefore = gaps;

    std::vector<double> latencies;
    std::atomic<int> failures{0};
    // The pollers are built on their own thread, so their work stays out of the main thread's CPU
    // figure. Blocking queued calls finish each construction before the next, and the vector is
    // only touched there.
    QThread load;
    QObject context;
    context.moveToThread(&load);
    load.start();
    std::vector<TPoller*> pollers;
    for (int i = 0; i < clients; ++i) {
        QMetaObject::invokeMethod(
            &context,
            [&, i] {
                pollers.push_back(
                    new TPoller(core.WebAccess().Port(), i * 1000 / clients, latencies, failures));
            },
            Qt::BlockingQueuedConnection);
    }
    cpu = ThreadCpuMs();
    RunFor(seconds * 1000);
    const double loadPerSecond = (ThreadCpuMs() - cpu) / seconds;
    // Deleted on the load thread, which owns their sockets and timers, before that thread quits.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            for (TPoller* poller : pollers)
                delete poller;
            pollers.clear();
        },
        Qt::BlockingQueuedConnection);
    load.quit();
    load.wait();
    core.Recorder().StopRecording(true);
    // One second lets the stop be processed before the counters are read.
    RunFor(1000);

    std::printf("source: %s, %d clients, %d s\n", pulse ? "PulseAudio" : "synthetic real-time",
                clients, seconds);
    std::printf("answers: %zu, failed or late: %d\n", latencies.size(), failures.load());
    std::printf("latency ms: p50 %.2f  p99 %.2f  max %.2f\n", Percentile(latencies, 0.5),
                Percentile(latencies, 0.99), Percentile(latencies, 1.0));
    // 1000 ms of CPU per second is one whole core, so dividing by 10 gives the percentage: 25 ms/s
    // is 2.5 %.
    std::printf("main thread CPU ms per s: recording only %.2f, with load %.2f, added %.2f (%.1f%% "
                "of one core)\n",
                idlePerSecond, loadPerSecond, loadPerSecond - idlePerSecond,
                (loadPerSecond - idlePerSecond) / 10.0);
    std::printf(
        "sound lost during the load: capture overruns %llu, gaps %d; errors in the run %d\n",
        static_cast<unsigned long long>(core.WebAccess().Counters().CaptureOverruns() -
                                        overrunsBefore),
        gaps - gapsBefore, errors);
    return 0;
}
