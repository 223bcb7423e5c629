#pragma once

#include "audio/monitor/PortDriver.h"

#include <memory>

namespace av {

// The port wrapper: opens and closes the port driver and reads and writes ports through it.
// Without a driver (none available on this machine) it opens nothing, reads 0 and writes nothing.
class TVicPort {
public:
    explicit TVicPort(std::unique_ptr<TPortDriver> driver);
    // Closes the driver whenever there is one.
    ~TVicPort();
    TVicPort(const TVicPort&) = delete;
    TVicPort& operator=(const TVicPort&) = delete;

    bool DriverAvailable() const { return FDriver != nullptr; }
    bool DriverOpened() const { return FDriverOpened; }

    // Opens the driver unless it is open; returns whether it is.
    bool OpenDriver();
    void CloseDriver();
    quint8 ReadPort(quint16 address);
    void WritePort(quint16 address, quint8 value);

private:
    std::unique_ptr<TPortDriver> FDriver;
    bool FDriverOpened = false;
};

} // namespace av
