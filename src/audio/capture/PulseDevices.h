#pragma once

#include "audio/capture/CaptureBackend.h"

#include <QByteArray>
#include <QList>

#include <pulse/stream.h>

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

// Stream callbacks that wake the thread waiting on the connection: a state change, and the
// outcome of an operation such as cork or flush.
void SignalOnStreamState(pa_stream* stream, void* connection);
struct TStreamSuccess {
    TPulseConnection* Connection;
    bool Success = false;
};
void SignalStreamSuccess(pa_stream* stream, int success, void* result);

} // namespace av
