// The one PulseAudio connection that capture, playback, the device watch and the alarm share:
// it connects again on its own thread after the server went away, and a caller that gives up
// ends its waits at once. The server is the test's own (see OwnPulseServer.h).
#include "OwnPulseServer.h"

#include "audio/monitor/PulsePcmSink.h"
#include "audio/monitor/ToneSynth.h"
#include "audio/pulse/PulseConnection.h"
#include "audio/pulse/PulseDevices.h"

#include <pulse/def.h>
#include <pulse/error.h>

#include <gtest/gtest.h>

#include <thread>

using namespace av;
using avtest::KeepPulseServerVariable;
using avtest::TOwnPulseServer;

namespace {

bool ReadyUnderLock(const TPulseConnection& connection) {
    TPulseConnection::TLock lock(connection);
    return connection.Ready();
}

// With the lock held, waits for nothing that will come: only the connection's end stops it.
int WaitForTheEnd(TPulseConnection& connection) {
    TPulseConnection::TLock lock(connection);
    return connection.WaitUntil([] { return false; });
}

// Each test on a server of its own, which PULSE_SERVER names while it runs.
class PulseConnection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start())
            << "the test's own PulseAudio server did not start: " << server.Output().toStdString();
    }

    decltype(KeepPulseServerVariable()) restore = KeepPulseServerVariable();
    TOwnPulseServer server;
};

} // namespace

TEST_F(PulseConnection, ConnectsAgainAfterTheServerWentAway) {
    TPulseConnection connection;
    ASSERT_EQ(connection.Connect(), 0);
    EXPECT_TRUE(ReadyUnderLock(connection));

    ASSERT_TRUE(server.Kill());
    // The wait ends with the connection's failure, not with the timeout.
    EXPECT_EQ(WaitForTheEnd(connection), PA_ERR_CONNECTIONTERMINATED);
    EXPECT_FALSE(ReadyUnderLock(connection));
    EXPECT_EQ(connection.Connect(), PA_ERR_CONNECTIONREFUSED);
    EXPECT_EQ(connection.Context(), nullptr) << "a failed attempt leaves no context behind";

    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    ASSERT_EQ(connection.Connect(), 0);
    EXPECT_TRUE(ReadyUnderLock(connection));
    QList<TDSDevice> sinks;
    ASSERT_EQ(ListPulseDevices(connection, TPulseDeviceKind::Sink, sinks), 0);
    ASSERT_EQ(sinks.size(), 1);
    EXPECT_EQ(sinks[0].Guid, QStringLiteral("doomed"));
}

TEST_F(PulseConnection, AnInterruptEndsTheCurrentWaitAndEveryLaterOne) {
    TPulseConnection connection;
    ASSERT_EQ(connection.Connect(), 0);
    EXPECT_FALSE(connection.Interrupted());

    // Without the interrupt this wait would last the full timeout and end with PA_ERR_TIMEOUT;
    // an interrupt that comes before the wait begins ends it just the same.
    std::thread interrupter([&connection] { connection.Interrupt(); });
    EXPECT_EQ(WaitForTheEnd(connection), PA_ERR_KILLED);
    interrupter.join();
    EXPECT_TRUE(connection.Interrupted());
    EXPECT_EQ(WaitForTheEnd(connection), PA_ERR_KILLED);
    // A connection attempt gives up as well, and leaves nothing half made.
    EXPECT_EQ(connection.Connect(), PA_ERR_KILLED);
    EXPECT_EQ(connection.Context(), nullptr);
}

// The alarm's sink keeps one connection for its lifetime: an alarm while the server is away
// fails without hanging, and the next one after the server's return is heard in full.
TEST_F(PulseConnection, TheAlarmSinkPlaysAgainOnceTheServerIsBack) {
    TPulsePcmSink sink;
    const std::vector<qint16> tone = SynthesiseTone({440, 400}, sink.SampleRate());
    const auto toneSamples = static_cast<qint64>(tone.size());
    sink.Write(tone);
    sink.Drain();
    ASSERT_EQ(sink.LastError(), 0) << pa_strerror(sink.LastError());
    EXPECT_EQ(sink.SamplesDrained(), toneSamples);

    ASSERT_TRUE(server.Kill());
    sink.Write(tone);
    sink.Drain();
    EXPECT_NE(sink.LastError(), 0);
    EXPECT_EQ(sink.SamplesDrained(), toneSamples);

    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    sink.Write(tone);
    sink.Drain();
    EXPECT_EQ(sink.SamplesWritten(), 2 * toneSamples);
    EXPECT_EQ(sink.SamplesDrained(), 2 * toneSamples);
}
