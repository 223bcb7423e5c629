#include "audio/recording/DeviceChoice.h"

namespace av {

int ResolveDeviceChoice(const QList<TDSDevice>& devices, const TDeviceChoice& choice) {
    if (!choice.Name.isEmpty()) {
        for (qsizetype i = 0; i < devices.size(); ++i)
            if (devices[i].Name == choice.Name)
                return static_cast<int>(i);
        // The named device is away: another one at its old position is not it.
        if (!devices.isEmpty())
            return -1;
    }
    if (choice.Index < 0)
        return -1;
    if (devices.isEmpty() || choice.Index < devices.size())
        return choice.Index;
    return 0;
}

} // namespace av
