#pragma once

#include "service/web/WebSources.h"

#include <QJsonObject>

namespace av {

// The recorder's state now, as the status page shows it: recording or stopped, the current
// record, next start and stop, levels and signal, both drives, finishing jobs, the last events.
QJsonObject StatusJson(const TWebSources& sources);

} // namespace av
