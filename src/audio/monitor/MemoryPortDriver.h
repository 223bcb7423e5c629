#pragma once

#include "audio/monitor/PortDriver.h"

#include <QList>
#include <QMap>

#include <utility>

namespace av {

// I/O ports held in memory, for tests: what a driver over it did stays here after the driver is
// gone.
struct TMemoryPorts {
    bool RefuseOpen = false; // opening fails, as without the hardware
    bool Opened = false;
    int OpenCalls = 0;
    int CloseCalls = 0;
    QMap<quint16, quint8> Registers;          // missing addresses read 0
    QList<std::pair<quint16, quint8>> Writes; // every write in order

    quint8 Value(quint16 address) const { return Registers.value(address, 0); }
};

class TMemoryPortDriver final : public TPortDriver {
public:
    explicit TMemoryPortDriver(TMemoryPorts& ports) : FPorts(ports) {}

    bool Open() override;
    void Close() override;
    quint8 ReadPort(quint16 address) override { return FPorts.Value(address); }
    void WritePort(quint16 address, quint8 value) override;

private:
    TMemoryPorts& FPorts;
};

} // namespace av
