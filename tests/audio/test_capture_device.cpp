// The capture device on the synthetic backend: derived sizes, result texts, the ring's two
// regions, chunk delivery byte for byte, overrun reports and the failures of Open.
#include "audio/capture/CaptureRing.h"
#include "audio/capture/DSCapture.h"
#include "audio/capture/SyntheticCaptureBackend.h"
#include "audio/pulse/PulseConnection.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <pulse/def.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

using namespace av;
using TStep = TSyntheticCaptureBackend::TStep;

namespace {

using avtest::PumpUntil;

// The fields are in the order Configure applies them. In the size cases below, the ring is
// AvgBytesPerSec × BufferMSec / 1000 bytes, and each chunk is the ring divided by BuffersCount,
// truncated.
struct TFormatCase {
    int Rate, Channels, Bits, BufferMSec, BuffersCount;
};

// A capture device on a manual synthetic backend producing the counting pattern, with the
// chunks it delivers collected. Ticks are run by the test calling Poll.
class DSCaptureSynthetic : public ::testing::Test {
protected:
    // The capture takes ownership of the backend, so Backend is kept as a plain pointer before the
    // move. The default handler asserts that every delivery starts at position 0, then reads the
    // whole chunk, so Chunks holds exactly what was delivered.
    void SetUp() override {
        auto backend = std::make_unique<TSyntheticCaptureBackend>();
        Backend = backend.get();
        Backend->SetSignal(TSyntheticCaptureBackend::TSignal::Counting);
        Capture = std::make_unique<TDSCapture>(std::move(backend));
        Capture->SetOnBufferFilled2([this](QBuffer& stream) {
            EXPECT_EQ(stream.pos(), 0);
            Chunks << stream.readAll();
        });
    }

    // Only the properties are set here. The derived sizes and the timer interval appear after
    // UpdateFormat or Open, as the tests below rely on.
    void Configure(const TFormatCase& format) {
        Capture->SetSamplesPerSec(format.Rate);
        Capture->SetChannels(format.Channels);
        Capture->SetBitsPerSample(format.Bits);
        Capture->SetBufferMSec(format.BufferMSec);
        Capture->SetBuffersCount(format.BuffersCount);
    }

    // The chunk that starts at stream byte start, in the counting pattern.
    static QByteArray CountingChunk(qint64 start, int size) {
        // The & 0xFF matches the counting signal's wrap every 256 bytes. For example, a chunk
        // starting at stream byte 1600 begins with 1600 & 0xFF = 64.
        QByteArray expected(size, '\0');
        for (int i = 0; i < size; ++i)
            expected[i] = static_cast<char>((start + i) & 0xFF);
        return expected;
    }

    // Non-owning, and valid only while Capture, which owns the backend, exists.
    TSyntheticCaptureBackend* Backend = nullptr;
    std::unique_ptr<TDSCapture> Capture;
    QList<QByteArray> Chunks;
};

} // namespace

