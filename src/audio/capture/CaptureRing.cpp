/*
 * Implements the capture ring. Positions are a 64-bit byte count published by an atomic release
 * store, a mutex guards the latest timestamp, and Lock and Unlock split a read into at most two
 * regions.
 */
#include "audio/capture/CaptureRing.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace av {

TCaptureRing::TCaptureRing(int size) : FSize(size) {
    // A size of zero or less fails with bad_alloc, the same as an impossible allocation, so a
    // caller catches only one exception.
    if (size <= 0)
        throw std::bad_alloc();
    FData = std::make_unique<char[]>(static_cast<std::size_t>(size));
}

// A relaxed load is enough because only the writer changes FWritten; the release store comes after
// every copy, so a reader's acquire in Written sees the bytes. Example: size 8, 6 written, count 5
// copies 2 bytes at 6, then 3 at 0.
template <typename TCopy> void TCaptureRing::Put(std::size_t count, TCopy copy) {
    const quint64 start = FWritten.load(std::memory_order_relaxed);
    const auto size = static_cast<std::size_t>(FSize);
    std::size_t pos = static_cast<std::size_t>(start % size);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t piece = std::min(count - done, size - pos);
        copy(FData.get() + pos, done, piece);
        done += piece;
        pos = 0;
    }
    FWritten.store(start + count, std::memory_order_release);
}

void TCaptureRing::Write(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const char*>(data);
    Put(count,
        [bytes](char* to, std::size_t from, std::size_t n) { std::memcpy(to, bytes + from, n); });
}

void TCaptureRing::Fill(unsigned char value, std::size_t count) {
    Put(count, [value](char* to, std::size_t, std::size_t n) { std::memset(to, value, n); });
}

void TCaptureRing::Stamp(TDateTime captured) {
    Stamp(Written(), captured);
}

void TCaptureRing::Stamp(quint64 written, TDateTime captured) {
    std::lock_guard lock(FStampLock);
    FStamp = TStamp{written, captured};
}

std::optional<TCaptureRing::TStamp> TCaptureRing::LastStamp() const {
    std::lock_guard lock(FStampLock);
    return FStamp;
}

TDSResult TCaptureRing::Lock(int offset, int bytes, const char** first, int* firstLength,
                             const char** second, int* secondLength) const {
    *first = nullptr;
    *second = nullptr;
    *firstLength = 0;
    *secondLength = 0;
    if (offset < 0 || offset >= FSize || bytes < 0)
        return DSResult::E_INVALIDARG;
    *first = FData.get() + offset;
    *firstLength = std::min(bytes, FSize - offset);
    *secondLength = std::min(bytes - *firstLength, offset);
    if (*secondLength > 0)
        *second = FData.get();
    return DSResult::OK;
}

TDSResult TCaptureRing::Unlock(const char* first, int firstLength, const char* second,
                               int secondLength) const {
    const char* begin = FData.get();
    const auto inRing = [begin, this](const char* p, int length) {
        // A region passes when it is empty, or when it starts inside the block and its length fits
        // before the block's end.
        return length == 0 || (p >= begin && length <= FSize - (p - begin));
    };
    return inRing(first, firstLength) && inRing(second, secondLength) ? DSResult::OK
                                                                      : DSResult::E_INVALIDARG;
}

} // namespace av
