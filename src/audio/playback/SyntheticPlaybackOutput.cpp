/*
 * Provides a playback service with no sound server for tests. Output streams record what is
 * written into state shared with the backend. Playing advances with the installed clock's steady
 * time at the format's rate, and is worked out lazily each time a stream is looked at. SetDown and
 * SetUp simulate a failed service: while it is down, opening, writing and connecting raise the
 * stored error. Tests read back the streams, the count of open streams and the connects made, all
 * under one mutex.
 */
#include "audio/playback/SyntheticPlaybackOutput.h"

#include "audio/playback/OutputDeviceList.h"
#include "time/Clock.h"

#include <algorithm>

namespace av {

// The backend and every output it makes hold this state. Streams are only ever appended, never
// removed, so an output's index stays valid; a closed stream stays in the list with Open false so
// tests can still inspect it.
struct TSyntheticPlaybackBackend::TShared {
    mutable std::mutex Lock; // guards everything below
    QList<TStream> Streams;
    bool Connected = false;
    // Counts each successful Connect and never goes down.
    int Connections = 0;
    // Any value other than OK makes Open, the streams' checks and Connect raise with this code and
    // DownText.
    TDSResult DownCode = DSResult::OK; // OK while the service is up
    QString DownText;

    // Per stream: steady time of its last look, and frames × 1000 owed but not yet played.
    struct TPace {
        qint64 LastMs = 0;
        qint64 FrameThousandths = 0;
    };
    // Paces shares its indexes with Streams: Open appends one entry to each.
    QList<TPace> Paces; // beside Streams

    [[noreturn]] void RaiseDown() const { throw EDirectXError(DownCode, DownText); }

    // Plays what the time since the stream's last look allows; a stream that ran dry loses
    // that time. Whole frames only: the rest of a frame is kept for the next look.
    void Advance(int index) {
        TStream& stream = Streams[index];
        TPace& pace = Paces[index];
        // No time accrues here, and LastMs is not moved, so the time spent down counts at the
        // first look after SetUp.
        if (!stream.Started || !stream.Open || DownCode != DSResult::OK)
            return;
        const qint64 now = Clock().SteadyMs();
        // The max stops a clock that was set back from taking back time already played.
        pace.FrameThousandths +=
            std::max<qint64>(0, now - pace.LastMs) * stream.Format.SamplesPerSec;
        pace.LastMs = now;
        // For example, 25 ms at 44100 Hz adds 1102500 thousandths, which is 1102 frames with 500
        // thousandths left over; at a BlockAlign of 4 that is 4408 bytes.
        const qint64 frames = pace.FrameThousandths / 1000;
        pace.FrameThousandths %= 1000;
        const qint64 queued = stream.Written.size() - stream.Played;
        const qint64 bytes = frames * stream.Format.BlockAlign;
        stream.Played += std::min(bytes, queued);
        // With only 1000 bytes queued, Played takes those 1000 bytes and the leftover fraction is
        // dropped too.
        if (bytes >= queued)
            pace.FrameThousandths = 0;
    }

    void AdvanceAll() {
        for (int i = 0; i < Streams.size(); ++i)
            Advance(i);
    }
};

namespace {

using TShared = TSyntheticPlaybackBackend::TShared;

// A stream of the synthetic sink: it plays at the format's rate while the installed clock's
// steady time advances.
class TSyntheticPlaybackOutput final : public TPlaybackOutput {
public:
    explicit TSyntheticPlaybackOutput(std::shared_ptr<TShared> shared)
        : FShared(std::move(shared)) {}

    // Advances first so that Played records everything heard up to the close; the entry is then
    // marked closed but kept.
    ~TSyntheticPlaybackOutput() override {
        if (FIndex < 0)
            return;
        const std::lock_guard lock(FShared->Lock);
        Advance();
        FShared->Streams[FIndex].Open = false;
    }

    // Each Open appends a new entry and points FIndex at it. The sink name is only recorded here;
    // Connect is where it is checked.
    void Open(const QByteArray& sinkName, const TWaveFormatRecord& format, qint64 bufferBytes,
              int volume) override {
        const std::lock_guard lock(FShared->Lock);
        if (FShared->DownCode != DSResult::OK)
            FShared->RaiseDown();
        if (format.BlockAlign == 0 || format.SamplesPerSec == 0)
            throw EDirectXError(DSResult::DSERR_BADFORMAT, QStringLiteral("Synthetic: bad format"));
        TSyntheticPlaybackBackend::TStream stream;
        stream.Sink = sinkName;
        stream.Format = format;
        stream.BufferBytes = bufferBytes;
        stream.Volume = volume;
        FShared->Streams.append(stream);
        FShared->Paces.append(TShared::TPace{});
        FIndex = static_cast<int>(FShared->Streams.size()) - 1;
    }

    // Setting LastMs here means time that passed before the start is never counted as played.
    void Start() override {
        const std::lock_guard lock(FShared->Lock);
        Check();
        Stream().Started = true;
        FShared->Paces[FIndex].LastMs = Clock().SteadyMs();
    }

    // Room is BufferBytes less the unplayed bytes: with a buffer of 8000, 10000 written and 4000
    // played, Writable gives 2000.
    qint64 Writable() override {
        const std::lock_guard lock(FShared->Lock);
        Check();
        Advance();
        const TSyntheticPlaybackBackend::TStream& stream = Stream();
        // Write does not cap what it takes, so the queue can exceed the buffer; the max then gives
        // 0.
        return std::max<qint64>(0, stream.BufferBytes - (stream.Written.size() - stream.Played));
    }

