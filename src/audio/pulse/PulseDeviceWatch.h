#pragma once

#include "audio/pulse/PulseConnection.h"

#include <functional>

struct pa_context;
struct pa_time_event;

namespace av {

// Watches the PulseAudio server for changes of its capture devices: the server coming up or
// going away, a source added or removed, another default source. Keeps a connection of its own
// on its own event-loop thread, subscribed to the server's source and server events; while no
// server answers it tries again every ReconnectMs. Everything runs in callbacks of that thread
// and nothing there waits. The notice carries no list: whoever receives it lists the devices
// again on its own thread.
class TPulseDeviceWatch {
public:
    // How long to wait between connection attempts while no server answers: a server that
    // comes up is seen within this time, a missing one costs one refused connect per period.
    static constexpr int ReconnectMs = 2000;

    // onChange is called on the watch's thread and must not block (hand the news on, queued).
    explicit TPulseDeviceWatch(std::function<void()> onChange);
    ~TPulseDeviceWatch();
    TPulseDeviceWatch(const TPulseDeviceWatch&) = delete;
    TPulseDeviceWatch& operator=(const TPulseDeviceWatch&) = delete;

    // Whether the watch's own connection is up (for tests and diagnostics).
    bool Connected() const;

private:
    static void OnState(pa_context* context, void* userdata);
    static void OnEvent(pa_context* context, int type, unsigned index, void* userdata);
    static void OnRetry(void* userdata);

    // The steps below run with the loop's lock held (on its thread or under TLock).
    void ConnectLocked();
    void ScheduleRetryLocked();

    const std::function<void()> FOnChange;
    // Its context is the current attempt or connection; none between attempts.
    TPulseConnection FConnection{"pulse-devwatch"};
    pa_time_event* FRetry = nullptr; // the pending reconnect, if any
    bool FConnected = false;         // the context reached READY and has not failed since
};

} // namespace av
