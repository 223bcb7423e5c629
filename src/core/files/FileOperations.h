#pragma once

#include <QString>

#include <chrono>

namespace av {

// Deletes the file when it exists (never a folder). True when it existed and is gone now;
// failures are not reported.
bool DeleteFileIfExists(const QString& path);

// Copies a file over the target through TReplacingFile: the target is either the old file or the
// whole copy, also on a full disk. Raises EInOutError naming the file and the system's reason.
void CopyFileReplacing(const QString& source, const QString& target);

// Moves a file, replacing a file of the target's name; the target's folder is created with all
// missing parents. False when the source is no file or both paths name the same file. Across
// file systems the file is copied beside the target, put in its place and only then is the
// source deleted, so a failed copy never loses the source. The copy is checked and flushed to the
// disk before it replaces the target; when it fails (a full disk) the target keeps its old
// content and failure, when given, receives the text naming the file and the system's reason.
// True when the target exists after a successful move.
bool MoveFileReplacing(const QString& source, const QString& target, QString* failure = nullptr);

// Makes the target a second name of the source (a hard link) when both are on one file system,
// else a checked copy (CopyFileReplacing); the source stays either way. A file of the target's
// name is replaced. False, with failure receiving the text naming the file and the system's
// reason, when it fails (a full disk).
bool LinkOrCopyFile(const QString& source, const QString& target, QString* failure = nullptr);

// Sleeps in steps of 100 ms until the file exists or the limit has passed. True when it exists.
bool WaitForFile(const QString& path,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(60000));

// Removes every subfolder, at any depth, that holds no file at any depth (hidden files and
// links count as files); the folder itself stays. Failures are passed over.
void RemoveEmptyFolders(const QString& folder);

} // namespace av
