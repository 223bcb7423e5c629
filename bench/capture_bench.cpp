// The capture path of an hour of 96 kHz stereo 16-bit sound (ring, chunk hand-over, WAV append)
// against a plain sequential write of the same bytes, in one run.
#include "audio/capture/SyntheticCaptureBackend.h"
#include "audio/recording/Recorder.h"
#include "eventlog/EventLog.h"
#include "options/Options.h"
#include "settings/CommonSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace av;

namespace {

class TNoPrompter : public TPrompter {
public:
    TMsgButton Show(const QString&, TMsgKind, TMsgButtons) override { return TMsgButton::No; }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int chunks = argc > 1 ? std::atoi(argv[1]) : 36000; // 36000 x 100 ms = one hour
    QTemporaryDir dir;
    TSettingsSources sources;
    sources.ExecutablePath = dir.path() + QStringLiteral("/prog/auravox");
    sources.Arguments = {QStringLiteral("/Data=") + dir.path() + QStringLiteral("/data")};
    sources.Title = QStringLiteral("Auravox");
    sources.CommonDataRoot = dir.path();
    sources.Wait = [](int) {};
    TSettings settings(sources);
    TOptions options;
    options.SetDevList_ItemIndex(0);
    options.SetInFreqBox_ItemIndex(6); // 96000 Hz
    options.SetInMonoBox_ItemIndex(1); // stereo
    options.SetLengthBox_ItemIndex(8); // 3 hours: no cut during the run
    TEventLog events(settings, {});
    TNoPrompter prompter;
    auto backend = std::make_unique<TSyntheticCaptureBackend>();
    TSyntheticCaptureBackend* synth = backend.get();
    // A cheap signal: only the capture path is timed, not the making of the test sound.
    synth->SetSignal(TSyntheticCaptureBackend::TSignal::Counting);
    TRecorder recorder(settings, options, events, prompter, std::move(backend));
    recorder.StartRecording(false);
    if (!recorder.IsRecording()) {
        std::fprintf(stderr, "the record did not start\n");
        return 1;
    }
    recorder.Capture().Timer().SetEnabled(false); // this loop delivers the chunks itself

    // Only the delivery is timed: the ring read, the hand-over and the WAV append.
    QElapsedTimer timer;
    qint64 captureNs = 0;
    for (int i = 0; i < chunks; ++i) {
        synth->Produce(100);
        timer.start();
        recorder.Capture().Poll();
        captureNs += timer.nsecsElapsed();
    }
    timer.start();
    recorder.StopRecording(false);
    captureNs += timer.nsecsElapsed();
    const double captureMs = static_cast<double>(captureNs) / 1e6;

    const QByteArray chunk(96000 * 4 / 10, '\x11');
    QFile plain(dir.path() + QStringLiteral("/plain.raw"));
    plain.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    timer.start();
    for (int i = 0; i < chunks; ++i)
        plain.write(chunk);
    plain.close();
    const double plainMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    const double soundMs = chunks * 100.0;
    std::printf("chunks: %d (%.0f s of sound, %.1f MB)\n", chunks, soundMs / 1000,
                static_cast<double>(chunks * chunk.size()) / 1e6);
    std::printf("capture path: %.0f ms (%.0fx real time)\n", captureMs, soundMs / captureMs);
    std::printf("plain write:  %.0f ms\n", plainMs);
    std::printf("ratio capture/plain: %.2f (goal: at most 1.5)\n", captureMs / plainMs);
    return 0;
}
