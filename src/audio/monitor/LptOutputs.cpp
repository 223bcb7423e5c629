/*
 * Drives the parallel port's eight data pins for the no-signal alarm. The option checkbox opens or
 * closes the port. A pin is set by read-modify-write of the port byte. A pulse raises a pin and
 * lets a per-pin single-shot timer lower it again at the address it was raised on. Signal loss and
 * signal return call Report with the start and stop pins swapped.
 */
#include "audio/monitor/LptOutputs.h"

#include "audio/monitor/PpdevPortDriver.h"
#include "options/Options.h"

#include <QTimer>

namespace av {

TLptOutputs::TLptOutputs(const TOptions& options, TDriverFactory makeDriver,
                         TPortErrorHandler onPortError)
    : FOptions(options), FMakeDriver(std::move(makeDriver)), FOnPortError(std::move(onPortError)) {}

TLptOutputs::~TLptOutputs() {
    CloseLptPort();
}

std::unique_ptr<TPortDriver> TLptOutputs::MakePpdevDriver() {
    return std::make_unique<TPpdevPortDriver>();
}

void TLptOutputs::NoSignalLPTClick(bool checked) {
    if (checked)
        OpenLptPort();
    else
        CloseLptPort();
}

void TLptOutputs::OpenLptPort() {
    if (!FLptPort)
        FLptPort = std::make_unique<TVicPort>(FMakeDriver ? FMakeDriver() : nullptr);
    if (!FLptPort->DriverOpened())
        FLptPort->OpenDriver();
    // Each open retries the driver if it is still closed; a failure goes to the error handler,
    // when one is set.
    if (!FLptPort->DriverOpened() && FOnPortError)
        FOnPortError(QStringLiteral("Port Error!"), QStringLiteral("LPT"));
}

void TLptOutputs::CloseLptPort() {
    // A pulse is a short signal, never a level: one cut short by closing ends now rather than
    // leaving its pin high with nobody left to lower it.
    EndPulses();
    FLptPort.reset();
}

void TLptOutputs::SetPin(quint16 address, int pin, int value) {
    if (!PortReady() || pin < 1 || pin > 8)
        return;
    // Pin 1 is bit 0, so pin 3 gives the mask 0x04.
    const auto bit = static_cast<quint8>(1u << (pin - 1));
    // The byte is read first so that the other pins keep their levels.
    const quint8 data = FLptPort->ReadPort(address);
    FLptPort->WritePort(address, static_cast<quint8>(value != 0 ? data | bit : data & ~bit));
}

bool TLptOutputs::PulseUnderWay(int pin) const {
    return pin >= 1 && pin <= 8 && FPulseTimers[pin - 1] && FPulseTimers[pin - 1]->isActive();
}

bool TLptOutputs::CancelPulse(int pin) {
    if (!PulseUnderWay(pin))
        return false;
    // Stopping the timer leaves the pin at its current level; callers decide what to write.
    FPulseTimers[pin - 1]->stop();
    return true;
}

void TLptOutputs::EndPulses() {
    for (int pin = 1; pin <= 8; ++pin)
        if (CancelPulse(pin))
            SetPin(FPulseAddress[pin - 1], pin, 0);
}

void TLptOutputs::PulsePin(quint16 address, int pin, int value, bool pulse, int durationMs) {
    // Whatever is written now is the pin's new level: an older pulse must not lower it later.
    CancelPulse(pin);
    SetPin(address, pin, value);
    // Only raising a pin with pulse set starts a timer; other writes stay as the pin's level.
    if (!pulse || value != 1)
        return;
    // With no duration, no port or a pin outside 1 to 8, the pin is lowered at once instead of
    // being left high.
    if (durationMs <= 0 || !PortReady() || pin < 1 || pin > 8) {
        SetPin(address, pin, 0);
        return;
    }
    std::unique_ptr<QTimer>& timer = FPulseTimers[pin - 1];
    if (!timer) {
        // Created once per pin and reused. The timer itself is the connection's context, so the
        // slot goes with it.
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // A pulse may be shorter than a coarse timer's slack; it must never end early.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                         [this, pin] { SetPin(FPulseAddress[pin - 1], pin, 0); });
    }
    // Kept for the timeout slot and for EndPulses, which lower the pin at this address.
    FPulseAddress[pin - 1] = address;
    timer->start(durationMs);
}

void TLptOutputs::Report(int lowerIndex, int raiseIndex) {
    // A delay of 0 leaves the raised pin high; any other value makes it a pulse of that many
    // milliseconds. Item index 0 maps to pin 1.
    const int delay = FOptions.NoSiglnalLPTDelay_Value();
    PulsePin(LptDataAddress, lowerIndex + 1, 0, false, 0);
    if (delay != 0)
        PulsePin(LptDataAddress, raiseIndex + 1, 1, true, delay);
    else
        PulsePin(LptDataAddress, raiseIndex + 1, 1, false, 0);
}

void TLptOutputs::SignalReturnOutput() {
    // On return, the pin of the stop item is lowered and the pin of the start item raised.
    Report(FOptions.NoSignalLPTStop_ItemIndex(), FOptions.NoSignalLPTStart_ItemIndex());
}

void TLptOutputs::SignalLossOutput() {
    // On loss, the roles swap: the start item's pin is lowered and the stop item's pin raised.
    Report(FOptions.NoSignalLPTStart_ItemIndex(), FOptions.NoSignalLPTStop_ItemIndex());
}

} // namespace av
