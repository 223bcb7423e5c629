/*
 * Opens and owns the file behind a WAV stream, and mends files that a crash left unfinished. The
 * TOwnedWaveFile base opens the QFile first, so the TWaveStream base built on &FFile finds the
 * device open and takes its position as the header start. RepairWaveFile opens an existing file
 * for append, which reads the header layout and counts everything after FDataStart as data. It
 * then trims a partial last frame, and Close writes the RIFF and data sizes from the file's
 * length.
 */
#include "audio/wave/WaveFileStream.h"

#include "files/OpenFileHolder.h"
#include "files/TextFiles.h"

namespace av {

namespace wave_detail {

TOwnedWaveFile::TOwnedWaveFile(const QString& fileName, TWaveFileMode mode) : FFile(fileName) {
    QIODevice::OpenMode openMode = QIODevice::Unbuffered;
    switch (mode) {
    case TWaveFileMode::Create:
        openMode |= QIODevice::ReadWrite | QIODevice::Truncate;
        break;
    case TWaveFileMode::OpenRead:
        openMode |= QIODevice::ReadOnly;
        break;
    case TWaveFileMode::OpenReadWrite:
        // ExistingOnly makes a missing file fail to open here, rather than repair creating an
        // empty one.
        openMode |= QIODevice::ReadWrite | QIODevice::ExistingOnly;
        break;
    }
    if (!FFile.open(openMode)) {
        const QString what = mode == TWaveFileMode::Create ? QStringLiteral("Cannot create file")
                                                           : QStringLiteral("Cannot open file");
        throw EInOutError(QStringLiteral("%1 \"%2\". %3").arg(what, fileName, FFile.errorString()));
    }
    // A file being written is no crash's leftover to another recorder that shares the folder.
    if (mode == TWaveFileMode::Create)
        MarkFileInUse(FFile.handle());
}

} // namespace wave_detail

TWaveFileStream::TWaveFileStream(const QString& fileName, TWaveFileMode mode)
    : TOwnedWaveFile(fileName, mode), TWaveStream(&FFile) {}

qint64 RepairWaveFile(const QString& fileName) {
    TWaveFileStream stream(fileName, TWaveFileMode::OpenReadWrite);
    stream.BeginAppend();
    const qint64 blockAlign = stream.Format().BlockAlign;
    qint64 dataSize = stream.GetDataSize();
    // A write cut short by the crash may end in part of a frame.
    if (blockAlign > 1 && dataSize % blockAlign != 0) {
        // Example: block align 4 and 10 001 data bytes leave 10 000, so the file is cut at
        // DataStart + 10 000 and Close then reads that length back as the data size.
        dataSize -= dataSize % blockAlign;
        if (!stream.File().resize(stream.DataStart() + dataSize))
            throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2")
                                  .arg(fileName, stream.File().errorString()));
    }
    stream.Close();
    return dataSize;
}

} // namespace av
