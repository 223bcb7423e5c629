#include "audio/recording/WaveWriter.h"

#include "audio/wave/WaveFileStream.h"

#include <algorithm>
#include <exception>

namespace av {

TWaveWriter::TWaveWriter() : FThread([this] { Run(); }) {}

TWaveWriter::~TWaveWriter() {
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWork.notify_all();
    FProgress.notify_all();
    FThread.join();
}

void TWaveWriter::Run() {
    std::unique_lock lock(FLock);
    for (;;) {
        // A mark at the front holds the rest back until the file is taken.
        FWork.wait(lock, [this] {
            return FStop || (!FQueue.empty() && !FQueue.front().Mark && FStream != nullptr &&
                             FDone < FLimit);
        });
        if (FStop)
            return;
        const QByteArray chunk = std::move(FQueue.front().Chunk);
        FQueue.pop_front();
        FQueuedBytes -= chunk.size();
        // Detach takes the stream only once FDone has passed this chunk, so it stays ours
        // while the lock is let go for the write.
        TWaveFileStream* const stream = FStream.get();
        const bool refused = FFailed;
        QString error;
        lock.unlock();
        bool written = refused;
        if (!refused) {
            try {
                stream->WriteBuffer(chunk.constData(), chunk.size());
                written = true;
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        lock.lock();
        if (!written) {
            // Nothing more is appended, so the file ends on the last whole frame written.
            FFailed = true;
            FError = error;
        }
        ++FDone;
        FProgress.notify_all();
    }
}

void TWaveWriter::Attach(std::unique_ptr<TWaveFileStream> stream) {
    std::unique_ptr<TWaveFileStream> previous; // closed after the lock is let go
    {
        std::unique_lock lock(FLock);
        StripMarks();
        if (FStream) {
            // Not expected; the file being written is finished first rather than pulled away.
            const quint64 target = FPushed;
            FLimit = target;
            FProgress.wait(lock, [this, target] { return FDone >= target; });
            previous = std::move(FStream);
        }
        FStream = std::move(stream);
        FFailed = false;
        FError.clear();
        FKeep = false;
        FLimit = std::numeric_limits<quint64>::max();
    }
    FWork.notify_all();
}

void TWaveWriter::StripMarks() {
    std::erase_if(FQueue, [](const TEntry& e) { return e.Mark; });
}

std::unique_ptr<TWaveFileStream> TWaveWriter::Detach(bool keepFollowing, bool atMark) {
    std::unique_lock lock(FLock);
    // At a mark only the chunks before it go into this file; the limit holds the writer there
    // once the marks are gone.
    const quint64 target = atMark && FStream ? BeforeMark() : FPushed;
    StripMarks();
    FWork.notify_all(); // a writer held at a mark goes on
    if (FStream) {
        FLimit = target;
        FProgress.wait(lock, [this, target] { return FDone >= target; });
    }
    std::unique_ptr<TWaveFileStream> stream = std::move(FStream);
    FLimit = std::numeric_limits<quint64>::max();
    FKeep = keepFollowing;
    if (!keepFollowing) {
        FDone += FQueue.size();
        FQueue.clear();
        FQueuedBytes = 0;
    }
    FProgress.notify_all();
    return stream;
}

bool TWaveWriter::Mark() {
    std::lock_guard lock(FLock);
    if (FStream ? FFailed : !FKeep)
        return false;
    FQueue.push_back({QByteArray(), true});
    return true;
}

void TWaveWriter::DropMarks() {
    {
        std::lock_guard lock(FLock);
        StripMarks();
    }
    FWork.notify_all();
}

void TWaveWriter::DropKept() {
    std::lock_guard lock(FLock);
    if (FStream)
        return;
    StripMarks();
    FKeep = false;
    FDone += FQueue.size();
    FQueue.clear();
    FQueuedBytes = 0;
    FProgress.notify_all();
}

bool TWaveWriter::Push(const QByteArray& chunk) {
    std::unique_lock lock(FLock);
    if (FStream ? FFailed : !FKeep)
        return false;
    // Only a file being written makes room; chunks kept for the next file never wait.
    FProgress.wait(
        lock, [this] { return FQueuedBytes < QueueLimitBytes || !FStream || FFailed || FStop; });
    FQueue.push_back({chunk, false});
    FQueuedBytes += chunk.size();
    ++FPushed;
    lock.unlock();
    FWork.notify_one();
    return true;
}

quint64 TWaveWriter::BeforeMark() const {
    const auto mark =
        std::find_if(FQueue.cbegin(), FQueue.cend(), [](const TEntry& e) { return e.Mark; });
    return FPushed - static_cast<quint64>(std::count_if(mark, FQueue.cend(),
                                                        [](const TEntry& e) { return !e.Mark; }));
}

void TWaveWriter::WaitUntilWritten() {
    std::unique_lock lock(FLock);
    // Chunks held back by a mark wait for the next file.
    const quint64 target = BeforeMark();
    FProgress.wait(lock, [this, target] { return FDone >= target || !FStream || FStop; });
}

bool TWaveWriter::Failed() const {
    std::lock_guard lock(FLock);
    return FFailed;
}

QString TWaveWriter::Error() const {
    std::lock_guard lock(FLock);
    return FError;
}

} // namespace av
