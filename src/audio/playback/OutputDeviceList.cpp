#include "audio/playback/OutputDeviceList.h"

#include "audio/capture/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/introspect.h>

namespace av {

namespace {

struct TSinkListing {
    explicit TSinkListing(TPulseConnection* connection) : Connection(connection) {}
    TPulseConnection* Connection;
    QByteArray DefaultName;
    QList<TDSDevice> Devices;
    bool Failed = false;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* listing = static_cast<TSinkListing*>(userdata);
    if (info != nullptr && info->default_sink_name != nullptr)
        listing->DefaultName = info->default_sink_name;
    listing->Connection->Signal();
}

void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* listing = static_cast<TSinkListing*>(userdata);
    if (eol < 0)
        listing->Failed = true;
    if (eol != 0) {
        listing->Connection->Signal();
        return;
    }
    const QString name = QString::fromUtf8(info->name);
    const QString description =
        info->description != nullptr ? QString::fromUtf8(info->description) : name;
    // The default sink leads the list, as the platform's primary sound driver did.
    if (listing->DefaultName == info->name)
        listing->Devices.prepend({description, name});
    else
        listing->Devices.append({description, name});
}

} // namespace

void TOutputDeviceList::Enumerate() {
    FDevices.clear();
    FErrorText.clear();
    TPulseConnection connection;
    int error = connection.Connect();
    if (error == 0) {
        TSinkListing listing(&connection);
        TPulseConnection::TLock lock(connection);
        error = connection.WaitFor(
            pa_context_get_server_info(connection.Context(), OnServerInfo, &listing));
        if (error == 0)
            error = connection.WaitFor(
                pa_context_get_sink_info_list(connection.Context(), OnSinkInfo, &listing));
        if (error == 0 && listing.Failed)
            error = connection.LastError();
        if (error == 0)
            FDevices = listing.Devices;
    }
    if (error != 0)
        FErrorText = PulseErrorText(error);
}

QString TOutputDeviceList::Name(int index) const {
    return index >= 0 && index < Count() ? FDevices[index].Name : QString();
}

QString TOutputDeviceList::Id(int index) const {
    return index >= 0 && index < Count() ? FDevices[index].Guid : QString();
}

} // namespace av
