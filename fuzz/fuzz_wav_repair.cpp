// The WAV repair at start: a leftover file repaired in place as the recorder does with its
// temporary folder, then read back: a repaired file opens, holds the data size the repair gave,
// and the repair changes nothing when run again.
#include "FuzzSupport.h"

#include "audio/wave/WaveFileStream.h"

using namespace av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray original(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = avfuzz::WriteFile(QStringLiteral("Temp/20261211-214500.wav"), original);
    qint64 dataSize = -1;
    try {
        dataSize = RepairWaveFile(path);
    } catch (const std::exception&) {
        // Not one of the recorder's files: it stays where it is, as it was.
        const QByteArray after = avfuzz::ReadFile(path);
        avfuzz::Check(after == original, "a file that cannot be repaired is left as it was");
        return 0;
    }
    const QByteArray repaired = avfuzz::ReadFile(path);
    avfuzz::Check(repaired.size() <= original.size(), "the repair never makes a file longer");

    // Opened as the leftover recovery opens it.
    TWaveFileStream stream(path, TWaveFileMode::OpenRead);
    stream.BeginRead();
    avfuzz::Check(stream.GetDataSize() == dataSize, "the repaired header gives the data size",
                  QStringLiteral("%1 / %2").arg(stream.GetDataSize()).arg(dataSize));
    stream.Close();

    // A second repair finds nothing to do.
    avfuzz::Check(RepairWaveFile(path) == dataSize, "a second repair gives the same size");
    avfuzz::Check(avfuzz::ReadFile(path) == repaired, "a second repair changes nothing");
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    const QString path = avfuzz::Folder() + QStringLiteral("seed.wav");
    // As a crash leaves them: the header written, data appended, sizes never patched.
    struct TSeed {
        const char* Name;
        quint16 Channels;
        quint16 Bits;
        qint64 Bytes;
        bool Reserve;
    };
    for (const TSeed& seed : {TSeed{"crashed_mono8.wav", 1, 8, 40, false},
                              TSeed{"crashed_stereo16_cut.wav", 2, 16, 41, false},
                              TSeed{"crashed_reserve.wav", 2, 16, 64, true}}) {
        {
            TWaveFileStream stream(path, TWaveFileMode::Create);
            stream.SetPCMFormat(8000, seed.Bits, seed.Channels);
            if (seed.Reserve)
                stream.SetPlannedDataSize(TWaveStream::kRF64PlanLimit);
            stream.BeginWrite();
        }
        QByteArray bytes = avfuzz::ReadFile(path);
        // The destructor patched the sizes; a crash would have left them zero.
        bytes.replace(4, 4, QByteArray(4, '\0'));
        bytes.replace(bytes.size() - 4, 4, QByteArray(4, '\0'));
        bytes.append(QByteArray(seed.Bytes, '\x41'));
        avfuzz::WriteSeed(folder, QString::fromLatin1(seed.Name), bytes);
    }
    // A file another program wrote, with a JUNK chunk longer than the recorder's own.
    QByteArray junk("RIFF\x50\0\0\0WAVEJUNK\x20\0\0\0", 20);
    junk += QByteArray(32, '\0');
    junk += QByteArray(
        "fmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x04\0\0\0", 32);
    junk += QByteArray(4, '\x80');
    avfuzz::WriteSeed(folder, QStringLiteral("foreign_junk32.wav"), junk);
}
