// The capture devices of a real PulseAudio server that comes up late, gains a source, goes away
// and returns: the service's notices make the list follow it without a restart. The server is
// the test's own (see OwnPulseServer.h), so starting and killing it touches no other test.
#include "OwnPulseServer.h"
#include "RecorderParts.h"

#include "audio/capture/DSCapture.h"
#include "audio/pulse/PulseConnection.h"
#include "language/Lang.h"
#include "support/TestSupport.h"
#include "time/Clock.h"

#include <QProcess>

#include <pulse/def.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace av;
using avtest::KeepPulseServerVariable;
using avtest::PumpUntil;
using avtest::TOwnPulseServer;

namespace {

QStringList NamesOf(const QList<TDSDevice>& devices) {
    QStringList names;
    for (const TDSDevice& device : devices)
        names.append(device.Name);
    return names;
}

// Runs pactl against the server PULSE_SERVER names; its output, or a failure.
QString Pactl(const QStringList& arguments) {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), arguments);
    if (!pactl.waitForFinished(30000) || pactl.exitCode() != 0) {
        ADD_FAILURE() << "pactl " << arguments.join(u' ').toStdString() << ": "
                      << pactl.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

} // namespace

// The list follows the server by the notices alone: nothing here lists the devices before a
// notice has come.
TEST(DevicesPulse, TheListFollowsASourceAddedAndAServerThatGoesAndReturns) {
    const auto restore = KeepPulseServerVariable();
    TOwnPulseServer server;
    ASSERT_TRUE(server.Start()) << "the test's own PulseAudio server did not start: "
                                << server.Output().toStdString();
    TDSCapture capture; // connects to PULSE_SERVER, now the test's own server
    const QStringList atStart = NamesOf(capture.Devices());
    ASSERT_FALSE(atStart.isEmpty());
    std::atomic<int> notices{0};
    capture.SetOnDevicesChanged([&notices] { ++notices; });
    // The watch's first notice says its connection is up.
    ASSERT_TRUE(PumpUntil([&] { return notices > 0; }, 10000)) << "the watch never connected";
    EXPECT_FALSE(capture.RefreshDevices()) << "nothing changed yet";

    // A sink added on the server brings its monitor source.
    notices = 0;
    const QString module =
        Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=extra"),
               QStringLiteral("sink_properties=device.description=Extra_Output")});
    ASSERT_FALSE(module.isEmpty());
    ASSERT_TRUE(PumpUntil([&] { return notices > 0; }, 10000)) << "no notice of the new source";
    EXPECT_TRUE(capture.RefreshDevices());
    EXPECT_TRUE(NamesOf(capture.Devices()).contains(QStringLiteral("Monitor of Extra_Output")))
        << NamesOf(capture.Devices()).join(u',').toStdString();

    // The server dies: the list empties and says why.
    notices = 0;
    ASSERT_TRUE(server.Kill());
    ASSERT_TRUE(PumpUntil([&] { return notices > 0; }, 10000)) << "no notice of the lost server";
    EXPECT_TRUE(capture.RefreshDevices());
    EXPECT_EQ(capture.DeviceCount(), 0);
    EXPECT_EQ(capture.EnumerationError(), PulseErrorText(PA_ERR_CONNECTIONREFUSED));

    // It comes back (without the added sink): the watch reconnects by itself.
    notices = 0;
    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    ASSERT_TRUE(PumpUntil([&] { return notices > 0; }, 15000)) << "the server's return was missed";
    EXPECT_TRUE(capture.RefreshDevices());
    EXPECT_EQ(NamesOf(capture.Devices()), atStart);
    EXPECT_EQ(capture.EnumerationError(), QString());
}

