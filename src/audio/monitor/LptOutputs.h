#pragma once

#include "audio/monitor/SilenceDetector.h"
#include "audio/monitor/VicPort.h"

#include <QString>

#include <functional>
#include <memory>

namespace av {

class TOptions;

// The alarm pins of the first parallel port: the pin raised when the signal returns
// (NoSignalLPTStart), the pin raised when it is lost (NoSignalLPTStop), each as a pulse of
// NoSiglnalLPTDelay ms or, with 0, as a lasting level. Main thread only.
class TLptOutputs final : public TSignalOutputs {
public:
    // Makes the port driver when the port is opened; nullptr = no driver on this machine.
    using TDriverFactory = std::function<std::unique_ptr<TPortDriver>()>;
    // Tells the operator that the port cannot be opened: text "Port Error!", caption "LPT"
    // (a warning box with no owner window in the window front end).
    using TPortErrorHandler = std::function<void(const QString& text, const QString& caption)>;
    // Lets pending events run and then waits at most `ms` milliseconds; a held pulse calls it
    // until the pulse length has passed on the program's clock.
    using TPulseWait = std::function<void(int ms)>;

    TLptOutputs(const TOptions& options, TDriverFactory makeDriver, TPortErrorHandler onPortError,
                TPulseWait wait = DefaultPulseWait);

    // The real driver: ppdev on /dev/parport0, standing at LptDataAddress.
    static std::unique_ptr<TPortDriver> MakePpdevDriver();
    // Handles pending events of the running application and sleeps a few milliseconds.
    static void DefaultPulseWait(int ms);

    // The detector's reports, also run by the test buttons beside the pin lists.
    void SignalReturnOutput() override;
    void SignalLossOutput() override;

    // The check box NoSignalLPT changed state (also when saved options are restored).
    void NoSignalLPTClick(bool checked);
    // Creates the port wrapper if there is none and opens its driver; reports "Port Error!" when
    // the driver stays closed (the wrapper then stays, and pin actions do nothing).
    void OpenLptPort();
    // Frees the port wrapper, which closes the driver. Pins keep their last levels.
    void CloseLptPort();

    // Sets (value 1) or clears (0) data bit pin - 1 (pin 1 .. 8) of the register at `address`,
    // keeping the other bits. Does nothing without an opened driver.
    void SetPin(quint16 address, int pin, int value);
    // SetPin, then for `durationMs` > 0 holds the level, rewriting it while events run, until the
    // duration has passed or the clock went back; with `pulse` and value 1 then lowers the pin.
    void PulsePin(quint16 address, int pin, int value, bool pulse, int durationMs);

    // The port wrapper while NoSignalLPT is checked; nullptr otherwise.
    const TVicPort* LptPort() const { return FLptPort.get(); }

private:
    // Lowers one pin and raises the other, as a pulse or a lasting level.
    void Report(int lowerIndex, int raiseIndex);
    bool PortReady() const { return FLptPort && FLptPort->DriverOpened(); }

    const TOptions& FOptions;
    TDriverFactory FMakeDriver;
    TPortErrorHandler FOnPortError;
    TPulseWait FWait;
    std::unique_ptr<TVicPort> FLptPort;
};

} // namespace av
