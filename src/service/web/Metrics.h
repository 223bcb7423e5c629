#pragma once

#include "service/web/WebSources.h"

#include <QByteArray>

namespace av {

// The recorder's figures in the Prometheus text format (version 0.0.4). Counters count since
// the program started; alert rules rely on the metric names, so they never change.
QByteArray MetricsText(const TWebSources& sources);

} // namespace av
