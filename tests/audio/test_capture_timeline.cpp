// The capture keeps its sound in step with the clock: a stall is filled with silence where it
// happened and reported once, a source that is merely late or whose clock drifts slowly gets
// nothing added; and a handler may close the capture from within its own delivery.
#include "audio/capture/DSCapture.h"
#include "audio/capture/SyntheticCaptureBackend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace av;

namespace {

// 16000 Hz 8-bit mono: 16000 bytes a second, a 10 s ring of 100 ms chunks.
constexpr qint64 ByteRate = 16000;
constexpr int ChunkBytes = 1600;

std::unique_ptr<TDSCapture> MakeCapture(TSyntheticCaptureBackend** backend,
                                        TSyntheticCaptureBackend::TPace pace) {
    auto made = std::make_unique<TSyntheticCaptureBackend>(pace);
    made->SetSignal(TSyntheticCaptureBackend::TSignal::Counting);
    *backend = made.get();
    auto capture = std::make_unique<TDSCapture>(std::move(made));
    capture->SetSamplesPerSec(16000);
    capture->SetChannels(1);
    capture->SetBitsPerSample(8);
    capture->SetBufferMSec(10000);
    capture->SetBuffersCount(100);
    return capture;
}

// The delivered stream taken apart: sound in the counting pattern of the source, and silence.
struct TDelivered {
    qint64 Sound = 0;  // source bytes, all in order
    qint64 Filled = 0; // bytes of silence
    int Fills = 0;     // deliveries of silence
    bool Broken = false;

    void Add(const QByteArray& block) {
        bool counting = true;
        for (qsizetype i = 0; i < block.size() && counting; ++i)
            counting = static_cast<unsigned char>(block[i]) ==
                       static_cast<unsigned char>((Sound + i) & 0xFF);
        if (counting) {
            Sound += block.size();
            return;
        }
        for (const char byte : block)
            if (byte != '\x80')
                Broken = true; // neither the next sound nor silence: lost or doubled
        Filled += block.size();
        ++Fills;
    }
};

} // namespace

