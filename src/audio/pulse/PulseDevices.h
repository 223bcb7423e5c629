#pragma once

#include "audio/capture/CaptureBackend.h"

#include <QByteArray>
#include <QList>

namespace av {

class TPulseConnection;

enum class TPulseDeviceKind { Source, Sink };

// The server's sources or sinks, its default one first (as the platform's primary device led
// its list). Needs a connected connection; returns a PulseAudio error code (0 on success).
int ListPulseDevices(TPulseConnection& connection, TPulseDeviceKind kind,
                     QList<TDSDevice>& devices);

// Whether the server still has the source or sink of that name: 0 when it does, else the
// PulseAudio error code (PA_ERR_NOENTITY for a device that is gone).
int FindPulseDevice(TPulseConnection& connection, TPulseDeviceKind kind, const QByteArray& name);

} // namespace av
