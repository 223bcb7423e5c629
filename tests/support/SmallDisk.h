#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace avtest {

// A real disk that fills up: a tmpfs of a few kilobytes mounted on a temporary folder for the
// lifetime of the object. Mounting needs root; without it Mounted() is false and Reason() says
// why (tests skip then with AVTEST_NEED_SMALL_DISK).
class TSmallDisk {
public:
    explicit TSmallDisk(int kilobytes = 64);
    // Mounted over an existing folder instead; the files in it are copied onto the small disk
    // (the folder's own content shows again after the unmount).
    TSmallDisk(const QString& folder, int kilobytes);
    ~TSmallDisk();

    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const { return FMounted; }
    const QString& Reason() const { return FReason; }
    // Ends with "/".
    QString Path() const;

    // Writes a filler file until the disk answers "No space left on device". False when it
    // never did.
    bool Fill();
    // Removes the filler again.
    void Unfill();

private:
    void Mount(int kilobytes);

    QTemporaryDir FDir;
    QString FPath; // the mount point, ending with "/"
    bool FMounted = false;
    QString FReason;
};

// A disk that can be unplugged from a folder and plugged in again with its files kept: a tmpfs
// mounted aside and bound onto the folder. Unplugged, the folder is a bare mount point on the
// file system below, as after a real unmount.
class TPluggableDisk {
public:
    TPluggableDisk(const QString& folder, int kilobytes);
    ~TPluggableDisk();
    TPluggableDisk(const TPluggableDisk&) = delete;
    TPluggableDisk& operator=(const TPluggableDisk&) = delete;

    bool Mounted() const { return FPlugged; }
    const QString& Reason() const { return FReason; }
    bool Unplug();
    bool Plug();
    // Remounts the folder read-only or writable again.
    bool SetReadOnly(bool readOnly);

private:
    TSmallDisk FDisk; // where the files live while unplugged
    QString FFolder;
    bool FPlugged = false;
    QString FReason;
};

} // namespace avtest

#define AVTEST_NEED_SMALL_DISK(disk)                                                               \
    do {                                                                                           \
        if (!(disk).Mounted())                                                                     \
            GTEST_SKIP() << "a small tmpfs cannot be mounted here (root is needed): "              \
                         << (disk).Reason().toStdString();                                         \
    } while (false)

// The same, for tests whose point is a real full disk: they fail, saying why, rather than skip.
#define AVTEST_REQUIRE_SMALL_DISK(disk)                                                            \
    do {                                                                                           \
        if (!(disk).Mounted())                                                                     \
            GTEST_FAIL() << "a small tmpfs must be mounted for this test (run it as root): "       \
                         << (disk).Reason().toStdString();                                         \
    } while (false)