TEST(CaptureTimeline, OnlyAJumpOfTheSoundAgainstTheClockIsAGap) {
    const struct {
        const char* Name;
        double Drift;  // share the source runs fast (+) or slow (-)
        int StallAtMs; // when the source stops delivering
        int StallMs;   // for how long (0: never)
        bool CatchUp;  // afterwards it delivers what it owes (late, not lost)
        qint64 GapMs;  // the silence expected
    } cases[] = {
        {"0.01 % fast for an hour", 1e-4, 0, 0, false, 0},
        {"0.01 % slow for an hour", -1e-4, 0, 0, false, 0},
        {"slow, with a 3 s stall", -1e-4, 1800000, 3000, false, 3000},
        {"slow, with a 300 ms stall", -1e-4, 1800000, 300, false, 300},
        {"a 150 ms stall is jitter", 0, 1800000, 150, false, 0},
        {"late by 800 ms, then all it owes", 0, 1800000, 800, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSyntheticCaptureBackend* backend = nullptr;
        const auto capture = MakeCapture(&backend, TSyntheticCaptureBackend::TPace::Manual);
        qint64 nowMs = 5000000;
        capture->SetMonotonicClock([&nowMs] { return nowMs; });
        TDelivered delivered;
        capture->SetOnBufferFilled(
            [&delivered](const char* data, int size) { delivered.Add(QByteArray(data, size)); });
        QList<qint64> gaps;
        capture->SetOnGap([&gaps](qint64 ms) { gaps << ms; });
        int overruns = 0;
        capture->SetOnOverrun([&overruns](qint64, qint64) { ++overruns; });
        ASSERT_TRUE(capture->Open());

        // An hour in ticks of 100 ms, polled twice a tick as the capture's timer does.
        double owed = 0;
        for (int elapsed = 100; elapsed <= 3600000; elapsed += 100) {
            nowMs += 100;
            owed += ChunkBytes * (1 + c.Drift);
            const bool stalled =
                c.StallMs > 0 && elapsed > c.StallAtMs && elapsed <= c.StallAtMs + c.StallMs;
            if (stalled && !c.CatchUp)
                owed -= ChunkBytes * (1 + c.Drift);
            if (!stalled) {
                // What is owed comes at twice the pace at most, over several looks.
                const auto bytes = static_cast<qint64>(std::min(owed, 2.0 * ChunkBytes));
                backend->ProduceBytes(bytes);
                owed -= static_cast<double>(bytes);
            }
            capture->Poll();
            capture->Poll();
            ASSERT_FALSE(capture->Failed()) << capture->LastError().toStdString();
        }

        EXPECT_FALSE(delivered.Broken);
        EXPECT_EQ(overruns, 0);
        EXPECT_LE(backend->Produced() - delivered.Sound, ChunkBytes) << "all but a last piece";
        if (c.GapMs == 0) {
            EXPECT_TRUE(gaps.isEmpty()) << gaps.size() << " gaps";
            EXPECT_EQ(delivered.Filled, 0);
        } else {
            ASSERT_EQ(gaps.size(), 1);
            EXPECT_NEAR(static_cast<double>(gaps[0]), static_cast<double>(c.GapMs), 1);
            EXPECT_EQ(delivered.Fills, 1);
            EXPECT_NEAR(static_cast<double>(delivered.Filled),
                        static_cast<double>(c.GapMs * ByteRate / 1000), ByteRate / 1000);
            EXPECT_EQ(delivered.Filled / (ByteRate / 1000), gaps[0]) << "the event names the fill";
        }
        // Sound and silence together follow the source's clock; only a stall too short to count
        // is missing.
        const qint64 unfilled = c.GapMs == 0 && !c.CatchUp ? c.StallMs * ByteRate / 1000 : 0;
        EXPECT_NEAR(static_cast<double>(delivered.Sound + delivered.Filled + unfilled),
                    3600.0 * ByteRate * (1 + c.Drift), ChunkBytes);
    }
}

TEST(CaptureTimeline, AStallIsFilledWhereTheSoundStopped) {
    TSyntheticCaptureBackend* backend = nullptr;
    const auto capture = MakeCapture(&backend, TSyntheticCaptureBackend::TPace::Manual);
    qint64 nowMs = 0;
    capture->SetMonotonicClock([&nowMs] { return nowMs; });
    QByteArray stream;
    capture->SetOnBufferFilled(
        [&stream](const char* data, int size) { stream.append(data, size); });
    ASSERT_TRUE(capture->Open());
    // 150 ms of sound with the ring read every 100 ms: half a chunk waits when the source stops.
    const auto tick = [&](int ms, bool sound) {
        for (int t = 0; t < ms; t += 50) {
            nowMs += 50;
            if (sound)
                backend->Produce(50);
            capture->Poll();
        }
    };
    tick(150, true);
    tick(2000, false);
    tick(3000, true);
    // 150 ms of sound, 2000 ms of silence, then the sound from where it stopped.
    ASSERT_GE(stream.size(), (150 + 2000 + 2000) * ByteRate / 1000);
    for (qsizetype i = 0; i < 150 * ByteRate / 1000; ++i)
        ASSERT_EQ(static_cast<unsigned char>(stream[i]), static_cast<unsigned char>(i)) << i;
    const QByteArray silence = stream.mid(150 * ByteRate / 1000, 2000 * ByteRate / 1000);
    EXPECT_EQ(silence, QByteArray(silence.size(), '\x80'));
    const qsizetype after = (150 + 2000) * ByteRate / 1000;
    for (qsizetype i = after; i < stream.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(stream[i]),
                  static_cast<unsigned char>(i - 2000 * ByteRate / 1000))
            << i;
}

TEST(CaptureTimeline, AHandlerMayCloseOrReopenTheCaptureDuringItsDelivery) {
    for (const bool reopen : {false, true}) {
        for (const bool streamHandler : {false, true}) {
            SCOPED_TRACE(std::string(reopen ? "reopen" : "close") +
                         (streamHandler ? ", stream handler" : ", raw handler"));
            TSyntheticCaptureBackend* backend = nullptr;
            const auto capture = MakeCapture(&backend, TSyntheticCaptureBackend::TPace::Manual);
            int calls = 0;
            int secondCalls = 0;
            QList<QByteArray> chunks;
            const auto onChunk = [&](const QByteArray& chunk) {
                chunks << chunk;
                if (++calls == 1) {
                    capture->Close();
                    if (reopen) {
                        ASSERT_TRUE(capture->Open());
                    }
                }
            };
            if (streamHandler) {
                capture->SetOnBufferFilled2([&](QBuffer& stream) { onChunk(stream.readAll()); });
            } else {
                capture->SetOnBufferFilled(
                    [&](const char* data, int size) { onChunk(QByteArray(data, size)); });
                // The stream handler comes second: it gets nothing of a closed delivery.
                capture->SetOnBufferFilled2([&](QBuffer&) { ++secondCalls; });
            }
            ASSERT_TRUE(capture->Open());
            backend->Produce(300);
            capture->Poll();
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(secondCalls, 0);
            EXPECT_EQ(capture->Active(), reopen);
            EXPECT_EQ(capture->ReadOffset(), 0) << "the delivery moved nothing on";
            capture->Poll();
            EXPECT_EQ(calls, 1) << "the sound of the closed stream is gone";
            if (reopen) {
                backend->Produce(100);
                capture->Poll();
                ASSERT_EQ(chunks.size(), 2);
                EXPECT_EQ(chunks[1], chunks[0]) << "the new stream starts from its own first byte";
                EXPECT_EQ(capture->ReadOffset(), ChunkBytes);
            }
        }
    }
}

TEST(CaptureTimeline, AHandlerOnTheTimersThreadMayCloseTheCapture) {
    TSyntheticCaptureBackend* backend = nullptr;
    const auto capture = MakeCapture(&backend, TSyntheticCaptureBackend::TPace::RealTime);
    capture->Timer().SetSynchronized(false);
    std::atomic<int> calls{0};
    std::atomic<bool> offMainThread{false};
    capture->SetOnBufferFilled2([&](QBuffer&) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
        if (++calls == 3)
            capture->Close();
    });
    ASSERT_TRUE(capture->Open());
    QDeadlineTimer deadline(10000);
    while (capture->Active() && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_FALSE(capture->Active());
    QThread::msleep(300);
    EXPECT_EQ(calls.load(), 3);
    EXPECT_TRUE(offMainThread.load());
}