// Every failure code has its own text, and any code outside the table gets "Unknown Error.", even
// the positive 1. OK has no text at all.
TEST(DSResult, TextsOfCodes) {
    const struct {
        TDSResult Code;
        const char* Message;
    } cases[] = {
        {DSResult::DSERR_NODRIVER, "The sound server (PulseAudio) or the device is not available"},
        {DSResult::E_INVALIDARG, "The sound capture was given a value that is not valid"},
        {DSResult::DSERR_ALLOCATED, "The sound device is busy or may not be used (PulseAudio)"},
        {DSResult::DSERR_BADFORMAT,
         "The sound server (PulseAudio) does not take this sound format"},
        {DSResult::E_NOTIMPL, "The sound server (PulseAudio) does not support this"},
        {DSResult::DSERR_OBJECTNOTFOUND, "The object requested was not found "
                                         "(numerically equal to DMUS_E_NOT_FOUND)"},
        {DSResult::DSERR_FXUNAVAILABLE,
         "The effects requested could not be found on the system, or they were "
         "found but in the wrong order, or in the wrong hardware/software locations"},
        {1, "Unknown Error."}, // a success code other than 0 still counts as failure
        {-5, "Unknown Error."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DSResultMessage(c.Code), QString::fromLatin1(c.Message));
    EXPECT_EQ(DSResultText(DSResult::OK), QString());

    // The exception's message is the code's text followed by the detail in parentheses.
    const EDirectXError error(DSResult::DSERR_NODRIVER, QStringLiteral("PulseAudio: Timeout"));
    EXPECT_EQ(error.Code(), DSResult::DSERR_NODRIVER);
    EXPECT_EQ(error.Message(),
              QStringLiteral("The sound server (PulseAudio) or the device is not available "
                             "(PulseAudio: Timeout)"));
}

// The code chosen depends on the stage as well as the error. PA_ERR_INVALID means a bad format
// while setting up a stream, but an invalid argument while connecting.
TEST(DSResult, PulseAudioErrorsMapToTheNearestCode) {
    const struct {
        int Error;
        TPulseStage Stage;
        TDSResult Code;
    } cases[] = {
        {PA_ERR_CONNECTIONREFUSED, TPulseStage::Connect, DSResult::DSERR_NODRIVER},
        {PA_ERR_TIMEOUT, TPulseStage::Connect, DSResult::DSERR_NODRIVER},
        {PA_ERR_NOENTITY, TPulseStage::Connect, DSResult::DSERR_NODRIVER},
        {PA_ERR_CONNECTIONTERMINATED, TPulseStage::Stream, DSResult::DSERR_NODRIVER},
        {PA_ERR_BUSY, TPulseStage::Stream, DSResult::DSERR_ALLOCATED},
        {PA_ERR_ACCESS, TPulseStage::Connect, DSResult::DSERR_ALLOCATED},
        {PA_ERR_AUTHKEY, TPulseStage::Connect, DSResult::DSERR_ALLOCATED},
        {PA_ERR_NOTSUPPORTED, TPulseStage::Stream, DSResult::DSERR_BADFORMAT},
        {PA_ERR_INVALID, TPulseStage::Stream, DSResult::DSERR_BADFORMAT},
        {PA_ERR_INVALID, TPulseStage::Connect, DSResult::E_INVALIDARG},
        {PA_ERR_PROTOCOL, TPulseStage::Stream, DSResult::E_FAIL},
        {PA_OK, TPulseStage::Stream, DSResult::OK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DSResultOfPulseError(c.Error, c.Stage), c.Code) << "PulseAudio error " << c.Error;
}

TEST(CaptureRing, LockGivesTwoRegionsAtTheEnd) {
    TCaptureRing ring(100);
    const char* base = nullptr;
    const char* unused = nullptr;
    int length = 0;
    // This first lock only fetches the buffer's base address. The same length variable is passed
    // for both lengths because neither length is checked.
    ASSERT_EQ(ring.Lock(0, 1, &base, &length, &unused, &length), DSResult::OK);
    const struct {
        int Offset, Bytes;
        TDSResult Result;
        int FirstLength, SecondLength;
    } cases[] = {
        {0, 100, DSResult::OK, 100, 0},
        {0, 40, DSResult::OK, 40, 0},
        {90, 20, DSResult::OK, 10, 10},
        {60, 40, DSResult::OK, 40, 0},
        {99, 100, DSResult::OK, 1, 99},
        {50, 150, DSResult::OK, 50, 50}, // short: Poll skips
        {100, 10, DSResult::E_INVALIDARG, 0, 0},
        {-1, 10, DSResult::E_INVALIDARG, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.Offset << ", bytes " << c.Bytes);
        const char* first = nullptr;
        const char* second = nullptr;
        int firstLength = -1;
        int secondLength = -1;
        EXPECT_EQ(ring.Lock(c.Offset, c.Bytes, &first, &firstLength, &second, &secondLength),
                  c.Result);
        EXPECT_EQ(firstLength, c.FirstLength);
        EXPECT_EQ(secondLength, c.SecondLength);
        // The first region starts at the offset only on success. The second region, when there is
        // one, always starts at the ring's base.
        EXPECT_EQ(first, c.Result == DSResult::OK ? base + c.Offset : nullptr);
        EXPECT_EQ(second, c.SecondLength > 0 ? base : nullptr);
        // Unlock is called after every Lock, including the refused ones, and must still succeed.
        EXPECT_EQ(ring.Unlock(first, firstLength, second, secondLength), DSResult::OK);
    }
}

// The ring is 8 bytes but receives 12, so the last four bytes overwrite the first four. Written
// counts every byte ever written, and ReadPosition is 12 mod 8 = 4.
TEST(CaptureRing, WritesWrapAndCountInFull) {
    TCaptureRing ring(8);
    const char data[] = "ABCDEFGHIJKL";
    ring.Write(data, 6);
    ring.Write(data + 6, 6); // wraps: "IJKL" lands at the start
    EXPECT_EQ(ring.Written(), 12u);
    EXPECT_EQ(ring.ReadPosition(), 4);
    const char* first = nullptr;
    const char* second = nullptr;
    int firstLength = 0;
    int secondLength = 0;
    // The oldest eight bytes start at offset 4: "EFGH" at the end of the ring, then "IJKL" wrapped
    // to its start.
    ASSERT_EQ(ring.Lock(4, 8, &first, &firstLength, &second, &secondLength), DSResult::OK);
    EXPECT_EQ(QByteArray(first, firstLength) + QByteArray(second, secondLength),
              QByteArray("EFGHIJKL"));
    EXPECT_EQ(ring.Unlock(first, firstLength, second, secondLength), DSResult::OK);
    // Fill writes like Write does, landing at position 4 and adding 3 to Written, for 15 in all.
    ring.Fill(0x80, 3);
    EXPECT_EQ(ring.Written(), 15u);
    ASSERT_EQ(ring.Lock(4, 3, &first, &firstLength, &second, &secondLength), DSResult::OK);
    EXPECT_EQ(QByteArray(first, firstLength), QByteArray(3, '\x80'));
}

// The sizes follow from the defaults: 44100 Hz × 2 channels × 2 bytes gives 176400 bytes for a
// 1000 ms ring, and ten chunks of 17640 bytes. An index outside the two listed devices gives an
// empty name rather than an error.
TEST_F(DSCaptureSynthetic, DefaultsOfANewDevice) {
    EXPECT_FALSE(Capture->Active());
    EXPECT_EQ(Capture->DeviceIndex(), 0);
    EXPECT_EQ(Capture->BufferMSec(), 1000);
    EXPECT_EQ(Capture->BuffersCount(), 10);
    EXPECT_EQ(Capture->SamplesPerSec(), 44100);
    EXPECT_EQ(Capture->Channels(), 2);
    EXPECT_EQ(Capture->BitsPerSample(), 16);
    EXPECT_EQ(Capture->MainBufferSize(), 176400);
    EXPECT_EQ(Capture->BufferSize(), 17640);
    EXPECT_EQ(Capture->Timer().Interval(), 50);
    EXPECT_FALSE(Capture->Timer().Enabled());
    EXPECT_TRUE(Capture->Timer().Synchronized());
    EXPECT_TRUE(Capture->LastError().isEmpty());

    EXPECT_EQ(Capture->DeviceCount(), 2);
    const struct {
        int Index;
        const char* Name;
    } names[] = {{-1, ""}, {0, "Synthetic input"}, {1, "Synthetic line in"}, {2, ""}};
    for (const auto& n : names)
        EXPECT_EQ(Capture->GetDeviceName(n.Index), QString::fromLatin1(n.Name)) << n.Index;
}

// In every case the interval is half a chunk's length in milliseconds, truncated. For example, 333
// ms / 4 chunks is 83 ms per chunk, giving 41. Likewise 1000 ms / 3 is 333 ms per chunk, giving
// 166.
TEST_F(DSCaptureSynthetic, UpdateFormatDerivesSizesAndInterval) {
    const struct {
        TFormatCase Format;
        int BlockAlign, AvgBytesPerSec, MainBufferSize, BufferSize, Interval;
    } cases[] = {
        {{44100, 2, 16, 1000, 10}, 4, 176400, 176400, 17640, 50},
        {{44100, 2, 16, 3000, 30}, 4, 176400, 529200, 17640, 50},
        {{22050, 1, 8, 1000, 10}, 1, 22050, 22050, 2205, 50},
        {{16000, 1, 8, 5000, 50}, 1, 16000, 80000, 1600, 50},
        {{96000, 2, 16, 2000, 20}, 4, 384000, 768000, 38400, 50},
        {{48000, 2, 8, 1000, 10}, 2, 96000, 96000, 9600, 50},
        // Truncating division: the ring need not be a whole number of chunks.
        {{16000, 1, 8, 1000, 3}, 1, 16000, 16000, 5333, 166},
        {{44100, 1, 16, 333, 4}, 2, 88200, 29370, 7342, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Format.Rate << " Hz " << c.Format.Bits << " bit " << c.Format.Channels
                     << " ch " << c.Format.BufferMSec << " ms / " << c.Format.BuffersCount);
        Configure(c.Format);
        Capture->UpdateFormat();
        const TCaptureFormat& format = Capture->Format();
        EXPECT_EQ(format.FormatTag, 1);
        EXPECT_EQ(format.Channels, c.Format.Channels);
        EXPECT_EQ(format.SamplesPerSec, c.Format.Rate);
        EXPECT_EQ(format.BitsPerSample, c.Format.Bits);
        EXPECT_EQ(format.BlockAlign, c.BlockAlign);
        EXPECT_EQ(format.AvgBytesPerSec, c.AvgBytesPerSec);
        EXPECT_EQ(Capture->MainBufferSize(), c.MainBufferSize);
        EXPECT_EQ(Capture->BufferSize(), c.BufferSize);
        EXPECT_EQ(Capture->Timer().Interval(), c.Interval);
    }
}

// Each format is opened, run for three laps, and closed, so the next iteration opens afresh.
// Chunks is cleared each time so that chunk i is compared with stream byte i × chunk.
TEST_F(DSCaptureSynthetic, ChunksArriveInOrderWithExactBytesAcrossTheRingsEnd) {
    const TFormatCase formats[] = {
        {16000, 1, 8, 1000, 10}, // ring of exactly 10 chunks
        {16000, 1, 8, 1000, 3},  // 16000-byte ring, 5333-byte chunks: every lap shifts
        {44100, 2, 16, 1000, 10},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(testing::Message() << f.Rate << "/" << f.Bits << "/" << f.Channels << " "
                                        << f.BufferMSec << "/" << f.BuffersCount);
        Configure(f);
        Chunks.clear();
        ASSERT_TRUE(Capture->Open()) << Capture->LastError().toStdString();
        EXPECT_TRUE(Capture->LastError().isEmpty());
        EXPECT_EQ(Capture->ReadOffset(), 0);
        EXPECT_EQ(Capture->NextOffset(), Capture->BufferSize());
        const int chunk = Capture->BufferSize();
        const int ring = Capture->MainBufferSize();
        // Three laps round the ring, sound arriving in uneven pieces.
        const int count = 3 * ring / chunk + 1;
        int expectedOffset = 0;
        for (int i = 0; i < count; ++i) {
            Backend->ProduceBytes(chunk / 3);
            Capture->Poll(); // less than a chunk waiting: nothing
            ASSERT_EQ(Chunks.size(), i);
            Backend->ProduceBytes(chunk - chunk / 3);
            Capture->Poll();
            ASSERT_EQ(Chunks.size(), i + 1);
            ASSERT_EQ(Chunks.last(), CountingChunk(qint64(i) * chunk, chunk)) << "chunk " << i;
            // NextOffset always stays one chunk ahead of ReadOffset, modulo the ring.
            expectedOffset = (expectedOffset + chunk) % ring;
            ASSERT_EQ(Capture->ReadOffset(), expectedOffset);
            ASSERT_EQ(Capture->NextOffset(), (expectedOffset + chunk) % ring);
        }
        Capture->Close();
    }
}

// 450 ms at 16000 bytes/s is 7200 bytes, which is four whole 1600-byte chunks plus 800 bytes. Each
// Poll delivers at most one chunk, so ticks 5 and 6 find only half a chunk and deliver nothing.
TEST_F(DSCaptureSynthetic, OneChunkPerTickWorksOffABacklog) {
    Configure({16000, 1, 8, 1000, 10});
    ASSERT_TRUE(Capture->Open());
    Backend->Produce(450); // four and a half chunks
    for (int tick = 1; tick <= 6; ++tick) {
        Capture->Poll();
        EXPECT_EQ(Chunks.size(), std::min(tick, 4)) << "tick " << tick;
    }
    // Another 800 bytes complete the fifth chunk: 7200 + 800 = 8000 = 5 × 1600. That chunk
    // continues the stream at byte 6400.
    Backend->Produce(50);
    Capture->Poll();
    ASSERT_EQ(Chunks.size(), 5);
    EXPECT_EQ(Chunks[4], CountingChunk(4 * 1600, 1600));
}

// At 22050 Hz, mono, 8 bits, a chunk is 2205 bytes, so 200 ms (4410 bytes) makes exactly two
// chunks. The pointer handler runs before the stream handler for each chunk.
TEST_F(DSCaptureSynthetic, BothHandlersSeeTheSameChunkAndTheStreamIsClearedAfter) {
    Configure({22050, 1, 8, 1000, 10});
    QBuffer* seen = nullptr;
    QList<QByteArray> raw;
    QStringList order;
    Capture->SetOnBufferFilled([&](const char* buffer, int size) {
        order << QStringLiteral("pointer");
        raw << QByteArray(buffer, size);
    });
    Capture->SetOnBufferFilled2([&](QBuffer& stream) {
        order << QStringLiteral("stream");
        seen = &stream;
        EXPECT_EQ(stream.pos(), 0);
        EXPECT_EQ(stream.size(), 2205);
        stream.seek(100); // the handler may move around; the next delivery starts at 0 again
        Chunks << stream.data();
    });
    ASSERT_TRUE(Capture->Open());
    Backend->Produce(200);
    Capture->Poll();
    ASSERT_NE(seen, nullptr);
    // After a delivery the stream is emptied, not just rewound. The pointer kept from the handler
    // therefore sees size 0.
    EXPECT_EQ(seen->size(), 0);
    Capture->Poll();
    EXPECT_EQ(order, (QStringList{"pointer", "stream", "pointer", "stream"}));
    ASSERT_EQ(Chunks.size(), 2);
    // data() ignores the seek, so both handlers recorded identical bytes.
    EXPECT_EQ(raw, Chunks);
    EXPECT_EQ(Chunks[1], CountingChunk(2205, 2205));
}

// This handler replaces the one from SetUp. The first call throws, the exception leaves Poll, and
// the read offset stays at 0. The next Poll therefore delivers chunk 0 again, and the Poll after
// it delivers chunk 1.
TEST_F(DSCaptureSynthetic, FailingHandlerGetsTheSameChunkAgain) {
    Configure({16000, 1, 8, 1000, 10});
    int calls = 0;
    Capture->SetOnBufferFilled2([&](QBuffer& stream) {
        if (++calls == 1)
            throw std::runtime_error("disk full");
        Chunks << stream.readAll();
    });
    ASSERT_TRUE(Capture->Open());
    Backend->Produce(200);
    EXPECT_THROW(Capture->Poll(), std::runtime_error);
    EXPECT_EQ(Capture->ReadOffset(), 0);
    Capture->Poll();
    Capture->Poll();
    ASSERT_EQ(Chunks.size(), 2);
    EXPECT_EQ(Chunks[0], CountingChunk(0, 1600));
    EXPECT_EQ(Chunks[1], CountingChunk(1600, 1600));
}

TEST_F(DSCaptureSynthetic, OverrunIsReportedWithTheSoundLostAndDeliveryGoesOn) {
    Configure({16000, 1, 8, 1000, 10}); // 16000-byte ring, 1600-byte chunks
    QList<QPair<qint64, qint64>> overruns;
    Capture->SetOnOverrun([&](qint64 bytes, qint64 ms) { overruns << qMakePair(bytes, ms); });
    ASSERT_TRUE(Capture->Open());

    // A ring exactly full has lost nothing yet.
    Backend->Produce(1000);
    Capture->Poll();
    EXPECT_TRUE(overruns.isEmpty());
    ASSERT_EQ(Chunks.size(), 1);
    EXPECT_EQ(Chunks[0], CountingChunk(0, 1600));

    // The main thread stalls for 1.5 s: the writer laps the reader.
    Backend->Produce(1500);
    // This single Poll does three things: it reports the overrun, it delivers the silence in place
    // of the skipped bytes, and it delivers the next whole chunk.
    Capture->Poll();
    // 40000 bytes written, 1600 delivered: of the 38400 waiting the ring still holds at most
    // 16000. Whole chunks are skipped until one chunk of room is left: 15 chunks, 1.5 s.
    const qint64 resumeAt = 1600 + 24000;
    ASSERT_EQ(overruns.size(), 1);
    // The 24000 skipped bytes at 16000 bytes/s make the 1500 ms reported.
    EXPECT_EQ(overruns[0], qMakePair(qint64(24000), qint64(1500)));
    // The skipped sound is replaced by as much silence (unsigned 8-bit: 128), so what follows
    // keeps its place in time.
    ASSERT_EQ(Chunks.size(), 3);
    EXPECT_EQ(Chunks[1], QByteArray(24000, '\x80'));
    EXPECT_EQ(Chunks[2], CountingChunk(resumeAt, 1600));
    // After the chunk at 25600, reading continues at (25600 + 1600) % 16000 = 11200.
    EXPECT_EQ(Capture->ReadOffset(), (resumeAt + 1600) % 16000);

    // Afterwards the backlog is worked off without further reports, bytes still in order.
    for (int i = 0; i < 10; ++i) {
        // After the overrun, 12800 bytes (8 chunks) were still waiting. Each tick adds 800 bytes
        // and takes 1600, so all ten Polls deliver a chunk.
        Backend->Produce(50);
        Capture->Poll();
    }
    EXPECT_EQ(overruns.size(), 1);
    for (int i = 3; i < Chunks.size(); ++i)
        ASSERT_EQ(Chunks[i], CountingChunk(resumeAt + qint64(i - 2) * 1600, 1600)) << i;
}

TEST_F(DSCaptureSynthetic, OpenFailuresLeaveTheirTextInLastError) {
    const QString noDriver =
        QStringLiteral("The sound server (PulseAudio) or the device is not available");
    const QString badFormat =
        QStringLiteral("The sound server (PulseAudio) does not take this sound format "
                       "(Synthetic: format not offered)");
    const QString invalidArg =
        QStringLiteral("The sound capture was given a value that is not valid");
    // The cases run one after another on the same capture. A failed Open leaves nothing running,
    // so no Close is needed between them. Only the bad-format failures carry the backend's own
    // detail in parentheses.
    const struct {
        const char* Name;
        int DeviceIndex;
        TFormatCase Format;
        QString Error;
    } cases[] = {
        {"no device chosen", -1, {44100, 2, 16, 1000, 10}, invalidArg},
        {"index beyond the list", 2, {44100, 2, 16, 1000, 10}, noDriver},
        {"12 bit", 0, {44100, 2, 12, 1000, 10}, badFormat},
        {"3 channels", 1, {44100, 3, 16, 1000, 10}, badFormat},
        {"8000 Hz", 0, {8000, 1, 8, 1000, 10}, badFormat},
        {"192000 Hz", 0, {192000, 2, 16, 1000, 10}, badFormat},
        {"empty ring", 0, {44100, 2, 16, 0, 10}, invalidArg},
        {"chunks of nothing", 0, {16000, 1, 8, 1, 100}, invalidArg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Capture->SetDeviceIndex(c.DeviceIndex);
        Configure(c.Format);
        EXPECT_FALSE(Capture->Open());
        EXPECT_FALSE(Capture->Active());
        EXPECT_FALSE(Capture->Timer().Enabled());
        EXPECT_EQ(Capture->LastError(), c.Error);
        EXPECT_FALSE(Backend->Running());
    }
    // A good configuration opens and clears the text.
    Capture->SetDeviceIndex(1);
    Configure({48000, 2, 16, 1000, 10});
    ASSERT_TRUE(Capture->Open());
    EXPECT_TRUE(Capture->LastError().isEmpty());
    EXPECT_EQ(Backend->OpenedDevice(), QStringLiteral("synthetic.line"));
    // 48000 Hz × 2 channels × 2 bytes gives 192000 bytes/s.
    EXPECT_EQ(Backend->StreamFormat().AvgBytesPerSec, 192000);
}

TEST_F(DSCaptureSynthetic, BackendFailuresCarryTheServicesOwnText) {
    const QString busy = QStringLiteral("PulseAudio: Device or resource busy");
    const struct {
        TStep Step;
        bool Opens;
    } cases[] = {{TStep::OpenDevice, false}, {TStep::OpenStream, false}, {TStep::Start, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Step));
        // Each FailNext makes only the next call of that step fail. A failure while opening the
        // device or the stream makes Open return false, but a failure of Start does not.
        Backend->FailNext(c.Step, DSResult::DSERR_ALLOCATED, busy);
        // A failed start is recorded but the device still opens, as a running timer.
        EXPECT_EQ(Capture->Open(), c.Opens);
        EXPECT_EQ(Capture->Active(), c.Opens);
        EXPECT_EQ(Capture->LastError(),
                  DSResultMessage(DSResult::DSERR_ALLOCATED) + QStringLiteral(" (") + busy + ")");
        // Closing each round means every case's Open starts from a closed device.
        Capture->Close();
    }
}

TEST(DSCapture, NoServiceMeansNoDevicesAndSaysWhy) {
    auto backend = std::make_unique<TSyntheticCaptureBackend>();
    backend->FailNext(TStep::Enumerate, DSResult::DSERR_NODRIVER,
                      QStringLiteral("PulseAudio: Connection refused"));
    TDSCapture capture(std::move(backend));
    // The enumeration ran, and failed, when the capture was built, so it has no devices. Open then
    // reports the enumeration's error, not the default index 0.
    EXPECT_EQ(capture.DeviceCount(), 0);
    EXPECT_EQ(capture.GetDeviceName(0), QString());
    EXPECT_FALSE(capture.Open());
    EXPECT_EQ(capture.LastError(),
              QStringLiteral("The sound server (PulseAudio) or the device is not available "
                             "(PulseAudio: Connection refused)"));
}

// A refused connection leaves no device to choose: that is what the operator reads, not a
// complaint about a value, whatever the stored choice was.
TEST(DSCapture, ARefusedConnectionIsNamedWhateverDeviceWasChosen) {
    // Index -1 would give the invalid-argument text when devices are listed (see above). With no
    // connection, every chosen index reports the connection failure instead.
    for (const int chosen : {-1, 0, 3}) {
        SCOPED_TRACE(chosen);
        auto backend = std::make_unique<TSyntheticCaptureBackend>();
        backend->FailNext(TStep::Enumerate, DSResult::DSERR_NODRIVER,
                          QStringLiteral("PulseAudio: Connection refused"));
        TDSCapture capture(std::move(backend));
        capture.SetDeviceIndex(chosen);
        EXPECT_FALSE(capture.Open());
        EXPECT_EQ(capture.LastError(),
                  QStringLiteral("The sound server (PulseAudio) or the device is not available "
                                 "(PulseAudio: Connection refused)"));
    }
}

// The device list is listed again on request: it follows the service (no server, devices, a
// server without sources), says why it is empty, and an open capture goes on with its device.
TEST(DSCapture, RefreshFollowsTheServiceAndLeavesAnOpenCaptureAlone) {
    auto owned = std::make_unique<TSyntheticCaptureBackend>();
    TSyntheticCaptureBackend* backend = owned.get();
    const QString refused = QStringLiteral("PulseAudio: Connection refused");
    // Only the first enumeration fails, so the later RefreshDevices reaches the service.
    // RefreshDevices returns whether the list changed.
    backend->FailNext(TStep::Enumerate, DSResult::DSERR_NODRIVER, refused);
    TDSCapture capture(std::move(owned));
    int notices = 0;
    capture.SetOnDevicesChanged([&notices] { ++notices; });
    EXPECT_EQ(capture.DeviceCount(), 0);
    EXPECT_EQ(capture.EnumerationError(), refused);

    EXPECT_TRUE(capture.RefreshDevices()); // the server is there now
    EXPECT_EQ(capture.Devices(), TSyntheticCaptureBackend::DefaultDevices());
    EXPECT_EQ(capture.EnumerationError(), QString());
    EXPECT_FALSE(capture.RefreshDevices()) << "the same list is no change";

    capture.SetBufferMSec(1000);
    capture.SetBuffersCount(10);
    capture.SetDeviceIndex(1);
    // Sizes come from the default format, 176400 bytes/s. A 1000 ms ring split into 10 gives
    // 17640-byte chunks, so the 100 ms produced later fills exactly one.
    ASSERT_TRUE(capture.Open());
    int chunks = 0;
    capture.SetOnBufferFilled2([&chunks](QBuffer&) { ++chunks; });
    // The handler count is checked right after this call, with no Poll or refresh in between.
    backend->SetDevices({}); // the server loses its sources
    EXPECT_EQ(notices, 1) << "the backend's announcement reaches the owner's handler";
    EXPECT_TRUE(capture.RefreshDevices());
    EXPECT_EQ(capture.DeviceCount(), 0);
    EXPECT_EQ(capture.EnumerationError(), QString()) << "reached, but no device";
    EXPECT_TRUE(capture.Active());
    backend->Produce(100);
    capture.Poll();
    EXPECT_EQ(chunks, 1);
    // The capture keeps the device it opened, even though the list it holds is now empty.
    EXPECT_EQ(backend->OpenedDevice(), TSyntheticCaptureBackend::DefaultDevices()[1].Guid);
}

TEST_F(DSCaptureSynthetic, CloseStopsDeliveryAndReopenStartsAtTheRingsStart) {
    Configure({16000, 1, 8, 1000, 10});
    ASSERT_TRUE(Capture->Open());
    EXPECT_TRUE(Capture->Active());
    EXPECT_TRUE(Capture->Timer().Enabled());
    Backend->Produce(300);
    Capture->Poll();
    ASSERT_EQ(Chunks.size(), 1);
    Capture->Close();
    EXPECT_FALSE(Capture->Active());
    EXPECT_FALSE(Capture->Timer().Enabled());
    EXPECT_FALSE(Backend->Running());
    // With no running stream, the backend produces nothing.
    EXPECT_EQ(Backend->Produce(100), 0); // no stream, nothing captured
    Capture->Poll();
    EXPECT_EQ(Chunks.size(), 1) << "undelivered sound is dropped at Close";

    // Reopening resets both offsets, and the new stream's counting pattern starts again at byte 0.
    ASSERT_TRUE(Capture->Open());
    EXPECT_EQ(Capture->ReadOffset(), 0);
    EXPECT_EQ(Capture->NextOffset(), 1600);
    Backend->Produce(100);
    Capture->Poll();
    ASSERT_EQ(Chunks.size(), 2);
    EXPECT_EQ(Chunks[1], CountingChunk(0, 1600)) << "a new stream starts afresh";
}

// This backend produces sound in real time. PumpUntil has to run the event loop so that the
// capture's timer fires and delivers chunks.
TEST(DSCapture, TimerDeliversRealTimeSoundOnTheMainThread) {
    auto backend =
        std::make_unique<TSyntheticCaptureBackend>(TSyntheticCaptureBackend::TPace::RealTime);
    // The expectations below fit a 1000 Hz tone at half of full scale.
    backend->SetSine(1000, 0.5);
    TDSCapture capture(std::move(backend));
    capture.SetSamplesPerSec(48000);
    capture.SetChannels(1);
    capture.SetBitsPerSample(16);
    QList<QByteArray> chunks;
    bool offMainThread = false;
    capture.SetOnBufferFilled2([&](QBuffer& stream) {
        // Every delivery is checked to run on the application's main thread, whichever thread the
        // backend produces on.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
        chunks << stream.readAll();
    });
    ASSERT_TRUE(capture.Open());
    ASSERT_TRUE(PumpUntil([&] { return chunks.size() >= 3; }));
    capture.Close();
    EXPECT_FALSE(offMainThread);
    for (const QByteArray& chunk : chunks) {
        // The default 1000 ms ring in 10 chunks gives 100 ms chunks. At 48000 Hz, mono, 16 bits,
        // that is 9600 bytes, or 4800 samples.
        ASSERT_EQ(chunk.size(), 9600);
        const auto* samples = reinterpret_cast<const qint16*>(chunk.constData());
        int peak = 0;
        int crossings = 0;
        for (int i = 0; i < 4800; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
            if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0))
                ++crossings;
        }
        // Half of full scale for 16-bit samples is 0.5 × 32768 = 16384.
        EXPECT_NEAR(peak, 16384, 10);
        EXPECT_NEAR(crossings, 200, 2); // 1000 Hz: 200 sign changes in 100 ms
    }
}
