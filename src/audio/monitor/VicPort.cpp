/*
 * Forwards open, close and port access to a TPortDriver when one was given, tracking whether it is
 * open so that OpenDriver opens it at most once.
 */
#include "audio/monitor/VicPort.h"

namespace av {

TVicPort::TVicPort(std::unique_ptr<TPortDriver> driver) : FDriver(std::move(driver)) {}

TVicPort::~TVicPort() {
    if (FDriver)
        FDriver->Close();
}

bool TVicPort::OpenDriver() {
    if (!FDriver)
        return false;
    // A failed open leaves the flag false, so the next call tries again.
    if (!FDriverOpened)
        FDriverOpened = FDriver->Open();
    return FDriverOpened;
}

void TVicPort::CloseDriver() {
    if (FDriver && FDriverOpened) {
        FDriver->Close();
        FDriverOpened = false;
    }
}

quint8 TVicPort::ReadPort(quint16 address) {
    return FDriver ? FDriver->ReadPort(address) : 0;
}

void TVicPort::WritePort(quint16 address, quint8 value) {
    if (FDriver)
        FDriver->WritePort(address, value);
}

} // namespace av
