#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace av {

class TWaveFileStream;

// Appends the captured chunks to the WAV file of the running record on a thread of its own, so
// that neither a busy main thread nor a slow append holds up the capture. Chunks are written in
// the order they were handed over. The file is attached and taken back on the main thread;
// chunks may be handed over from any thread.
class TWaveWriter {
public:
    // Sound queued beyond this makes the next hand-over wait for the disk; the capture ring then
    // takes the delay (about 80 s of 48 kHz 16-bit stereo).
    static constexpr qint64 QueueLimitBytes = 16 * 1024 * 1024;

    TWaveWriter();
    // Ends the thread; a file still attached is closed with what was written.
    ~TWaveWriter();
    TWaveWriter(const TWaveWriter&) = delete;
    TWaveWriter& operator=(const TWaveWriter&) = delete;

    // Makes stream the file the chunks go to, starting with any chunks kept for it; clears a
    // failure. A file still attached is finished and closed first.
    void Attach(std::unique_ptr<TWaveFileStream> stream);
    // Takes the file back once every chunk handed over before this call is in it (or was
    // refused); null when none was attached. keepFollowing keeps the chunks handed over from now
    // on for the next file (a cut in continuous recording); otherwise they are dropped. With
    // atMark and a mark in the queue the file ends at the first mark instead: the chunks after
    // it are the ones kept or dropped. Other marks are forgotten.
    std::unique_ptr<TWaveFileStream> Detach(bool keepFollowing, bool atMark = false);
    // Marks the place between the chunks handed over so far and the next: the file being
    // written ends there. Nothing after a mark is written until the file is taken back, so the
    // mark may come long before the owner gets round to the cut. False when there is no file
    // for it (as Push).
    bool Mark();
    // Forgets every mark: the chunks after them go on into the file.
    void DropMarks();
    // The capture stopped: with no file attached, the chunks kept for the next file are dropped.
    void DropKept();
    // Hands a chunk over; false when it was dropped because there is no file for it (none
    // attached and none to come) or the file refused an earlier chunk.
    bool Push(const QByteArray& chunk);
    // Returns once every chunk handed over so far is written or refused (at once when they wait
    // for a file).
    void WaitUntilWritten();
    // The file refused a chunk; nothing more is appended to it. Error gives the system's reason.
    bool Failed() const;
    QString Error() const;

private:
    void Run();

    mutable std::mutex FLock;
    std::condition_variable FWork;     // the thread waits here for a chunk it may write
    std::condition_variable FProgress; // callers wait here for chunks written and for room
    struct TEntry {
        QByteArray Chunk;
        bool Mark = false; // a place to end the file, no sound
    };
    // Removes the marks; under the lock.
    void StripMarks();
    // The number of the first chunk after the first mark (FPushed without one); under the lock.
    quint64 BeforeMark() const;

    std::deque<TEntry> FQueue;
    qint64 FQueuedBytes = 0;
    quint64 FPushed = 0; // chunks handed over so far (marks do not count)
    quint64 FDone = 0;   // chunks written, refused or dropped: the queue's front is number FDone
    quint64 FLimit = std::numeric_limits<quint64>::max(); // chunks below this go to the file
    std::unique_ptr<TWaveFileStream> FStream;
    bool FKeep = false; // with no file attached, chunks are kept for the next one
    bool FFailed = false;
    QString FError;
    bool FStop = false;
    std::thread FThread; // last: starts once everything above is made
};

} // namespace av
