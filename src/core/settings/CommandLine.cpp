/*
 * Answers queries about the program's arguments. Option scans every argument for a "/" or "\" key
 * that matches the name without regard to case, then trims the value and strips surrounding
 * quotes. DelayMs builds on Option to give a non-negative number. The static helpers work without
 * an instance: PrintHelpIfAsked reads the raw argv, NameApplication sets the application's
 * identity, and HelpText supplies the usage text.
 */
#include "settings/CommandLine.h"

#include <QCoreApplication>

#include <cstdio>

namespace av {

TCommandLine::TCommandLine(QStringList arguments) : FArguments(std::move(arguments)) {}

// The loop never stops at the first match, so with "/Data=a /Data=b" the result is "b".
std::optional<QString> TCommandLine::Option(const QString& name) const {
    std::optional<QString> result;
    for (const QString& argument : FArguments) {
        const qsizetype eq = argument.indexOf(u'=');
        const QString key = (eq < 0 ? argument : argument.left(eq)).trimmed();
        // The length check comes first, so "/" alone or a longer name such as "/DataX" can never
        // match "Data".
        if (key.size() != name.size() + 1 || (key[0] != u'/' && key[0] != u'\\'))
            continue;
        if (key.mid(1).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // "/Data" with no "=" yields an empty value, which is present but empty, unlike a missing
        // option that yields nullopt.
        QString value = eq < 0 ? QString() : argument.mid(eq + 1).trimmed();
        // Only quotes around the whole value (a Windows-style command line) are not part of
        // it: a quote inside a folder name is kept, so the folder is the one that was named.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        result = value;
    }
    return result;
}

bool TCommandLine::HasArgument(const QString& argument) const {
    // Compares whole arguments without regard to case, so "--HEADLESS" matches "--headless";
    // options with "=" values are not found this way.
    return FArguments.contains(argument, Qt::CaseInsensitive);
}

int TCommandLine::DelayMs() const {
    const auto value = Option(QStringLiteral("Delay"));
    if (!value)
        return 0;
    bool ok = false;
    const int ms = value->toInt(&ok);
    // "abc", "0" and "-5" all give 0, so a negative or unreadable delay never makes the program
    // wait.
    return ok && ms > 0 ? ms : 0;
}

bool TCommandLine::PrintHelpIfAsked(int argc, const char* const argv[]) {
    // Compares the raw argv bytes exactly and with regard to case, unlike HasArgument; index 0,
    // the program path, is skipped.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(HelpText().toLocal8Bit().constData(), stdout);
            return true;
        }
    }
    return false;
}

void TCommandLine::NameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Auravox"));
    // The version text comes from a compile-time macro, the same one Init copies into Version.
    QCoreApplication::setApplicationVersion(QStringLiteral(AURAVOX_VERSION_TEXT));
}

QString TCommandLine::HelpText() {
    return QStringLiteral(
        "Usage: auravox [/Data=FOLDER] [/Delay=MS] [--headless]\n"
        "       auravox [/Data=FOLDER] --export FROM TO FILE [--format PRESET]\n"
        "       auravox --list-devices | auravox [/Data=FOLDER] --device SOURCE\n"
        "\n"
        "Records a sound input around the clock into a day-folder archive.\n"
        "\n"
        "Options (\"/\" or \"\\\" before the name; the name in any case):\n"
        "  /Data=FOLDER  keep settings (Ini/) and scratch files (Temp/) in FOLDER;\n"
        "                a relative FOLDER is taken from the program folder\n"
        "  /Delay=MS     wait MS milliseconds before starting (for example until the\n"
        "                sound server is up after boot)\n"
        "  --headless    run without a window (also when there is no display): events\n"
        "                go to stderr, records start whenever the schedule wants one,\n"
        "                SIGHUP reloads the settings, SIGTERM closes in order\n"
        "  --export FROM TO FILE\n"
        "                write the archive's sound from FROM to TO (local date-times\n"
        "                yyyy-mm-ddThh:nn:ss, at most 24 hours apart) into FILE: WAV,\n"
        "                or compressed with --format PRESET of the encoder list\n"
        "  --list-devices\n"
        "                print the sound server's capture sources, one a line: the\n"
        "                source's name, a tab, its description; then exit\n"
        "  --device SOURCE\n"
        "                store SOURCE (a name or description from --list-devices) as\n"
        "                the recording device in the data folder's settings; then exit\n"
        "  --help        print this text and exit\n");
}

} // namespace av