    void Write(const char* data, qint64 size) override {
        if (size <= 0)
            return;
        const std::lock_guard lock(FShared->Lock);
        Check();
        // Advancing before appending keeps the time that passed before these bytes arrived from
        // playing them.
        Advance();
        Stream().Written.append(data, size);
    }

    // Unlike the other calls it skips Check, so while the service is down it still returns the
    // last Played value.
    qint64 PlayedBytes() const override {
        const std::lock_guard lock(FShared->Lock);
        if (FIndex < 0)
            return 0;
        Advance();
        return FShared->Streams[FIndex].Played;
    }

    qint64 WrittenBytes() const override {
        const std::lock_guard lock(FShared->Lock);
        return FIndex < 0 ? 0 : FShared->Streams[FIndex].Written.size();
    }

    // The volume is only recorded, for tests to read.
    void SetVolume(int volume) override {
        const std::lock_guard lock(FShared->Lock);
        if (FIndex >= 0)
            Stream().Volume = volume;
    }

private:
    TSyntheticPlaybackBackend::TStream& Stream() const { return FShared->Streams[FIndex]; }

    // An unopened output is reported before a down service.
    void Check() const {
        if (FIndex < 0)
            throw EDirectXError(DSResult::E_FAIL, QStringLiteral("Synthetic: no stream"));
        if (FShared->DownCode != DSResult::OK)
            FShared->RaiseDown();
    }

    void Advance() const { FShared->Advance(FIndex); }

    std::shared_ptr<TShared> FShared;
    int FIndex = -1;                      // in FShared->Streams; -1 until opened
    mutable qint64 FLastMs = 0;           // steady time of the last look
    mutable qint64 FFrameThousandths = 0; // frames × 1000 owed but not yet played
};

} // namespace

// The devices become the listed sinks, and they are the only sink names Connect accepts.
TSyntheticPlaybackBackend::TSyntheticPlaybackBackend(QList<TDSDevice> devices)
    : FDevices(std::move(devices)), FShared(std::make_shared<TShared>()) {}

TSyntheticPlaybackBackend::~TSyntheticPlaybackBackend() = default;

// Gives two sinks so that tests can choose a device other than the first one.
QList<TDSDevice> TSyntheticPlaybackBackend::DefaultDevices() {
    return {{QStringLiteral("Synthetic_Output"), QStringLiteral("synthetic_out")},
            {QStringLiteral("Second_Output"), QStringLiteral("second_out")}};
}

// Going down also drops the connection. Streams stay marked open, but every check on them now
// raises.
void TSyntheticPlaybackBackend::SetDown(TDSResult code, const QString& text) {
    const std::lock_guard lock(FShared->Lock);
    FShared->DownCode = code;
    FShared->DownText = text;
    FShared->Connected = false;
}

// Coming back up does not reconnect: Connected stays false until the next successful Connect.
void TSyntheticPlaybackBackend::SetUp() {
    const std::lock_guard lock(FShared->Lock);
    FShared->DownCode = DSResult::OK;
    FShared->DownText.clear();
}

// Every stream is advanced first so that the copy returned holds current Played counts.
QList<TSyntheticPlaybackBackend::TStream> TSyntheticPlaybackBackend::Streams() const {
    const std::lock_guard lock(FShared->Lock);
    FShared->AdvanceAll();
    return FShared->Streams;
}

int TSyntheticPlaybackBackend::OpenStreams() const {
    const std::lock_guard lock(FShared->Lock);
    return static_cast<int>(std::count_if(FShared->Streams.begin(), FShared->Streams.end(),
                                          [](const TStream& stream) { return stream.Open; }));
}

int TSyntheticPlaybackBackend::Connections() const {
    const std::lock_guard lock(FShared->Lock);
    return FShared->Connections;
}

// While the service is down the list is empty and carries DownText, as it would for an unreachable
// server.
void TSyntheticPlaybackBackend::Enumerate(TOutputDeviceList& list) {
    const std::lock_guard lock(FShared->Lock);
    if (FShared->DownCode != DSResult::OK)
        list.Assign({}, FShared->DownText);
    else
        list.Assign(FDevices);
}

bool TSyntheticPlaybackBackend::Connected() const {
    const std::lock_guard lock(FShared->Lock);
    return FShared->Connected;
}

void TSyntheticPlaybackBackend::Connect(const QByteArray& sinkName) {
    const std::lock_guard lock(FShared->Lock);
    // Cleared before the checks, so any failed connect leaves the backend disconnected.
    FShared->Connected = false;
    if (FShared->DownCode != DSResult::OK)
        FShared->RaiseDown();
    // An empty name means the default sink and is always accepted. Any other name must match a
    // device's Guid as UTF-8.
    const bool known = sinkName.isEmpty() ||
                       std::any_of(FDevices.begin(), FDevices.end(),
                                   [&](const TDSDevice& d) { return d.Guid.toUtf8() == sinkName; });
    if (!known)
        throw EDirectXError(DSResult::DSERR_NODRIVER,
                            QStringLiteral("Synthetic: No such entity (sink ") +
                                QString::fromUtf8(sinkName) + QStringLiteral(")"));
    FShared->Connected = true;
    ++FShared->Connections;
}

void TSyntheticPlaybackBackend::Disconnect() {
    const std::lock_guard lock(FShared->Lock);
    FShared->Connected = false;
}

// Neither here nor in the output's Open is Connected checked; the output only shares the backend's
// state.
std::unique_ptr<TPlaybackOutput> TSyntheticPlaybackBackend::MakeOutput() {
    return std::make_unique<TSyntheticPlaybackOutput>(FShared);
}

} // namespace av
