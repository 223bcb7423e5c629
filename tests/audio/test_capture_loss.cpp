// A capture whose sound stops arriving: the backend's own report of a failed stream, the
// watchdog for a stream that just goes quiet, and, against a PulseAudio server of the test's
// own, a sound server that dies mid-capture and mid-record.
#include "OwnPulseServer.h"
#include "RecorderParts.h"

#include "audio/capture/DSCapture.h"
#include "audio/capture/SyntheticCaptureBackend.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "time/Clock.h"

#include <QFile>
#include <QFileInfo>

#include <pulse/def.h>

#include <gtest/gtest.h>

#include <functional>

using namespace av;
using avtest::KeepPulseServerVariable;
using avtest::PumpUntil;
using avtest::TOwnPulseServer;

namespace {

// A capture on a manual synthetic backend whose watchdog reads a clock the test moves.
class CaptureLoss : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<TSyntheticCaptureBackend>();
        Backend = backend.get();
        Capture = std::make_unique<TDSCapture>(std::move(backend));
        Capture->SetMonotonicClock([this] { return NowMs; });
        Capture->SetOnBufferFilled2([this](QBuffer& stream) { Chunks << stream.readAll(); });
        Capture->SetBufferMSec(1000);
        Capture->SetBuffersCount(10); // chunks of 100 ms
    }

    TSyntheticCaptureBackend* Backend = nullptr;
    std::unique_ptr<TDSCapture> Capture;
    QList<QByteArray> Chunks;
    qint64 NowMs = 1000000;
};

} // namespace

TEST_F(CaptureLoss, SilenceBeyondTheLimitCountsAsAFailure) {
    ASSERT_TRUE(Capture->Open()) << Capture->LastError().toStdString();
    Backend->Produce(100);
    Capture->Poll();
    ASSERT_EQ(Chunks.size(), 1);
    EXPECT_EQ(Capture->Received(), static_cast<quint64>(Capture->BufferSize()));

    // The capture looks on as its timer does: a look far later than the one before would be a
    // stall of its own, which is no silence of the source.
    for (int ms = 100; ms < TDSCapture::StallLimitMs; ms += 100) {
        NowMs += 100;
        Capture->Poll();
    }
    NowMs += 99;
    Capture->Poll();
    EXPECT_FALSE(Capture->Failed()) << Capture->LastError().toStdString();
    NowMs += 1;
    Capture->Poll();
    ASSERT_TRUE(Capture->Failed());
    EXPECT_EQ(Capture->SilentMs(), TDSCapture::StallLimitMs);
    EXPECT_EQ(Capture->LastError(),
              QStringLiteral("An undetermined error occurred in the sound server (PulseAudio) "
                             "(no sound for 5 s)"));

    // A failed capture delivers nothing more until it is opened again.
    Backend->Produce(100);
    Capture->Poll();
    EXPECT_EQ(Chunks.size(), 1);
    Capture->Close();
    EXPECT_FALSE(Capture->Failed());
    ASSERT_TRUE(Capture->Open());
    EXPECT_FALSE(Capture->Failed());
    EXPECT_EQ(Capture->Received(), 0u);
    Backend->Produce(100);
    Capture->Poll();
    EXPECT_EQ(Chunks.size(), 2);
}

TEST_F(CaptureLoss, AMainThreadThatFellBehindIsNoStall) {
    ASSERT_TRUE(Capture->Open());
    Backend->Produce(300);
    NowMs += 3 * TDSCapture::StallLimitMs; // no look at the ring for a long time
    for (int i = 0; i < 4; ++i)
        Capture->Poll();
    EXPECT_FALSE(Capture->Failed()) << Capture->LastError().toStdString();
    EXPECT_EQ(Chunks.size(), 3);
}

TEST_F(CaptureLoss, AFailedStreamDeliversWhatWasCapturedAndThenFails) {
    ASSERT_TRUE(Capture->Open());
    Backend->Produce(300);
    Backend->FailStream(DSResult::DSERR_NODRIVER, QStringLiteral("Synthetic: server gone"));
    EXPECT_EQ(Backend->Produce(100), 0);
    for (int i = 0; i < 3; ++i) {
        Capture->Poll();
        EXPECT_FALSE(Capture->Failed()) << i;
    }
    EXPECT_EQ(Chunks.size(), 3);
    Capture->Poll();
    ASSERT_TRUE(Capture->Failed());
    EXPECT_EQ(
        Capture->LastError(),
        QStringLiteral("The sound server (PulseAudio) or the device is not available (Synthetic: "
                       "server gone)"));
    // Closing the stream ends its failure: the next one runs.
    Capture->Close();
    ASSERT_TRUE(Capture->Open());
    Backend->Produce(100);
    Capture->Poll();
    Capture->Poll();
    EXPECT_FALSE(Capture->Failed()) << Capture->LastError().toStdString();
    EXPECT_EQ(Chunks.size(), 4);
}

