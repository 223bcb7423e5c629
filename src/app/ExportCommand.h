#pragma once

#include "settings/CommonSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace av {

// The command line's export: "auravox [/Data=FOLDER] --export FROM TO FILE [--format PRESET]".
// FROM and TO are local date-times "yyyy-mm-ddThh:nn:ss"; FILE is a WAV file unless PRESET
// names a preset (a "Format" of the encoder list, letter case ignored, the first encoder that
// has it). The data folder, settings, archive and recording format are the program's own.
// Needs only a QCoreApplication; no window, no sound server.

// Whether the arguments (without the program path) ask for an export.
bool IsExportCommand(const QStringList& arguments);

// Runs the export of the arguments (without the program path, as
// QCoreApplication::arguments().mid(1)) for the running program. Progress, the stretches
// filled with silence and every failure go to standard error. Returns 0 when the file was
// made, 2 for arguments it cannot use, 1 when the range cannot be exported as asked (no sound
// in it above all), 3 when this machine failed to make it (the file could not be written, the
// encoder is missing or failed), 130 when it was interrupted (SIGINT or SIGTERM), which leaves
// no file.
int RunExportCommand(const QStringList& arguments);

// The same for the given program identity and command line (sources.Arguments); the lines that
// would go to standard error are handed to print.
int RunExportCommand(TSettingsSources sources, const std::function<void(const QString&)>& print);

} // namespace av
