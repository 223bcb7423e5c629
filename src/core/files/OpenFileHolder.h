#pragma once

#include <QString>

#include <optional>

namespace av {

// The process that holds a file open, as "pid (program)", or nothing when none is seen. Looks
// at the open descriptors of every process this one may inspect (/proc/*/fd), and at a shared
// lock (flock) that a writer of ours keeps on its file, which also shows writers of other
// users whose descriptors cannot be read.
std::optional<QString> FileHeldOpenBy(const QString& file);

// Marks a file this process writes as in use (a shared flock on its descriptor) until the
// descriptor is closed.
void MarkFileInUse(int fd);

} // namespace av
