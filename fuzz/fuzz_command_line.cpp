// The command line: arguments (one per line of the input) read as the settings read them, the
// data folder resolved against the program folder as at start-up. Nothing is made on disk:
// the folders an argument names are only worked out.
#include "FuzzSupport.h"

#include "settings/CommandLine.h"
#include "settings/PathUtils.h"

using namespace av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList arguments = text.split(u'\n');
    const TCommandLine commandLine(arguments);

    avfuzz::Check(commandLine.DelayMs() >= 0, "a delay is never negative");
    if (const auto folder = commandLine.Option(QStringLiteral("Data"))) {
        // Taken as given: only quotes around the whole value go, nothing is added.
        avfuzz::Check(text.contains(*folder), "an option's value is a piece of the input", *folder);
        WithSlash(ResolvePath(QStringLiteral("/opt/auravox/"), *folder));
    }
    for (const QString& argument : arguments)
        avfuzz::Check(commandLine.HasArgument(argument), "every argument is found", argument);
    commandLine.Option(QStringLiteral("delay"));
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    avfuzz::WriteSeed(folder, QStringLiteral("data.txt"), "/Data=../data");
    avfuzz::WriteSeed(folder, QStringLiteral("delay.txt"),
                      "/Delay=1500\n\\data=\" /srv/air check \"");
    avfuzz::WriteSeed(folder, QStringLiteral("odd.txt"), "/Delay=-5\n/Delay=abc\n/=\n\\\n/Data");
}
