#pragma once

#include "settings/CommonSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace av {

class TCaptureBackend;

// Choosing the input without a window:
//   auravox --list-devices              prints the capture sources, one a line: the source's
//                                       name, a tab, its description (what the settings keep)
//   auravox /Data=FOLDER --device NAME  stores the source NAME (its name or its description)
//                                       as the chosen device in that folder's settings
// Both need only a QCoreApplication and the sound server.

// Whether the arguments (without the program path) ask for one of them.
bool IsDeviceCommand(const QStringList& arguments);

// Runs it. Lines for standard output go to print, problems to complain. Returns 0 when done, 1
// when the sound server cannot be reached or the settings cannot be written (a recorder holds
// the folder, above all), 2 for a source that is not listed or bad arguments.
int RunDeviceCommand(TSettingsSources sources, TCaptureBackend& backend,
                     const std::function<void(const QString&)>& print,
                     const std::function<void(const QString&)>& complain);

// The same for the running program, on the system's sound server, stdout and stderr.
int RunDeviceCommand(const QStringList& arguments);

} // namespace av
