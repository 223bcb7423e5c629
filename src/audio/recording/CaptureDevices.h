#pragma once

#include "audio/recording/DeviceChoice.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace av {

class TDSCapture;
class TOptions;

// The capture devices as the recorder chooses among them: keeps the capture's device list in
// step with the sound service, whose notices come to the main thread queued, and keeps the
// operator's choice of device (DevList's index and the device's name) so that it means the same
// device after the list changed. Main thread only, except the service's notice itself.
class TCaptureDevices {
public:
    TCaptureDevices(TDSCapture& capture, const TOptions& options);
    ~TCaptureDevices();
    TCaptureDevices(const TCaptureDevices&) = delete;
    TCaptureDevices& operator=(const TCaptureDevices&) = delete;

    // Called when the service told of a change, on the main thread by its event loop: one call
    // for a burst of notices. The receiver runs Refresh.
    void SetOnNotice(std::function<void()> handler) { FOnNotice = std::move(handler); }
    // Called by Refresh after the list changed; DevList's index changes made meanwhile (a refill
    // of the list) are not taken as the operator's choice.
    void SetOnChanged(std::function<void()> handler) { FOnChanged = std::move(handler); }

    // Called when the list brought the first device of a recorder that never had one chosen.
    void SetOnDefaultTaken(std::function<void(const TDSDevice&)> handler) {
        FOnDefaultTaken = std::move(handler);
    }

    // Lists the devices again; true when the list changed. A recorder with no device chosen
    // and none stored then takes the server's default (TakeDefaultIfNoneChosen).
    bool Refresh();
    // With nothing chosen and no stored name, the service's default device (listed first; the
    // source PULSE_SOURCE names when it is listed) becomes the choice: a first start before the
    // sound server was up records once it is. The device taken, or nothing. A stored name is
    // waited for instead.
    std::optional<TDSDevice> TakeDefaultIfNoneChosen();
    // The device name kept with the settings beside DevList's index.
    void SetStoredName(const QString& name) { FChoice.Name = name; }
    // The position in the capture's list of the chosen device (ResolveDeviceChoice); -1: none.
    int ChosenIndex() const;
    // A stored device is chosen and the filled list lacks it: the recorder waits for it.
    bool AwaitsStoredDevice() const;
    // Why no device can be chosen now: "NoDevicesFound", followed by its cause when the list is
    // empty: no connection to the sound server (in its own words), or a server without
    // capture devices; with devices listed, that the chosen one is not among them.
    QString UnavailableText() const;

private:
    // DevList's index changed.
    void IndexChanged();

    TDSCapture& FCapture;
    const TOptions& FOptions;
    TDeviceChoice FChoice;   // DevList's index as the operator or the settings left it, and name
    bool FRefilling = false; // FOnChanged runs
    std::atomic<bool> FNoticeQueued{false};
    std::function<void()> FOnNotice;
    std::function<void()> FOnChanged;
    std::function<void(const TDSDevice&)> FOnDefaultTaken;
    // Lives on the main thread: receives the queued notices and DevList's changes, and takes
    // both with it when it goes.
    std::unique_ptr<QObject> FContext;
};

} // namespace av
