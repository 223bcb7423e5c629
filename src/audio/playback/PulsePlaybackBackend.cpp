/*
 * Connects to PulseAudio when first needed and makes output streams that all share that one
 * connection. It also holds the process-wide factory that MakePlaybackBackend consults; a mutex
 * guards that factory so tests can replace it from any thread.
 */
#include "audio/playback/PulsePlaybackBackend.h"

#include "audio/capture/DSResult.h"
#include "audio/pulse/PulseConnection.h"
#include "audio/pulse/PulseDevices.h"
#include "audio/playback/OutputDeviceList.h"
#include "audio/playback/PulseOutputStream.h"

#include <pulse/context.h>
#include <pulse/def.h>

#include <mutex>

namespace av {

namespace {

// Builds the same text shape as the stream's errors, but maps the code with the connect stage.
[[noreturn]] void RaiseConnect(int error, const QString& detail = QString()) {
    QString text = PulseErrorText(error);
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QStringLiteral(")");
    throw EDirectXError(DSResultOfPulseError(error, TPulseStage::Connect), text);
}

std::mutex FactoryLock;
TPlaybackBackendFactory Factory; // empty: PulseAudio

} // namespace

TPulsePlaybackBackend::TPulsePlaybackBackend() = default;

TPulsePlaybackBackend::~TPulsePlaybackBackend() = default;

void TPulsePlaybackBackend::Enumerate(TOutputDeviceList& list) {
    list.Enumerate();
}

bool TPulsePlaybackBackend::Connected() const {
    // A connection whose context has left READY, for example after the server went away, counts as
    // not connected.
    return FConnection && pa_context_get_state(FConnection->Context()) == PA_CONTEXT_READY;
}

void TPulsePlaybackBackend::Connect(const QByteArray& sinkName) {
    // The old connection goes first, so a failed attempt leaves none behind.
    FConnection.reset();
    auto connection = std::make_unique<TPulseConnection>();
    if (const int error = connection->Connect(); error != 0)
        RaiseConnect(error);
    if (!sinkName.isEmpty()) {
        // A sink listed at start-up may be gone since; say which one.
        const int error = FindPulseDevice(*connection, TPulseDeviceKind::Sink, sinkName);
        if (error != 0)
            RaiseConnect(error, QStringLiteral("sink ") + QString::fromUtf8(sinkName));
    }
    // The new connection is stored only after every check has passed.
    FConnection = std::move(connection);
}

void TPulsePlaybackBackend::Disconnect() {
    FConnection.reset();
}

std::unique_ptr<TPlaybackOutput> TPulsePlaybackBackend::MakeOutput() {
    // Streams keep a reference to the connection, so none can be made without one.
    if (!FConnection)
        RaiseConnect(PA_ERR_BADSTATE);
    return std::make_unique<TPulseOutputStream>(*FConnection);
}

std::unique_ptr<TPlaybackBackend> MakePlaybackBackend() {
    {
        const std::lock_guard lock(FactoryLock);
        // The factory runs while the lock is held, so it must not call SetPlaybackBackendFactory
        // itself.
        if (Factory)
            return Factory();
    }
    return std::make_unique<TPulsePlaybackBackend>();
}

void SetPlaybackBackendFactory(TPlaybackBackendFactory factory) {
    const std::lock_guard lock(FactoryLock);
    Factory = std::move(factory);
}

} // namespace av
