#pragma once

#include "audio/capture/CaptureBackend.h"

#include <QList>
#include <QString>

namespace av {

// The sound outputs the player can use: the PulseAudio server's sinks, named by description and
// identified by sink name, the server's default sink first. Listed when the player is created;
// the list does not follow sinks that come or go later.
class TOutputDeviceList {
public:
    // Asks the server named by the environment for its sinks. An unreachable server gives an
    // empty list and keeps PulseAudio's text of the reason in ErrorText.
    void Enumerate();
    // Takes a list that a backend without PulseAudio made.
    void Assign(QList<TDSDevice> devices, QString errorText = QString());

    int Count() const { return static_cast<int>(FDevices.size()); }
    // Empty for an index outside the list.
    QString Name(int index) const;
    QString Id(int index) const;
    QString ErrorText() const { return FErrorText; }

private:
    QList<TDSDevice> FDevices;
    QString FErrorText;
};

} // namespace av
