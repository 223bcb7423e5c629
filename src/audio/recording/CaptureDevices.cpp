#include "audio/recording/CaptureDevices.h"

#include "audio/capture/DSCapture.h"
#include "language/Lang.h"
#include "options/Options.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace av {

TCaptureDevices::TCaptureDevices(TDSCapture& capture, const TOptions& options)
    : FCapture(capture), FOptions(options), FContext(std::make_unique<QObject>()) {
    if (QCoreApplication* app = QCoreApplication::instance())
        FContext->moveToThread(app->thread());
    // On the backend's thread, which must not wait: one look at a time is queued, however many
    // notices a burst of changes brings.
    FCapture.SetOnDevicesChanged([this] {
        if (FNoticeQueued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            FContext.get(),
            [this] {
                FNoticeQueued = false;
                if (FOnNotice)
                    FOnNotice();
            },
            Qt::QueuedConnection);
    });
    QObject::connect(&FOptions, &TOptions::Changed, FContext.get(), [this](const QString& name) {
        if (name == QStringLiteral("DevList_ItemIndex"))
            IndexChanged();
    });
    IndexChanged();
}

TCaptureDevices::~TCaptureDevices() {
    // Joins the service's watch: no notice comes after this.
    FCapture.SetOnDevicesChanged({});
}

bool TCaptureDevices::Refresh() {
    if (!FCapture.RefreshDevices())
        return false;
    // The choice now means the device it resolves to in the new list (the same device, by its
    // name, where it is listed); a name no device has is kept for the device's return.
    if (FCapture.DeviceCount() > 0) {
        if (const int index = ChosenIndex(); index >= 0)
            FChoice.Index = index;
    }
    const std::optional<TDSDevice> taken = TakeDefaultIfNoneChosen();
    if (taken && FOnDefaultTaken)
        FOnDefaultTaken(*taken);
    if (FOnChanged) {
        FRefilling = true;
        const auto refilled = qScopeGuard([this] { FRefilling = false; });
        FOnChanged();
    }
    return true;
}

void TCaptureDevices::IndexChanged() {
    // A refill of DevList moves its index without a choice of the operator's.
    if (FRefilling)
        return;
    FChoice.Index = FOptions.DevList_ItemIndex();
    const QList<TDSDevice> devices = FCapture.Devices();
    // An index no device has (a stored one while the list is still empty) keeps the name.
    if (FChoice.Index >= 0 && FChoice.Index < devices.size())
        FChoice.Name = devices[FChoice.Index].Name;
}

std::optional<TDSDevice> TCaptureDevices::TakeDefaultIfNoneChosen() {
    const QList<TDSDevice> devices = FCapture.Devices();
    if (devices.isEmpty() || !FChoice.Name.isEmpty() || ChosenIndex() >= 0)
        return std::nullopt;
    // The service's default comes first, unless the environment names a source (PULSE_SOURCE,
    // as a service unit may set it) that is listed.
    const QString named = qEnvironmentVariable("PULSE_SOURCE");
    qsizetype index = 0;
    for (qsizetype i = 0; !named.isEmpty() && i < devices.size(); ++i)
        if (devices[i].Guid == named)
            index = i;
    FChoice = TDeviceChoice{static_cast<int>(index), devices[index].Name};
    return devices[index];
}

bool TCaptureDevices::AwaitsStoredDevice() const {
    return !FChoice.Name.isEmpty() && FCapture.DeviceCount() > 0 && ChosenIndex() < 0;
}

int TCaptureDevices::ChosenIndex() const {
    return ResolveDeviceChoice(FCapture.Devices(), FChoice);
}

QString TCaptureDevices::UnavailableText() const {
    const QString text = LangText(QStringLiteral("NoDevicesFound"));
    if (FCapture.DeviceCount() > 0)
        return FChoice.Name.isEmpty()
                   ? text
                   : LangFormat(QStringLiteral("DeviceNotAvailable"), {FChoice.Name});
    const QString error = FCapture.EnumerationError();
    return text + u' ' +
           (error.isEmpty() ? LangText(QStringLiteral("SoundServerNoCaptureDevice"))
                            : LangFormat(QStringLiteral("SoundServerUnreachable"), {error}));
}

} // namespace av
