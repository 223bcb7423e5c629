// The WAV header reader of the playback and leftover paths: any file opened for reading as the
// recorder's stream opens it, its sound read to the end, and the WAV length reader asked too.
// Sizes the header gives never lead past the file.
#include "FuzzSupport.h"

#include "WaveSeeds.h"
#include "audio/wave/WaveFileStream.h"
#include "journal/SoundFileInfo.h"

#include <QFileInfo>

#include <vector>

using namespace av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = avfuzz::WriteFile(
        QStringLiteral("input.wav"),
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    WavFileLength(path);
    try {
        TWaveFileStream stream(path, TWaveFileMode::OpenRead);
        stream.BeginRead();
        const qint64 dataSize = stream.GetDataSize();
        avfuzz::Check(
            dataSize >= 0 && stream.DataStart() + dataSize <= static_cast<qint64>(size),
            "the data lies inside the file",
            QStringLiteral("%1 + %2 > %3").arg(stream.DataStart()).arg(dataSize).arg(size));
        std::vector<char> buffer(4096);
        qint64 total = 0;
        for (;;) {
            const qint64 read = stream.Read(buffer.data(), static_cast<qint64>(buffer.size()));
            if (read <= 0)
                break;
            total += read;
        }
        avfuzz::Check(total == dataSize, "all the data is read, and no more",
                      QStringLiteral("%1 of %2").arg(total).arg(dataSize));
        stream.Close();
    } catch (const std::exception&) {
        // Not a WAV file the stream reads: the caller reports it.
    }
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    avfuzz::WriteWaveSeeds(folder);
}
