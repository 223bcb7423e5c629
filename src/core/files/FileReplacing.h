#pragma once

#include "files/TextFiles.h" // EInOutError

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace av {

// Replaces a file so that it holds either all of its old content or all of the new, also when
// the disk fills up or the power fails: the bytes go to a temporary file beside the target,
// every write is checked, the file is flushed to the disk (fsync) and only then renamed over
// the target. The target's folder is created when missing; an existing target keeps its
// permissions. Any failure removes the temporary file, leaves the target as it was and raises
// EInOutError with the text "FileWriteError", which names the target and the system's reason
// ("No space left on device").
class TReplacingFile {
public:
    explicit TReplacingFile(const QString& path);
    // An uncommitted temporary file is removed; the target stays untouched.
    ~TReplacingFile();

    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    void Write(const char* data, qint64 size);
    void Write(const QByteArray& data) { Write(data.constData(), data.size()); }
    // Flushes to the disk and puts the file in the target's place.
    void Commit();

    const QString& FileName() const { return FPath; }

private:
    [[noreturn]] void Fail(int error);
    void Discard();

    QString FPath;        // as the caller named it, for the error text
    QByteArray FTarget;   // the file that is replaced (a link's target)
    QByteArray FTempName; // beside the target
    int FHandle = -1;
};

// The whole file in one call; see TReplacingFile. Description files, settings, schedule lists.
void WriteFileReplacing(const QString& path, const QByteArray& data);
// The lines in UTF-8, each ended by CR LF, as the program's text files are written.
void WriteLinesReplacing(const QString& path, const QStringList& lines);
QByteArray TextFileBytes(const QStringList& lines);

// The name a file is made under until it is complete: "name.part.ext" (the extension stays last,
// since encoders choose their output format by it). Renamed to its own name only when whole.
QString UnfinishedPath(const QString& path);
// A file that is not complete and must never be listed as a record: an unfinished output
// (UnfinishedPath) or a temporary file of TReplacingFile ("name.XXXX.tmp") that a kill or a
// power cut left behind.
bool IsUnfinishedFileName(const QString& name);

// Tests only: while such an object lives, writes of TReplacingFile to a path the filter accepts
// (every path without a filter) fail with the error number, as on a full disk.
class TWriteFailureInjection {
public:
    explicit TWriteFailureInjection(int error, std::function<bool(const QString&)> accepts = {});
    ~TWriteFailureInjection();

    TWriteFailureInjection(const TWriteFailureInjection&) = delete;
    TWriteFailureInjection& operator=(const TWriteFailureInjection&) = delete;
};

} // namespace av