TEST_F(CaptureLoss, AFailedStartIsNoticedByTheWatchdog) {
    Backend->FailNext(TSyntheticCaptureBackend::TStep::Start, DSResult::E_FAIL,
                      QStringLiteral("Synthetic: cannot start"));
    ASSERT_TRUE(Capture->Open());
    EXPECT_FALSE(Capture->LastError().isEmpty());
    NowMs += TDSCapture::StallLimitMs;
    Capture->Poll();
    EXPECT_TRUE(Capture->Failed());
}

// A capture records from the test's own server, which is then killed: the failed connection
// must be noticed and named, well before the watchdog would.
TEST(CaptureLossPulse, AKilledServerIsNoticed) {
    const auto restore = KeepPulseServerVariable();
    TOwnPulseServer server;
    ASSERT_TRUE(server.Start()) << "the test's own PulseAudio server did not start: "
                                << server.Output().toStdString();
    TDSCapture capture; // connects to PULSE_SERVER, now the test's own server
    capture.SetBufferMSec(1000);
    capture.SetBuffersCount(10);
    ASSERT_TRUE(capture.Open()) << capture.LastError().toStdString();
    int chunks = 0;
    capture.SetOnBufferFilled2([&chunks](QBuffer&) { ++chunks; });
    ASSERT_TRUE(PumpUntil([&] { return chunks >= 3; }, 10000)) << "no sound arrived";
    EXPECT_FALSE(capture.Failed());

    ASSERT_TRUE(server.Kill());
    ASSERT_TRUE(PumpUntil([&] { return capture.Failed(); }, 20000))
        << "the dead server was not noticed";
    // The backend said so itself: the watchdog's "no sound" would come only seconds later.
    EXPECT_EQ(capture.LastError(),
              QStringLiteral("The sound server (PulseAudio) or the device is not available (") +
                  PulseErrorText(PA_ERR_CONNECTIONTERMINATED) + // "... Connection terminated"
                  QStringLiteral(")"));
}

// The night's recording survives a sound server that crashes and is started again: the record
// made so far is stored, the loss is written, and recording resumes on the new server.
TEST(CaptureLossPulse, TheRecorderResumesOnARestartedServer) {
    const auto restore = KeepPulseServerVariable();
    TOwnPulseServer server;
    ASSERT_TRUE(server.Start()) << "the test's own PulseAudio server did not start: "
                                << server.Output().toStdString();
    int chunks = 0;
    avtest::TRecorderParts parts(TMsgButton::No);
    parts.Options.SetDevList_ItemIndex(0);
    parts.MakeRecorder(nullptr, [&chunks](TRecorderHooks& hooks) {
        hooks.Chunk = [&chunks](QBuffer&) { ++chunks; };
    });
    TRecorder& recorder = *parts.Recorder;
    const std::vector<std::unique_ptr<TCurrentRecord>>& finished = parts.Finished;
    const auto errors = [&] { return parts.EventTexts(TEventKind::Error); };
    // The event loop runs the capture's ticks; the recording timer ticks every 100 ms.
    avtest::TRecorderTicker ticker(recorder);

    recorder.StartRecording(false);
    ASSERT_TRUE(recorder.IsRecording()) << errors().join(u' ').toStdString();
    ASSERT_TRUE(ticker.RunUntil([&] { return chunks >= 5; }, 10000)) << "no sound arrived";

    ASSERT_TRUE(server.Kill());
    ASSERT_TRUE(ticker.RunUntil([&] { return !recorder.IsRecording(); }, 20000))
        << "the dead server was not noticed";
    EXPECT_TRUE(recorder.IsResuming());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_GE(QFileInfo(finished[0]->WavFile).size(), 46 + 5 * recorder.Capture().BufferSize());
    // The loss, then (at the first try) the refused connection.
    ASSERT_TRUE(ticker.RunUntil([&] { return errors().size() >= 2; }, 10000));
    const QStringList lost = errors();
    ASSERT_EQ(lost.size(), 2) << lost.join(u'\n').toStdString();
    EXPECT_TRUE(lost[0].startsWith(QStringLiteral("Нет звука с устройства записи ")));
    EXPECT_TRUE(lost[0].contains(PulseErrorText(PA_ERR_CONNECTIONTERMINATED)))
        << lost[0].toStdString();
    EXPECT_TRUE(lost[1].contains(PulseErrorText(PA_ERR_CONNECTIONREFUSED)))
        << lost[1].toStdString();

    // The server comes back on the same socket; the next try (within 10 s) finds it.
    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    ASSERT_TRUE(ticker.RunUntil([&] { return recorder.IsRecording(); }, 30000))
        << errors().join(u'\n').toStdString();
    EXPECT_FALSE(recorder.IsResuming());
    const int before = chunks;
    ASSERT_TRUE(ticker.RunUntil([&] { return chunks >= before + 5; }, 10000))
        << "no sound after resuming";
    recorder.StopRecording(false);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_GE(QFileInfo(finished[1]->WavFile).size(), 46 + 5 * recorder.Capture().BufferSize());
    EXPECT_EQ(errors().size(), 2);
}
