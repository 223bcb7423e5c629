/*
 * Records every call of the driver in the shared TMemoryPorts, so tests can read open and close
 * counts, register values and write order afterwards.
 */
#include "audio/monitor/MemoryPortDriver.h"

namespace av {

bool TMemoryPortDriver::Open() {
    ++FPorts.OpenCalls;
    FPorts.Opened = !FPorts.RefuseOpen;
    return FPorts.Opened;
}

void TMemoryPortDriver::Close() {
    ++FPorts.CloseCalls;
    FPorts.Opened = false;
}

void TMemoryPortDriver::WritePort(quint16 address, quint8 value) {
    FPorts.Registers[address] = value;
    FPorts.Writes.append({address, value});
}

} // namespace av
