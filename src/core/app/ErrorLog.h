#pragma once

#include <QString>

namespace av {

// Appends an unexpected error with its details and the moment to the crash log file, so that
// an error shown while nobody watched can still be read later. Never raises.
void AppendErrorLog(const QString& path, const QString& message, const QString& details);

} // namespace av
