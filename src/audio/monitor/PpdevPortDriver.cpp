/*
 * Drives one parallel port device through Linux ppdev ioctls. Open opens and claims the device,
 * and Close releases the claim and closes it; the destructor closes too. The data register is read
 * and written by ioctl, and only at the configured address.
 */
#include "audio/monitor/PpdevPortDriver.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace av {

namespace {

QString ErrnoText(const QString& what, int error) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TPpdevPortDriver::TPpdevPortDriver(QString device, quint16 dataAddress)
    : FDevice(std::move(device)), FDataAddress(dataAddress) {}

TPpdevPortDriver::~TPpdevPortDriver() {
    Close();
}

bool TPpdevPortDriver::Open() {
    // A second Open on an open driver keeps the claim and succeeds.
    if (FFd >= 0)
        return true;
    const int fd = ::open(FDevice.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        FLastError = ErrnoText(FDevice, errno);
        return false;
    }
    // An unclaimed descriptor is closed again, so a failed Open leaves FFd at -1.
    if (::ioctl(fd, PPCLAIM) < 0) {
        FLastError = ErrnoText(FDevice + QStringLiteral(" PPCLAIM"), errno);
        ::close(fd);
        return false;
    }
    FFd = fd;
    FLastError.clear();
    return true;
}

void TPpdevPortDriver::Close() {
    if (FFd < 0)
        return;
    ::ioctl(FFd, PPRELEASE);
    ::close(FFd);
    FFd = -1;
}

quint8 TPpdevPortDriver::ReadPort(quint16 address) {
    unsigned char value = 0;
    // A failed read returns 0, as do any other address and a closed driver.
    if (FFd >= 0 && address == FDataAddress && ::ioctl(FFd, PPRDATA, &value) < 0)
        value = 0;
    return value;
}

void TPpdevPortDriver::WritePort(quint16 address, quint8 value) {
    if (FFd < 0 || address != FDataAddress)
        return;
    unsigned char data = value;
    ::ioctl(FFd, PPWDATA, &data);
}

} // namespace av
