// Start-up's repair of a damaged leftover: a WAV file whose header has no "data" tag (zeros
// after "fmt ", as a crash during the header write can leave), 64 MiB by default. The chunk
// walk gives up after a bounded number of chunks instead of reading the file 8 bytes at a time.
#include "audio/wave/WaveFileStream.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace av;

int main(int argc, char** argv) {
    const qint64 mebibytes = argc > 1 ? std::atoll(argv[1]) : 64;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/20261211-214500.wav");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray header(
            "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 36);
        file.write(header);
        const QByteArray zeros(1 << 20, '\0');
        for (qint64 i = 0; i < mebibytes; ++i)
            file.write(zeros);
    }

    QElapsedTimer timer;
    timer.start();
    QString outcome = QStringLiteral("repaired");
    try {
        RepairWaveFile(path);
    } catch (const std::exception& e) {
        outcome = QString::fromUtf8(e.what());
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("%lld MiB without a data tag: %.4f s (%s)\n", static_cast<long long>(mebibytes),
                seconds, qPrintable(outcome));
    return 0;
}
