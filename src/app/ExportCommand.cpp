#include "app/ExportCommand.h"

#include "audio/export/ArchiveExport.h"
#include "audio/export/RangeExport.h"
#include "audio/export/RangeRecords.h"
#include "audio/recording/CaptureFormat.h"
#include "encoders/EncoderList.h"
#include "language/Lang.h"
#include "language/LanguageFiles.h"
#include "options/FolderOptions.h"
#include "options/FormStorage.h"
#include "options/Options.h"
#include "settings/IniFile32.h"

#include <QDateTime>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

namespace av {

namespace {

const QString ExportSwitch = QStringLiteral("--export");
const QString FormatSwitch = QStringLiteral("--format");

// Exit codes.
constexpr int ExitRefused = 1; // the range cannot be exported as asked (no sound in it)
constexpr int ExitBadArguments = 2;
constexpr int ExitFailed = 3; // this machine could not make it (writing, the encoder)
constexpr int ExitInterrupted = 130;

// What the command line asks for.
struct TExportArguments {
    QStringList Options; // "/Data=..." and the like, for the settings
    QString From;
    QString To;
    QString File;
    std::optional<QString> Preset;
};

// Splits the command line; nothing when it is no export the program understands.
std::optional<TExportArguments> ParseArguments(const QStringList& arguments) {
    TExportArguments parsed;
    bool exportSeen = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == ExportSwitch && !exportSeen) {
            if (i + 3 >= arguments.size())
                return std::nullopt;
            // Taken as they are: a FILE such as "/tmp/x.wav" is no option.
            parsed.From = arguments[i + 1];
            parsed.To = arguments[i + 2];
            parsed.File = arguments[i + 3];
            exportSeen = true;
            i += 3;
        } else if (argument == FormatSwitch && !parsed.Preset) {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            parsed.Preset = arguments[++i];
        } else if (argument.startsWith(u'/') || argument.startsWith(u'\\')) {
            parsed.Options.append(argument);
        } else {
            return std::nullopt;
        }
    }
    if (!exportSeen || (parsed.Preset && parsed.Preset->trimmed().isEmpty()))
        return std::nullopt;
    return parsed;
}

std::optional<TDateTime> ParseMoment(const QString& text) {
    const QDateTime moment =
        QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!moment.isValid())
        return std::nullopt;
    return ToDateTime(moment);
}

// The options as the program left them in its settings file, the storage folder and the
// archive's locale applied to the settings. Nothing is written back.
void LoadProgramOptions(TSettings& settings, TOptions& options) {
    const TIniFile32 ini(settings.SettingsFile, false);
    TFormStorage(options, QStringLiteral("Auravox")).Load(ini);
    settings.LoadArchiveLocale(ini);
    TakeFoldersFromOptions(options, settings);
}

// Set by SIGINT and SIGTERM while an export runs: the export stops and leaves no file.
std::atomic<bool> Interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    Interrupted.store(true);
}

// Routes SIGINT and SIGTERM to the flag while it lives.
class TInterruptGuard {
public:
    TInterruptGuard() {
        Interrupted.store(false);
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &FOldInt);
        sigaction(SIGTERM, &action, &FOldTerm);
    }
    ~TInterruptGuard() {
        sigaction(SIGINT, &FOldInt, nullptr);
        sigaction(SIGTERM, &FOldTerm, nullptr);
    }
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;

private:
    struct sigaction FOldInt {};
    struct sigaction FOldTerm {};
};

int Export(TSettingsSources sources, const std::function<void(const QString&)>& print) {
    const std::optional<TExportArguments> parsed = ParseArguments(sources.Arguments);
    // The settings come first, so that even a complaint about the arguments is in the
    // program's language.
    if (parsed)
        sources.Arguments = parsed->Options;
    // Only reads: runs beside a recorder on the same folder, whose lock and scratch it leaves.
    sources.Use = TDataFolderUse::Read;
    TSettings settings(sources);
    TOptions options;
    LoadProgramOptions(settings, options);
    LoadChosenLanguageMessages(settings);
    if (!parsed) {
        print(LangText(QStringLiteral("ExportUsage")));
        return ExitBadArguments;
    }
    const std::optional<TDateTime> from = ParseMoment(parsed->From);
    const std::optional<TDateTime> to = ParseMoment(parsed->To);
    for (const auto& [moment, text] : {std::pair{from, parsed->From}, std::pair{to, parsed->To}}) {
        if (!moment) {
            print(LangFormat(QStringLiteral("ExportBadMoment"), {text}));
            print(LangText(QStringLiteral("ExportUsage")));
            return ExitBadArguments;
        }
    }

    TEncoderList encoders;
    if (parsed->Preset)
        encoders.LoadFromFile(settings.EncodersFile);
    TRangeExportRequest request;
    try {
        request = MakeRangeExportRequest(
            options, encoders, {*from, *to, parsed->File, parsed->Preset.value_or(QString())});
    } catch (const EExportError& error) {
        print(error.Message());
        return ExitBadArguments;
    }

    TRangeExport exporter(LoadRangeRecords(settings, request.From, request.To));
    int shown = -10; // the last tenth printed
    exporter.SetProgress([&print, &shown](double fraction) {
        // Every tenth, so a log is not flooded.
        const int percent = static_cast<int>(fraction * 100.0);
        if (percent / 10 != shown / 10 || (percent == 100 && shown != 100)) {
            shown = percent;
            print(QStringLiteral("%1%").arg(percent));
        }
    });
    const TInterruptGuard interrupts;
    exporter.SetCancelFlag(&Interrupted);
    const TRangeExportResult result = exporter.Run(request);
    for (const QString& problem : result.Problems)
        print(problem);
    if (result.Cancelled) {
        print(LangText(QStringLiteral("ExportCancelled")));
        return ExitInterrupted;
    }
    for (const TExportGap& gap : result.Gaps)
        print(LangFormat(QStringLiteral("ExportGap"),
                         {ExportMomentText(gap.From), ExportMomentText(gap.To)}));
    print(LangFormat(QStringLiteral("ExportDone"), {result.File}));
    return 0;
}

} // namespace

bool IsExportCommand(const QStringList& arguments) {
    return arguments.contains(ExportSwitch);
}

int RunExportCommand(const QStringList& arguments) {
    TSettingsSources sources = TSettingsSources::FromApplication();
    sources.Arguments = arguments;
    return RunExportCommand(std::move(sources), [](const QString& line) {
        std::fprintf(stderr, "auravox: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    });
}

int RunExportCommand(TSettingsSources sources, const std::function<void(const QString&)>& print) {
    try {
        return Export(std::move(sources), print);
    } catch (const EExportFailed& error) {
        print(error.Message());
        return ExitFailed;
    } catch (const EExportError& error) {
        print(error.Message());
        return ExitRefused;
    } catch (const EAuravoxError& error) {
        print(error.Message());
    } catch (const std::exception& error) {
        print(QString::fromUtf8(error.what()));
    }
    return ExitFailed;
}

} // namespace av
