#pragma once

#include "audio/capture/CaptureBackend.h"

#include <QList>
#include <QString>

namespace av {

// The operator's choice of capture device as the settings keep it: the position in DevList and
// the device's name. Positions move when the list changes (a server that comes up late lists
// its default source first, a USB device plugged in joins the list); names stay.
struct TDeviceChoice {
    int Index = -1; // DevList's item index; -1: nothing chosen
    QString Name;   // the chosen device's name; empty when not known
};

// The position in devices that the choice means: the device of that name when it is listed,
// and -1 when a filled list lacks it (the recorder waits for that device rather than record
// another). Without a name: the index as it is when the list holds it or the list is empty (an
// open then fails and says why); an index past the end of a filled list selects the first
// device, as a stored one does at start-up. -1 when nothing was chosen.
int ResolveDeviceChoice(const QList<TDSDevice>& devices, const TDeviceChoice& choice);

} // namespace av
