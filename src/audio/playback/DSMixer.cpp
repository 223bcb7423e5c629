#include "audio/playback/DSMixer.h"

#include "audio/capture/DSResult.h"
#include "audio/playback/DSMixerChannel.h"
#include "audio/playback/OutputDeviceList.h"
#include "audio/pulse/PulseConnection.h"
#include "audio/pulse/PulseDevices.h"

#include <pulse/context.h>
#include <pulse/introspect.h>

namespace av {

namespace {

[[noreturn]] void RaiseConnect(int error, const QString& detail = QString()) {
    QString text = PulseErrorText(error);
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QStringLiteral(")");
    throw EDirectXError(DSResultOfPulseError(error, TPulseStage::Connect), text);
}

} // namespace

TDSMixer::TDSMixer(const TOutputDeviceList& devices) : FDevices(devices) {}

TDSMixer::~TDSMixer() {
    Release();
}

QByteArray TDSMixer::SinkName() const {
    return FDevices.Id(FDeviceIndex).toUtf8();
}

TPulseConnection& TDSMixer::EnsureDevice() {
    if (FConnection && pa_context_get_state(FConnection->Context()) == PA_CONTEXT_READY)
        return *FConnection;
    if (FConnection) {
        // The server went away: streams on the old connection are dead; the decoders stay
        // where they are, since a channel asking for the device is about to play.
        for (TDSMixerChannel* channel : FChannels)
            channel->DropStream();
        FConnection.reset();
    }
    auto connection = std::make_unique<TPulseConnection>();
    if (const int error = connection->Connect(); error != 0)
        RaiseConnect(error);
    const QByteArray sink = SinkName();
    if (!sink.isEmpty()) {
        // A sink listed at start-up may be gone since; say which one.
        const int error = FindPulseDevice(*connection, TPulseDeviceKind::Sink, sink);
        if (error != 0)
            RaiseConnect(error, QStringLiteral("sink ") + QString::fromUtf8(sink));
    }
    FConnection = std::move(connection);
    return *FConnection;
}

void TDSMixer::Release() {
    for (TDSMixerChannel* channel : FChannels)
        channel->ReleaseBuffer();
    FConnection.reset();
}

void TDSMixer::AddChannel(TDSMixerChannel* channel) {
    if (!FChannels.contains(channel))
        FChannels.append(channel);
}

void TDSMixer::RemoveChannel(TDSMixerChannel* channel) {
    FChannels.removeAll(channel);
}

} // namespace av
