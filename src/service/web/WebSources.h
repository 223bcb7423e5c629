#pragma once

namespace av {

class TAuravoxCore;
class TRunCounters;
class TRecentEvents;

// What the pages read: the recorder and what the web access kept since the start.
struct TWebSources {
    TAuravoxCore& Core;
    const TRunCounters& Counters;
    const TRecentEvents& Events;
};

} // namespace av
