/*
 * Lists the server's sources or sinks, or checks whether one of a given name is still there. Each
 * call holds the loop's lock, issues an introspection request and blocks in WaitFor. The callbacks
 * fill a TListing on the caller's stack and Signal when they are done. A listing first asks for
 * the server info, so the default device's name is known before any device arrives.
 */
#include "audio/pulse/PulseDevices.h"

#include "audio/pulse/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/introspect.h>

namespace av {

namespace {

// Per-call state: the callbacks write to it on the loop thread while its owner is blocked in
// WaitFor.
struct TListing {
    TListing(TPulseConnection* connection, TPulseDeviceKind kind)
        : Connection(connection), Kind(kind) {}
    TPulseConnection* Connection;
    TPulseDeviceKind Kind;
    QByteArray DefaultName;
    QList<TDSDevice> Devices;
    bool Failed = false;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* listing = static_cast<TListing*>(userdata);
    // With no info, DefaultName stays empty and the list keeps the server's order.
    const char* name = info == nullptr                             ? nullptr
                       : listing->Kind == TPulseDeviceKind::Source ? info->default_source_name
                                                                   : info->default_sink_name;
    if (name != nullptr)
        listing->DefaultName = name;
    listing->Connection->Signal();
}

// Sources and sinks describe themselves with the same two fields.
template <class TInfo> void OnDeviceInfo(pa_context*, const TInfo* info, int eol, void* userdata) {
    auto* listing = static_cast<TListing*>(userdata);
    // eol is 0 for a device, positive at the end of the list and negative on an error. Both ends
    // wake the caller.
    if (eol < 0)
        listing->Failed = true;
    if (eol != 0) {
        listing->Connection->Signal();
        return;
    }
    const QString name = QString::fromUtf8(info->name);
    const QString description =
        info->description != nullptr ? QString::fromUtf8(info->description) : name;
    // The default moves to the front: with the server's order A, B, C and C as the default, the
    // list becomes C, A, B.
    if (listing->DefaultName == info->name)
        listing->Devices.prepend({description, name});
    else
        listing->Devices.append({description, name});
}

} // namespace

int ListPulseDevices(TPulseConnection& connection, TPulseDeviceKind kind,
                     QList<TDSDevice>& devices) {
    TListing listing(&connection, kind);
    TPulseConnection::TLock lock(connection);
    int error = connection.WaitFor(
        pa_context_get_server_info(connection.Context(), OnServerInfo, &listing));
    if (error == 0)
        error = connection.WaitFor(
            kind == TPulseDeviceKind::Source
                ? pa_context_get_source_info_list(connection.Context(),
                                                  OnDeviceInfo<pa_source_info>, &listing)
                : pa_context_get_sink_info_list(connection.Context(), OnDeviceInfo<pa_sink_info>,
                                                &listing));
    // A request that completed can still have reported an error through eol.
    if (error == 0 && listing.Failed)
        error = connection.LastError();
    // On failure the caller's list is left as it was.
    if (error == 0)
        devices = listing.Devices;
    return error;
}

int FindPulseDevice(TPulseConnection& connection, TPulseDeviceKind kind, const QByteArray& name) {
    TListing listing(&connection, kind);
    TPulseConnection::TLock lock(connection);
    int error = connection.WaitFor(
        kind == TPulseDeviceKind::Source
            ? pa_context_get_source_info_by_name(connection.Context(), name.constData(),
                                                 OnDeviceInfo<pa_source_info>, &listing)
            : pa_context_get_sink_info_by_name(connection.Context(), name.constData(),
                                               OnDeviceInfo<pa_sink_info>, &listing));
    // A failure, or an answer without the device, counts as not found.
    if (error == 0 && (listing.Failed || listing.Devices.isEmpty())) {
        error = connection.LastError();
        if (error == 0)
            error = PA_ERR_NOENTITY;
    }
    return error;
}

} // namespace av
