// The server's version file: read, then the decision an update check makes from it, for a
// check from the menu and an automatic one. A version part that is no number is reported as
// the check reports errors.
#include "FuzzSupport.h"

#include "update/VersionCheck.h"

using namespace av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TVersionInfo server = ReadVersionFile(body, QStringLiteral("https://auravox.example/"));
    TAnnouncedVersion announced;
    for (const bool manual : {true, false, false}) {
        try {
            const TUpdateAnswer answer =
                DecideUpdate(QStringLiteral(AURAVOX_VERSION_TEXT), server, manual, announced);
            if (!manual)
                avfuzz::Check(answer != TUpdateAnswer::NoUpdate,
                              "an automatic check says nothing when there is no update");
        } catch (const std::exception&) {
            // The check's own error report.
        }
    }
    try {
        const int order = CompareVersions(server.Version, QStringLiteral(AURAVOX_VERSION_TEXT));
        avfuzz::Check(CompareVersions(QStringLiteral(AURAVOX_VERSION_TEXT), server.Version) ==
                          -order,
                      "comparing the other way round gives the opposite", server.Version);
        avfuzz::Check(CompareVersions(server.Version, server.Version) == 0,
                      "a version equals itself", server.Version);
    } catch (const std::exception&) {
    }
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    avfuzz::WriteSeed(folder, QStringLiteral("newer.txt"),
                      "Version = 0.2.0.0\r\nURL = https://auravox.example/news\r\n"
                      "DownloadURL = https://auravox.example/auravox.deb\r\nDate = 11.12.2026\r\n");
    avfuzz::WriteSeed(folder, QStringLiteral("same.txt"),
                      "version=" AURAVOX_VERSION_TEXT "\nVERSION=" AURAVOX_VERSION_TEXT "\n");
    avfuzz::WriteSeed(folder, QStringLiteral("odd.txt"), "Version = 1..x.-2\nURL\n=\n");
}
