#pragma once

#include "audio/monitor/PortDriver.h"

#include <QString>

namespace av {

// The parallel port through Linux ppdev: the data register of one port device stands at one I/O
// address (/dev/parport0 at 0x378). Opening claims the port (PPCLAIM); the data register is read
// and written with PPRDATA and PPWDATA. Other addresses read 0 and ignore writes.
class TPpdevPortDriver final : public TPortDriver {
public:
    explicit TPpdevPortDriver(QString device = QStringLiteral("/dev/parport0"),
                              quint16 dataAddress = LptDataAddress);
    ~TPpdevPortDriver() override;
    TPpdevPortDriver(const TPpdevPortDriver&) = delete;
    TPpdevPortDriver& operator=(const TPpdevPortDriver&) = delete;

    bool Open() override;
    void Close() override;
    quint8 ReadPort(quint16 address) override;
    void WritePort(quint16 address, quint8 value) override;

    // The reason of the last failed open (errno text); empty after a successful one.
    const QString& LastError() const { return FLastError; }

private:
    QString FDevice;
    quint16 FDataAddress;
    int FFd = -1; // the claimed port device; -1 while closed
    QString FLastError;
};

} // namespace av
