#pragma once

#include "audio/wave/WaveStream.h"

#include <QFile>
#include <QString>

namespace av {

enum class TWaveFileMode {
    Create,        // a new file, replacing any existing one, for writing (and reading back)
    OpenRead,      // an existing file, read only
    OpenReadWrite, // an existing file, read and write (repair, overwriting data in place)
};

namespace wave_detail {

// Opens the file before TWaveStream is made and closes it after TWaveStream is gone: as a base
// listed first it outlives the patching of the header in ~TWaveStream.
class TOwnedWaveFile {
protected:
    TOwnedWaveFile(const QString& fileName, TWaveFileMode mode);
    QFile FFile;
};

} // namespace wave_detail

// A WAV file stream on a file that it opens and owns. Raises EInOutError ("Cannot create file",
// "Cannot open file" with the file name and the system's reason) when the file cannot be opened.
// Files are unbuffered: each append reaches the system at once and a full disk fails that append.
class TWaveFileStream : private wave_detail::TOwnedWaveFile, public TWaveStream {
public:
    TWaveFileStream(const QString& fileName, TWaveFileMode mode);

    QFile& File() { return FFile; }
};

// Gives a WAV file left unfinished by a crash (a header with zero sizes) the sizes of the data it
// holds: everything after the "data" chunk header counts as data, cut to whole frames. Returns
// the data size. Raises EWaveStreamError when the file is not a WAV file with a "fmt " and a
// "data" chunk, and EInOutError when it cannot be opened or written.
qint64 RepairWaveFile(const QString& fileName);

} // namespace av
