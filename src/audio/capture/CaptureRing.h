#pragma once

#include "audio/capture/DSResult.h"
#include "time/DateTime.h"

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

namespace av {

// The looping capture buffer: a fixed block that one writer (the sound backend's thread) fills
// round and round, and one reader (the capture device on the main thread) reads behind it.
// Positions are counted as total bytes since the stream started, so the reader can tell how far
// the writer is ahead even after it has gone round more than once. Nothing here blocks.
class TCaptureRing {
public:
    // Raises std::bad_alloc when the block cannot be had.
    explicit TCaptureRing(int size);

    int Size() const { return FSize; }

    // Writer side. Copies count bytes in at the write position and only then publishes them.
    void Write(const void* data, std::size_t count);
    // Writer side. Fills count bytes with one value (the silence of the format) for sound the
    // server reported as lost, so the timeline stays continuous.
    void Fill(unsigned char value, std::size_t count);

    // When the sound was captured: the ring's Written count and the wall-clock moment its last
    // byte was captured (the moment of the boundary after it).
    struct TStamp {
        quint64 Written = 0;
        TDateTime Captured = 0;
    };
    // Writer side, after a Write or Fill: the newest byte was captured at `captured`.
    void Stamp(TDateTime captured);
    // Writer side: the boundary after `written` bytes of the stream (which may not have reached
    // the ring yet) was captured at `captured`.
    void Stamp(quint64 written, TDateTime captured);
    // The newest stamp; none until the writer gave one.
    std::optional<TStamp> LastStamp() const;

    // Bytes written since the stream started; everything below this count is complete.
    quint64 Written() const { return FWritten.load(std::memory_order_acquire); }
    // Where in the ring the next byte goes: the position up to which captured data is complete.
    int ReadPosition() const { return static_cast<int>(Written() % static_cast<quint64>(FSize)); }

    // Gives bytes at offset as up to two regions: the second (length 0 when unused) continues at
    // the ring's start where the first reaches its end. A request longer than the ring yields
    // fewer bytes than asked; an offset outside the ring fails with E_INVALIDARG.
    TDSResult Lock(int offset, int bytes, const char** first, int* firstLength, const char** second,
                   int* secondLength) const;
    // The counterpart of Lock; the reader calls it with Lock's values when done with them.
    // Nothing is held, so it only checks that the regions are the ring's.
    TDSResult Unlock(const char* first, int firstLength, const char* second,
                     int secondLength) const;

private:
    template <typename TCopy> void Put(std::size_t count, TCopy copy);

    const int FSize;
    std::unique_ptr<char[]> FData;
    std::atomic<quint64> FWritten{0};
    // Held for a copy of two numbers only, so the writer never waits on the reader's work.
    mutable std::mutex FStampLock;
    std::optional<TStamp> FStamp;
};

} // namespace av
