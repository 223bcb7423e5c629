#pragma once

struct pa_stream;

namespace av {

class TPulseConnection;

// The steps every stream of ours takes on a connection. All run with the connection's lock held.

// A stream state callback that wakes the thread waiting on the connection (the userdata).
void SignalOnStreamState(pa_stream* stream, void* connection);

// Waits until a stream being connected is ready, or has failed, or the connection's wait ended
// otherwise. Returns 0 or PulseAudio's error code.
int WaitStreamReady(TPulseConnection& connection, pa_stream* stream);

// Uncorks a stream and waits for the server's answer. Returns 0 or PulseAudio's error code.
int UncorkStream(TPulseConnection& connection, pa_stream* stream);

// Takes the stream off the server and drops it: none of its callbacks runs after this, and the
// pointer is null.
void ReleaseStream(pa_stream*& stream);

} // namespace av
