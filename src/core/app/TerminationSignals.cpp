/*
 * Routes SIGTERM, SIGINT and, after WatchHangup, SIGHUP through one process-wide socket pair: the
 * handler writes the signal number as a byte, and a notifier on the other end reads it in the
 * event loop and emits ReloadRequested for SIGHUP, CloseRequested otherwise. The destructor
 * restores default handling.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace av {

namespace {

// Written by the signal handler, read by the notifier; one pair for the process.
int SignalSockets[2] = {-1, -1};

// Only write is called, as it may be used in a signal handler; its result is ignored since nothing
// can be done there.
extern "C" void OnTerminationSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(SignalSockets[0], &byte, 1);
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {
    // Later instances reuse the existing pair; if creating it fails, no handler is installed and
    // FNotifier stays null.
    if (SignalSockets[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalSockets) != 0) {
        qWarning("Cannot watch SIGTERM and SIGINT: socketpair failed");
        return;
    }
    FNotifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadSignal);

    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    if (FHangupWatched)
        sigaction(SIGHUP, &action, nullptr);
}

void TTerminationSignals::WatchHangup() {
    // Without a notifier the byte would never be read, so SIGHUP keeps its default action.
    if (!FNotifier)
        return;
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
    FHangupWatched = true;
}

void TTerminationSignals::ReadSignal() {
    unsigned char byte = 0;
    if (::read(SignalSockets[1], &byte, 1) != 1)
        return;
    FLastSignal = byte;
    if (byte == SIGHUP)
        Q_EMIT ReloadRequested();
    else
        Q_EMIT CloseRequested(byte);
}

} // namespace av
