/*
 * Fills the output list from the PulseAudio server's sinks, or takes a list built elsewhere, and
 * reads sink names and ids by index, giving empty text for any index outside the list.
 */
#include "audio/playback/OutputDeviceList.h"

#include "audio/pulse/PulseConnection.h"
#include "audio/pulse/PulseDevices.h"

#include <pulse/context.h>
#include <pulse/introspect.h>

namespace av {

void TOutputDeviceList::Enumerate() {
    // Both are cleared first, so a failed enumeration leaves an empty list that carries only the
    // error text.
    FDevices.clear();
    FErrorText.clear();
    TPulseConnection connection;
    int error = connection.Connect();
    if (error == 0) {
        error = ListPulseDevices(connection, TPulseDeviceKind::Sink, FDevices);
    }
    // A failure from either connecting or listing lands here; 0 means both succeeded.
    if (error != 0)
        FErrorText = PulseErrorText(error);
}

void TOutputDeviceList::Assign(QList<TDSDevice> devices, QString errorText) {
    FDevices = std::move(devices);
    FErrorText = std::move(errorText);
}

QString TOutputDeviceList::Name(int index) const {
    return index >= 0 && index < Count() ? FDevices[index].Name : QString();
}

QString TOutputDeviceList::Id(int index) const {
    return index >= 0 && index < Count() ? FDevices[index].Guid : QString();
}

} // namespace av
