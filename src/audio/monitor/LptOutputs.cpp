#include "audio/monitor/LptOutputs.h"

#include "audio/monitor/Elapsed.h"
#include "audio/monitor/PpdevPortDriver.h"
#include "options/Options.h"
#include "time/Clock.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace av {

namespace {

// Longest single sleep of a held pulse: short enough to keep the window responsive.
constexpr int PulseSleepMs = 5;

} // namespace

TLptOutputs::TLptOutputs(const TOptions& options, TDriverFactory makeDriver,
                         TPortErrorHandler onPortError, TPulseWait wait)
    : FOptions(options), FMakeDriver(std::move(makeDriver)), FOnPortError(std::move(onPortError)),
      FWait(std::move(wait)) {}

std::unique_ptr<TPortDriver> TLptOutputs::MakePpdevDriver() {
    return std::make_unique<TPpdevPortDriver>();
}

void TLptOutputs::DefaultPulseWait(int ms) {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(std::clamp(ms, 1, PulseSleepMs)));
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
    if (!FLptPort->DriverOpened() && FOnPortError)
        FOnPortError(QStringLiteral("Port Error!"), QStringLiteral("LPT"));
}

void TLptOutputs::CloseLptPort() {
    FLptPort.reset();
}

void TLptOutputs::SetPin(quint16 address, int pin, int value) {
    if (!PortReady() || pin < 1 || pin > 8)
        return;
    const auto bit = static_cast<quint8>(1u << (pin - 1));
    const quint8 data = FLptPort->ReadPort(address);
    FLptPort->WritePort(address, static_cast<quint8>(value != 0 ? data | bit : data & ~bit));
}

void TLptOutputs::PulsePin(quint16 address, int pin, int value, bool pulse, int durationMs) {
    SetPin(address, pin, value);
    // Without an opened port no pin can change, so holding the main thread would only lose time.
    if (durationMs > 0 && PortReady()) {
        const qint64 durationMicros = qint64{durationMs} * 1000;
        const TDateTime t0 = Clock().Now();
        for (;;) {
            const qint64 elapsed = ElapsedMicros(t0, Clock().Now());
            SetPin(address, pin, value);
            if (elapsed >= durationMicros || elapsed < 0)
                break;
            FWait(static_cast<int>((durationMicros - elapsed + 999) / 1000));
        }
    }
    if (pulse && value == 1)
        SetPin(address, pin, 0);
}

void TLptOutputs::Report(int lowerIndex, int raiseIndex) {
    const int delay = FOptions.NoSiglnalLPTDelay_Value();
    PulsePin(LptDataAddress, lowerIndex + 1, 0, false, 0);
    if (delay != 0)
        PulsePin(LptDataAddress, raiseIndex + 1, 1, true, delay);
    else
        PulsePin(LptDataAddress, raiseIndex + 1, 1, false, 0);
}

void TLptOutputs::SignalReturnOutput() {
    Report(FOptions.NoSignalLPTStop_ItemIndex(), FOptions.NoSignalLPTStart_ItemIndex());
}

void TLptOutputs::SignalLossOutput() {
    Report(FOptions.NoSignalLPTStart_ItemIndex(), FOptions.NoSignalLPTStop_ItemIndex());
}

} // namespace av
