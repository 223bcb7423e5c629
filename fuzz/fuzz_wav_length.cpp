// The WAV length reader of the journal and of finishing: any file, then the length as a span
// of days, which is never negative.
#include "FuzzSupport.h"

#include "WaveSeeds.h"
#include "journal/SoundFileInfo.h"

using namespace av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = avfuzz::WriteFile(
        QStringLiteral("20261211-214500.wav"),
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (const auto length = WavFileLength(path))
        avfuzz::Check(*length >= 0, "a length is never negative", QString::number(*length));
    StartFromFileName(QStringLiteral("20261211-214500.wav"));
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    avfuzz::WriteWaveSeeds(folder);
}
