#pragma once

#include <QByteArray>
#include <QString>

namespace av {

// A file that came damaged from outside (a hand edit, a power cut, a disk fault) is kept as it
// was before a save replaces it: the new content cannot hold what was unreadable, nor its exact
// bytes. Settings and schedule files share this.

// Where a damaged file is kept: the name + ".bad".
QString DamagedCopyName(const QString& fileName);

// Copies the bytes the file held when it was read to DamagedCopyName (through
// WriteFileReplacing, replacing an older copy), unless they are what this process wrote there
// itself (NoteOwnWrite): whatever damage that content still holds was kept when the file was
// first overwritten, in its original bytes, which a second copy would replace. Raises
// EInOutError naming the copy when it cannot be written; the caller then writes nothing.
void KeepDamagedOriginal(const QString& fileName, const QByteArray& original);

// The file now holds these bytes, written by this process.
void NoteOwnWrite(const QString& fileName, const QByteArray& data);

} // namespace av
