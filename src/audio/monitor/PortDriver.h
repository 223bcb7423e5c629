#pragma once

#include <QtGlobal>

namespace av {

// The I/O address of the first parallel port's data register. Pin list index i (0 .. 7) is
// connector pin i + 2, data bit i.
inline constexpr quint16 LptDataAddress = 0x378;

// Byte access to I/O ports, as the port driver offers it: open, close, read a byte, write a byte.
class TPortDriver {
public:
    virtual ~TPortDriver() = default;
    // Opens the driver; true on success. Closing and opening again is allowed.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual quint8 ReadPort(quint16 address) = 0;
    virtual void WritePort(quint16 address, quint8 value) = 0;
};

} // namespace av
