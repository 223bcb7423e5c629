#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <sys/types.h>

namespace av {

// Whether a folder the recorder writes to is still where it was found: on the same file system
// (device id) as when it was noted, and writable. An unmounted disk leaves its mount point on
// the root file system; records written there would be hidden under the disk once it returns,
// so such a folder counts as unavailable, as does a read-only one. A folder that is merely
// missing may be made again when its nearest existing parent is on the noted file system.
class TFolderGuard {
public:
    enum class TState { Ready, Unmounted, ReadOnly, Missing };

    // Notes the file system the folder is on now (made first when missing).
    void Note(const QString& folder);
    TState Check(const QString& folder) const;
    // The state as a text for events: empty for Ready.
    static QString StateText(TState state);

private:
    mutable QMutex FLock;
    QHash<QString, dev_t> FDevices; // by cleaned folder path
};

// The device id of the file system that holds the path, or of its nearest existing parent.
// Nothing when not even "/" can be asked.
bool DeviceOf(const QString& path, dev_t& device, QString* existing = nullptr);

} // namespace av
