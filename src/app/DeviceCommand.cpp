/*
 * Runs the windowless device commands. IsDeviceCommand spots the two switches. The backend-taking
 * RunDeviceCommand parses the arguments, then either prints the capture sources or stores the
 * chosen one in the folder's settings file. The argument-list overload connects it to the system
 * backend, stdout and stderr. Slash options are split off for the settings, and the language
 * messages are loaded before parsing, so even the usage complaint is translated.
 */
#include "app/DeviceCommand.h"

#include "audio/capture/CaptureBackend.h"
#include "language/Lang.h"
#include "language/LanguageFiles.h"
#include "settings/IniFile32.h"

#include <cstdio>

namespace av {

namespace {

const QString ListSwitch = QStringLiteral("--list-devices");
const QString DeviceSwitch = QStringLiteral("--device");
const QString Section = QStringLiteral("Auravox");

// Exit codes as the header gives them: 1 for the server or settings, 2 for arguments or an unknown
// source.
constexpr int ExitFailed = 1;
constexpr int ExitBadArguments = 2;

} // namespace

bool IsDeviceCommand(const QStringList& arguments) {
    return arguments.contains(ListSwitch) || arguments.contains(DeviceSwitch);
}

int RunDeviceCommand(TSettingsSources sources, TCaptureBackend& backend,
                     const std::function<void(const QString&)>& print,
                     const std::function<void(const QString&)>& complain) {
    std::optional<QString> wanted;
    QStringList options;
    bool list = false;
    // The full list is kept, because sources.Arguments is next cut down to the slash options the
    // settings understand.
    const QStringList arguments = sources.Arguments;
    for (const QString& argument : arguments)
        if (argument.startsWith(u'/') || argument.startsWith(u'\\'))
            options.append(argument);
    sources.Arguments = options;
    {
        // The settings only read first, so that every line is in the program's language.
        TSettingsSources reading = sources;
        // Read-only, only to learn the chosen language.
        reading.Use = TDataFolderUse::Read;
        LoadChosenLanguageMessages(TSettings(reading));
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == ListSwitch) {
            list = true;
        } else if (arguments[i] == DeviceSwitch && i + 1 < arguments.size() && !wanted) {
            wanted = arguments[++i];
        } else if (arguments[i].startsWith(u'/') || arguments[i].startsWith(u'\\')) {
            continue;
        } else if (arguments[i] != QStringLiteral("--headless")) {
            complain(LangText(QStringLiteral("DeviceCommandUsage")));
            return ExitBadArguments;
        }
    }
    // Exactly one of listing and choosing: both or neither gives 2.
    if (list == wanted.has_value()) {
        complain(LangText(QStringLiteral("DeviceCommandUsage")));
        return ExitBadArguments;
    }

    const QList<TDSDevice> devices = backend.EnumerateDevices();
    if (devices.isEmpty()) {
        const QString error = backend.ErrorText();
        complain(LangText(QStringLiteral("NoDevicesFound")) + u' ' +
                 (error.isEmpty() ? LangText(QStringLiteral("SoundServerNoCaptureDevice"))
                                  : LangFormat(QStringLiteral("SoundServerUnreachable"), {error})));
        // Returns 0 only when listing and the backend reported no error. A device choice with no
        // devices, or any server error, returns 1.
        return error.isEmpty() && list ? 0 : ExitFailed;
    }
    if (list) {
        for (const TDSDevice& device : devices)
            print(device.Guid + u'\t' + device.Name);
        return 0;
    }

    qsizetype index = -1;
    // Takes the first source whose Guid or Name matches. The loop stops once index is set.
    for (qsizetype i = 0; i < devices.size() && index < 0; ++i)
        if (devices[i].Guid == *wanted || devices[i].Name == *wanted)
            index = i;
    if (index < 0) {
        complain(LangFormat(QStringLiteral("DeviceCommandUnknown"), {*wanted}));
        return ExitBadArguments;
    }
    // The folder's own settings, taken as a recorder takes them: a recorder running on the
    // folder refuses this (it would write its own choice over it when it saves).
    TSettings settings(sources);
    TIniFile32 ini(settings.SettingsFile, false);
    ini.WriteString(Section, QStringLiteral("DevList_DeviceName"), devices[index].Name);
    // The index is the source's position in this enumeration.
    ini.WriteInteger(Section, QStringLiteral("DevList_ItemIndex"), index);
    ini.UpdateFile();
    print(LangFormat(QStringLiteral("DeviceCommandStored"),
                     {devices[index].Name, settings.SettingsFile}));
    return 0;
}

int RunDeviceCommand(const QStringList& arguments) {
    TSettingsSources sources = TSettingsSources::FromApplication();
    sources.Arguments = arguments;
    // Each printed line is converted to the local 8-bit encoding and flushed at once.
    const auto toStream = [](std::FILE* stream) {
        return [stream](const QString& line) {
            std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
            std::fflush(stream);
        };
    };
    try {
        const std::unique_ptr<TCaptureBackend> backend = MakeSystemCaptureBackend();
        return RunDeviceCommand(
            std::move(sources), *backend, toStream(stdout), [](const QString& line) {
                std::fprintf(stderr, "auravox: %s\n", line.toLocal8Bit().constData());
            });
    } catch (const std::exception& e) {
        // Failures in making the backend or in the run print here and end with exit code 1.
        std::fprintf(stderr, "auravox: %s\n", e.what());
    }
    return ExitFailed;
}

} // namespace av
