#pragma once

#include "Errors.h"

#include <QString>

#include <optional>

namespace av {

// Who holds a data folder, as its lock file names it.
struct TLockHolder {
    qint64 Pid = 0;
    QString Host;
    QString Program;
};

// Raised when another recorder holds the data folder. The text names the folder and the holder.
class EDataFolderInUse : public ESettingsError {
public:
    EDataFolderInUse(QString message, QString folder, TLockHolder holder)
        : ESettingsError(std::move(message)), FFolder(std::move(folder)),
          FHolder(std::move(holder)) {}
    const QString& Folder() const { return FFolder; }
    const TLockHolder& Holder() const { return FHolder; }

private:
    QString FFolder;
    TLockHolder FHolder;
};

// The refusal's text: the folder and who holds it.
QString DataFolderInUseText(const QString& folder, const TLockHolder& holder);

// One recorder per data folder: an exclusive record lock (fcntl, which also holds across NFS)
// on "Ini/Auravox.lock", held on an open descriptor for the whole run. The kernel lets go of it
// when the process ends in any way, so a lock left by a killed recorder is simply taken again;
// the file itself stays and says who holds it (pid, host, program) for the message of a refused
// second recorder. The lock belongs to the process: a second lock of the same folder in one
// process is granted (a restarted window in the tests), and nothing else in the process may
// open the file, since closing any descriptor of it lets the lock go.
class TDataFolderLock {
public:
    // The lock file of a data folder (ends with "/").
    static QString FileOf(const QString& dataFolder);

    // Takes the lock, making Ini/ when missing. Raises EDataFolderInUse when another process
    // holds it, ESettingsError when the file cannot be opened or locked at all.
    explicit TDataFolderLock(const QString& dataFolder);
    ~TDataFolderLock();
    TDataFolderLock(const TDataFolderLock&) = delete;
    TDataFolderLock& operator=(const TDataFolderLock&) = delete;

    // The holder the file named when the lock was taken over from a process that had ended.
    const std::optional<TLockHolder>& TakenOver() const { return FTakenOver; }

private:
    int FFd = -1;
    std::optional<TLockHolder> FTakenOver;
};

} // namespace av
