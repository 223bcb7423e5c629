#pragma once

#include "audio/monitor/SilenceDetector.h"
#include "audio/monitor/VicPort.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QTimer;

namespace av {

class TOptions;

// The alarm pins of the first parallel port: the pin raised when the signal returns
// (NoSignalLPTStart), the pin raised when it is lost (NoSignalLPTStop), each as a pulse of
// NoSiglnalLPTDelay ms or, with 0, as a lasting level. A pulse never holds the caller: the pin is
// raised at once and a single-shot timer lowers it when the pulse length has passed, so a report
// made inside the capture's chunk delivery returns without running any other event.
// Main thread only (the timers need its event loop).
class TLptOutputs final : public TSignalOutputs {
public:
    // Makes the port driver when the port is opened; nullptr = no driver on this machine.
    using TDriverFactory = std::function<std::unique_ptr<TPortDriver>()>;
    // Tells the operator that the port cannot be opened: text "Port Error!", caption "LPT".
    using TPortErrorHandler = std::function<void(const QString& text, const QString& caption)>;

    TLptOutputs(const TOptions& options, TDriverFactory makeDriver, TPortErrorHandler onPortError);
    // Ends the pulses under way (their pins go low) and closes the port.
    ~TLptOutputs() override;
    TLptOutputs(const TLptOutputs&) = delete;
    TLptOutputs& operator=(const TLptOutputs&) = delete;

    // The real driver: ppdev on /dev/parport0, standing at LptDataAddress.
    static std::unique_ptr<TPortDriver> MakePpdevDriver();
    // Replaces the driver factory for the next opening (tests use an in-memory port).
    void SetDriverFactory(TDriverFactory makeDriver) { FMakeDriver = std::move(makeDriver); }

    // The detector's reports, also run by the test buttons beside the pin lists.
    void SignalReturnOutput() override;
    void SignalLossOutput() override;

    // The check box NoSignalLPT changed state (also when saved options are restored).
    void NoSignalLPTClick(bool checked);
    // Creates the port wrapper if there is none and opens its driver; reports "Port Error!" when
    // the driver stays closed (the wrapper then stays, and pin actions do nothing).
    void OpenLptPort();
    // Ends the pulses under way, then frees the port wrapper, which closes the driver. Lasting
    // levels stay as they are.
    void CloseLptPort();

    // Sets (value 1) or clears (0) data bit pin - 1 (pin 1 .. 8) of the register at `address`,
    // keeping the other bits. Does nothing without an opened driver.
    void SetPin(quint16 address, int pin, int value);
    // SetPin, ending a pulse of that pin under way. With `pulse`, value 1 and `durationMs` > 0
    // the pin is lowered again by a timer after `durationMs`; with a duration of 0 at once.
    void PulsePin(quint16 address, int pin, int value, bool pulse, int durationMs);
    // True while a pulse of the pin (1 .. 8) waits for its end.
    bool PulseUnderWay(int pin) const;

    // The port wrapper while NoSignalLPT is checked; nullptr otherwise.
    const TVicPort* LptPort() const { return FLptPort.get(); }

private:
    // Lowers one pin and raises the other, as a pulse or a lasting level.
    void Report(int lowerIndex, int raiseIndex);
    bool PortReady() const { return FLptPort && FLptPort->DriverOpened(); }
    // Stops the pin's pulse timer; true when a pulse was under way.
    bool CancelPulse(int pin);
    void EndPulses();

    const TOptions& FOptions;
    TDriverFactory FMakeDriver;
    TPortErrorHandler FOnPortError;
    std::unique_ptr<TVicPort> FLptPort;
    // One timer per data bit; a pulse remembers the address it was raised at.
    std::array<std::unique_ptr<QTimer>, 8> FPulseTimers;
    std::array<quint16, 8> FPulseAddress{};
};

} // namespace av
