#pragma once

// Helpers shared by the fuzz targets. Every target defines LLVMFuzzerTestOneInput, run by
// libFuzzer in the clang build and by FuzzDriver.cpp over the committed corpus otherwise, and
// AuravoxFuzzSeeds, which writes the seed corpus with the program's own writers.

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace av {
class TSettings;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void AuravoxFuzzSeeds(const QString& folder);

namespace avfuzz {

// This process's private folder ("/" at the end), removed at exit.
const QString& Folder();
// Writes the bytes to a file below Folder (parents made) and returns its path.
QString WriteFile(const QString& relative, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// Empties Folder, so one input never sees the files of another.
void ClearFolder();

// Settings whose storage, data and program folders lie below Folder()/root, like the program's
// when started with "/Data=".
std::unique_ptr<av::TSettings> MakeSettings(const QString& root);

// A failed check: prints what does not hold and aborts, which libFuzzer reports as a crash and
// the corpus run as a failed test.
[[noreturn]] void Fail(const char* what, const QString& detail);
inline void Check(bool holds, const char* what, const QString& detail = QString()) {
    if (!holds)
        Fail(what, detail);
}

// The locales the date and time targets write and read in; the input's first byte picks one,
// so the corpus covers locales whose own forms Qt cannot read back.
QLocale LocaleOf(uint8_t choice);

// The input split into the locale choice and the rest.
struct TInput {
    QLocale Locale;
    QByteArray Bytes;
};
TInput SplitLocale(const uint8_t* data, size_t size);

// Writes a seed file into the corpus folder.
void WriteSeed(const QString& folder, const QString& name, const QByteArray& bytes);
// A seed with the locale byte in front.
void WriteSeed(const QString& folder, const QString& name, uint8_t locale, const QByteArray& bytes);
// The number of locales LocaleOf chooses from.
int LocaleCount();

} // namespace avfuzz
