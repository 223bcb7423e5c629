#include "audio/pulse/PulseDeviceWatch.h"

#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

namespace av {

namespace {

constexpr pa_usec_t UsecPerMs = 1000;

// The events that can change the capture device list: sources come and go (a "change" of a
// source is mostly its volume or its idle state, which leaves the list as it is), and the
// server's change event tells of a new default source, which leads the list.
bool ChangesDeviceList(pa_subscription_event_type_t type) {
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE)
        return kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE;
    return facility == PA_SUBSCRIPTION_EVENT_SERVER;
}

} // namespace

TPulseDeviceWatch::TPulseDeviceWatch(std::function<void()> onChange)
    : FOnChange(std::move(onChange)) {
    if (FConnection.Loop() == nullptr)
        return;
    TPulseConnection::TLock lock(FConnection);
    ConnectLocked();
}

TPulseDeviceWatch::~TPulseDeviceWatch() {
    if (FConnection.Loop() == nullptr)
        return;
    // After this no callback of ours runs; the connection then stops its thread.
    TPulseConnection::TLock lock(FConnection);
    if (FRetry != nullptr) {
        pa_threaded_mainloop_get_api(FConnection.Loop())->time_free(FRetry);
        FRetry = nullptr;
    }
    FConnection.ReleaseContext();
}

bool TPulseDeviceWatch::Connected() const {
    if (FConnection.Loop() == nullptr)
        return false;
    TPulseConnection::TLock lock(FConnection);
    return FConnected;
}

void TPulseDeviceWatch::ConnectLocked() {
    if (FConnection.BeginConnect("Auravox device watch", OnState, this) != 0)
        ScheduleRetryLocked();
}

void TPulseDeviceWatch::ScheduleRetryLocked() {
    if (FRetry != nullptr)
        return;
    timeval at{};
    pa_gettimeofday(&at);
    pa_timeval_add(&at, static_cast<pa_usec_t>(ReconnectMs) * UsecPerMs);
    pa_mainloop_api* loopApi = pa_threaded_mainloop_get_api(FConnection.Loop());
    FRetry = loopApi->time_new(
        loopApi, &at,
        [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* userdata) {
            api->time_free(event);
            OnRetry(userdata);
        },
        this);
}

void TPulseDeviceWatch::OnRetry(void* userdata) {
    auto* self = static_cast<TPulseDeviceWatch*>(userdata);
    self->FRetry = nullptr;
    self->ConnectLocked();
}

void TPulseDeviceWatch::OnState(pa_context* context, void* userdata) {
    auto* self = static_cast<TPulseDeviceWatch*>(userdata);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(
            context,
            [](pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* data) {
                OnEvent(c, static_cast<int>(type), index, data);
            },
            self);
        if (pa_operation* operation =
                pa_context_subscribe(context,
                                     static_cast<pa_subscription_mask_t>(
                                         PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
                                     nullptr, nullptr))
            pa_operation_unref(operation);
        self->FConnected = true;
        // The server has come up (or was there all along): its devices are worth a look.
        self->FOnChange();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        const bool wasConnected = self->FConnected;
        self->FConnected = false;
        // Released here, as the library allows from its own state callback; a fresh context
        // is made for the next attempt.
        self->FConnection.ReleaseContext();
        self->ScheduleRetryLocked();
        if (wasConnected)
            self->FOnChange(); // the server went away, and its devices with it
        break;
    }
    default:
        break;
    }
}

void TPulseDeviceWatch::OnEvent(pa_context*, int type, unsigned, void* userdata) {
    if (ChangesDeviceList(static_cast<pa_subscription_event_type_t>(type)))
        static_cast<TPulseDeviceWatch*>(userdata)->FOnChange();
}

} // namespace av
