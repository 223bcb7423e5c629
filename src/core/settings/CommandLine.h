#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace av {

// The program's command-line options: arguments of the form "/Name=value" or "\Name=value",
// the name compared without regard to case, the value trimmed and stripped of double quotes.
// When an option is given several times the last one counts.
class TCommandLine {
public:
    explicit TCommandLine(QStringList arguments);

    // The value of the option, or nothing when it is absent. An argument without "=" has an
    // empty value.
    std::optional<QString> Option(const QString& name) const;
    bool HasArgument(const QString& argument) const;

    // Milliseconds of "Delay": 0 when absent, not a number, or not positive.
    int DelayMs() const;

    // The text printed for --help.
    static QString HelpText();
    // Prints the help to stdout when the arguments ask for it ("--help", "-h"): the program
    // then ends before it sets anything up.
    static bool PrintHelpIfAsked(int argc, const char* const argv[]);
    // The application's name and version, as the settings folder and the about texts use them.
    static void NameApplication();

private:
    QStringList FArguments;
};

} // namespace av