// The program starts while no sound server runs: the automatic start (auto-record) writes one
// Error event that names the missing connection and shows nothing; a few seconds later the
// server comes up, the device list fills by itself and the record starts.
TEST(DevicesPulse, ARecorderStartedBeforeTheServerRecordsOnceTheServerComesUp) {
    const auto restore = KeepPulseServerVariable();
    TOwnPulseServer server;
    qputenv("PULSE_SERVER", server.Address()); // nothing answers there yet
    int chunks = 0;
    int refills = 0;
    avtest::TRecorderParts parts(TMsgButton::No);
    parts.Options.SetDevList_ItemIndex(0);
    parts.MakeRecorder(nullptr, [&chunks, &refills](TRecorderHooks& hooks) {
        hooks.Chunk = [&chunks](QBuffer&) { ++chunks; };
        hooks.DevicesChanged = [&refills] { ++refills; };
    });
    TRecorder& recorder = *parts.Recorder;
    EXPECT_EQ(recorder.Capture().DeviceCount(), 0);

    const auto errors = [&] { return parts.EventTexts(TEventKind::Error); };
    avtest::TRecorderTicker ticker(recorder);

    recorder.StartRecording(true);
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_TRUE(recorder.IsResuming());
    ASSERT_EQ(errors(),
              QStringList({QStringLiteral("Не найдено устройств для записи. Нет связи со звуковым "
                                          "сервером (") +
                           PulseErrorText(PA_ERR_CONNECTIONREFUSED) + QStringLiteral(").")}));
    // A while without a server: the recorder keeps waiting, and writes nothing more.
    ticker.RunUntil([] { return false; }, 2500);
    EXPECT_EQ(refills, 0);
    EXPECT_FALSE(recorder.IsRecording());

    ASSERT_TRUE(server.Start()) << "the test's own PulseAudio server did not start: "
                                << server.Output().toStdString();
    // Only the notice can fill the list here: no tick runs, so no start lists the devices.
    ASSERT_TRUE(PumpUntil([&] { return recorder.Capture().DeviceCount() > 0; }, 15000))
        << "the device list did not fill by itself";
    EXPECT_EQ(refills, 1);
    EXPECT_FALSE(recorder.IsRecording());
    ASSERT_TRUE(ticker.RunUntil([&] { return recorder.IsRecording(); }, 5000))
        << errors().join(u'\n').toStdString();
    ASSERT_TRUE(ticker.RunUntil([&] { return chunks >= 5; }, 10000)) << "no sound arrived";
    recorder.StopRecording(false);
    ASSERT_EQ(parts.Finished.size(), 1u);
    EXPECT_EQ(errors().size(), 1);
    EXPECT_TRUE(parts.DialogTexts().isEmpty()) << "an automatic start shows no dialog";
    EXPECT_TRUE(parts.Prompter.Texts.isEmpty());
}

// The source recorded from is unloaded on a real server: the stream ends there rather than
// being moved to the server's other source, the event names the source that went, nothing is
// recorded from another one meanwhile, and the record resumes on the same source when it is
// loaded again.
TEST(DevicesPulse, AnUnloadedSourceIsNamedNeverReplacedAndResumedOnItsReturn) {
    const auto restore = KeepPulseServerVariable();
    TOwnPulseServer server;
    ASSERT_TRUE(server.Start()) << "the test's own PulseAudio server did not start: "
                                << server.Output().toStdString();
    const QStringList loadStudio = {QStringLiteral("load-module"),
                                    QStringLiteral("module-null-sink"),
                                    QStringLiteral("sink_name=studio"),
                                    QStringLiteral("sink_properties=device.description=Studio")};
    QString module = Pactl(loadStudio);
    ASSERT_FALSE(module.isEmpty());
    const QString studio = QStringLiteral("Monitor of Studio");

    int chunks = 0;
    avtest::TRecorderParts parts(TMsgButton::No);
    parts.MakeRecorder(nullptr, [&chunks](TRecorderHooks& hooks) {
        hooks.Chunk = [&chunks](QBuffer&) { ++chunks; };
    });
    TRecorder& recorder = *parts.Recorder;
    recorder.RefreshDevices();
    const int index = static_cast<int>(NamesOf(recorder.Capture().Devices()).indexOf(studio));
    ASSERT_GE(index, 0) << NamesOf(recorder.Capture().Devices()).join(u',').toStdString();
    parts.Options.SetDevList_ItemIndex(index);
    avtest::TRecorderTicker ticker(recorder);
    recorder.StartRecording(true);
    ASSERT_TRUE(recorder.IsRecording());
    ASSERT_TRUE(ticker.RunUntil([&] { return chunks >= 5; }, 10000)) << "no sound arrived";

    Pactl({QStringLiteral("unload-module"), module});
    ASSERT_TRUE(ticker.RunUntil([&] { return !recorder.IsRecording(); }, 10000))
        << "the stream was moved to another source and recording went on";
    const QStringList errors = parts.EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(LangFormat(QStringLiteral("CaptureDeviceGone"), {studio})))
        << errors[0].toStdString();
    const int chunksWhileAway = chunks;
    ticker.RunUntil([] { return false; }, 3000);
    EXPECT_FALSE(recorder.IsRecording()) << "recording resumed on another source";
    EXPECT_EQ(chunks, chunksWhileAway);

    module = Pactl(loadStudio);
    ASSERT_FALSE(module.isEmpty());
    ASSERT_TRUE(
        ticker.RunUntil([&] { return recorder.IsRecording() && chunks > chunksWhileAway; }, 20000))
        << parts.EventTexts(TEventKind::Error).join(u'\n').toStdString();
    EXPECT_EQ(recorder.Capture().Devices().value(recorder.ChosenDeviceIndex()).Name, studio);
    recorder.StopRecording(false);
    EXPECT_EQ(parts.Finished.size(), 2u);
}
