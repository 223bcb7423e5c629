/*
 * WAV streams over a QIODevice. TCustomWaveStream keeps a position within the sound data and
 * clamps reads, writes and seeks to the data size its subclass reports. TCustomWaveStream2 keeps
 * the format record's bytes in a QByteArray. TWaveStream lays the RIFF header on the inner device.
 * A TWaveStream is begun for writing with zero sizes in its header, or opened from an existing
 * header either for reading with a fixed data size or for appending. Data positions map to
 * FDataStart + position on the device, and the header's sizes are written only by CloseData, from
 * Close or the destructor.
 */
#include "audio/wave/WaveStream.h"

#include "audio/wave/WaveHeader.h"
#include "files/TextFiles.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>

namespace av {

// ---- TCustomWaveStream

qint64 TCustomWaveStream::Read(void* buffer, qint64 count) {
    const qint64 size = GetDataSize();
    if (size >= 0) {
        // With a known size the position is pulled back to the end first: size 100, position 120
        // and count 50 read 0 bytes, not a negative count.
        FPosition = qMin(FPosition, size);
        count = qMin(count, size - FPosition);
    }
    const qint64 read = ReadData(buffer, qMax<qint64>(count, 0));
    FPosition += read;
    return read;
}

qint64 TCustomWaveStream::Write(const void* buffer, qint64 count) {
    const qint64 size = GetDataSize();
    // A write past the end starts at the end instead, so appended sound leaves no gap in the data.
    if (size >= 0 && size < FPosition)
        FPosition = size;
    const qint64 written = WriteData(buffer, qMax<qint64>(count, 0));
    FPosition += written;
    return written;
}

qint64 TCustomWaveStream::Seek(qint64 offset, TSeekOrigin origin) {
    const qint64 size = GetDataSize();
    switch (origin) {
    case soBeginning:
        FPosition = offset;
        break;
    case soCurrent:
        FPosition += offset;
        break;
    case soEnd:
        FPosition = offset + size;
        break;
    }
    // Seeks never pass the end of known data nor go below 0: from 40, soCurrent with -500 gives 0,
    // and soEnd with 10 on 100 bytes gives 100.
    if (size >= 0)
        FPosition = qMin(FPosition, size);
    FPosition = qMax<qint64>(FPosition, 0);
    return FPosition;
}

// Does nothing: the data size follows only from what is written.
void TCustomWaveStream::SetSize(qint64 /*newSize*/) {}

void TCustomWaveStream::WriteBuffer(const void* buffer, qint64 count) {
    // A short count becomes EInOutError, so WriteBuffer either writes every byte or raises.
    if (count > 0 && Write(buffer, count) != count)
        throw EInOutError(QStringLiteral("Stream write error"));
}

void TCustomWaveStream::ReadBuffer(void* buffer, qint64 count) {
    if (count > 0 && Read(buffer, count) != count)
        throw EInOutError(QStringLiteral("Stream read error"));
}

qint64 TCustomWaveStream::Size() {
    // Seeks to the end and back, so the result is clamped as Seek clamps and the position is kept.
    const qint64 position = Seek(0, soCurrent);
    const qint64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

// The base holds no data; subclasses move the bytes, while Read and Write keep the position.
qint64 TCustomWaveStream::ReadData(void* /*buffer*/, qint64 /*count*/) {
    return 0;
}

qint64 TCustomWaveStream::WriteData(const void* /*buffer*/, qint64 /*count*/) {
    return 0;
}

void TCustomWaveStream::SetPCMFormat(quint32 samplesPerSec, quint16 bitsPerSample,
                                     quint16 channels) {
    // The format storage is sized to the full record before copying, since GetFormat points only
    // at storage of the current size.
    SetFormatSize(kWaveFormatRecordSize);
    const QByteArray record =
        EncodeWaveFormat(PcmWaveFormat(samplesPerSec, bitsPerSample, channels));
    std::copy(record.cbegin(), record.cend(), GetFormat());
}

TWaveFormatRecord TCustomWaveStream::Format() {
    return DecodeWaveFormat(GetFormat(), GetFormatSize());
}

// ---- TCustomWaveStream2

TCustomWaveStream2::~TCustomWaveStream2() {
    TCustomWaveStream2::SetFormatSize(0);
}

char* TCustomWaveStream2::GetFormat() {
    // Null for an empty format, so DecodeWaveFormat gives the default record instead of reading
    // through an empty buffer.
    return FFormat.isEmpty() ? nullptr : FFormat.data();
}

int TCustomWaveStream2::GetFormatSize() const {
    return static_cast<int>(FFormat.size());
}

void TCustomWaveStream2::SetFormatSize(int size) {
    // Zero or less empties the format; growing pads with zero bytes.
    if (size <= 0)
        FFormat.clear();
    else
        FFormat.resize(size, '\0');
}

// ---- TWaveStream

namespace {

const QString kTextAlreadyOpened = QStringLiteral("Stream has already been opened");
const QString kTextFormatInvalid = QStringLiteral("Format is invalid");
const QString kTextNotOpened = QStringLiteral("Stream not opend");

// A 32-bit size field's value: sizes that do not fit become the "does not fit" marker.
quint32 SizeField(qint64 size) {
    // A negative size, or one of kSizeUnknown or more, gives the marker, which ReadWaveLayout
    // reads back as ds64's size in RF64 or as data running to the end.
    return size >= 0 && size < static_cast<qint64>(kSizeUnknown) ? static_cast<quint32>(size)
                                                                 : kSizeUnknown;
}

} // namespace

// The device's current position is where the header starts, so the WAV may sit inside a larger
// stream; every position stored here is absolute on the device.
TWaveStream::TWaveStream(QIODevice* stream) : FStream(stream), FStartPos(stream->pos()) {}

TWaveStream::~TWaveStream() {
    // A stream opened for reading has a fixed size and keeps its header as found; only written or
    // appended streams get their sizes here.
    if (FOpened && !FFixedSize) {
        try {
            CloseData();
        } catch (const EAuravoxError&) {
            // A destructor cannot report; Close is the way to see this failure.
        }
    }
}

void TWaveStream::SetOpened(bool value) {
    // False does nothing; ending goes through Close.
    if (value)
        BeginWrite();
}

void TWaveStream::BeginWrite() {
    if (FOpened)
        throw EWaveStreamError(kTextAlreadyOpened);
    // The format must be set first, for its bytes go into the header written here.
    if (GetFormatSize() == 0)
        throw EWaveStreamError(kTextFormatInvalid);
    FOpened = true;

    // The final tags with zero sizes stand in for the RIFF header until CloseData.
    QByteArray header;
    AppendTag(header, kTagRiff);
    AppendLittleEndian<quint32>(header, 0);
    AppendTag(header, kTagWave);
    // RF64 needs a ds64 chunk before the data; it cannot be added once data follows the header,
    // so a record planned near 4 GiB reserves its room as a JUNK chunk of the same size.
    FReservePos = -1;
    // Example: a planned size at or above kRF64PlanLimit puts an 8-byte chunk header and
    // kDs64BodySize zero bytes between WAVE and fmt, and FReservePos marks where CloseData may
    // turn them into ds64.
    if (FPlannedDataSize >= kRF64PlanLimit) {
        FReservePos = FStartPos + header.size();
        AppendTag(header, kTagJunk);
        AppendLittleEndian<quint32>(header, kDs64BodySize);
        header.append(kDs64BodySize, '\0');
    }
    AppendTag(header, kTagFmt);
    AppendLittleEndian<quint32>(header, static_cast<quint32>(GetFormatSize()));
    header.append(GetFormat(), GetFormatSize());
    if (GetFormatSize() % 2 != 0)
        header.append('\0'); // chunks are word-aligned
    // Without the reserve and with the 18-byte record, the data header sits at FStartPos + 12 + 26
    // = FStartPos + 38, and sound starts 8 bytes later.
    FDataHeaderPos = FStartPos + header.size();
    AppendTag(header, kTagData);
    AppendLittleEndian<quint32>(header, 0);
    FDataStart = FStartPos + header.size();

    SeekInner(*FStream, FStartPos);
    WriteInner(*FStream, header);
}

void TWaveStream::OpenExisting(bool fixedSize) {
    if (FOpened)
        throw EWaveStreamError(kTextAlreadyOpened);
    const TWaveLayout layout = ReadWaveLayout(*FStream, FStartPos);
    SetFormatSize(static_cast<int>(layout.Format.size()));
    std::copy(layout.Format.cbegin(), layout.Format.cend(), GetFormat());
    FReservePos = layout.ReservePos;
    FDataHeaderPos = layout.DataHeaderPos;
    FDataStart = layout.DataStart;
    FFixedSize = fixedSize;
    if (fixedSize) {
        // The header's size is trusted only as far as the file holds: a claimed 1000 bytes with
        // 600 present gives 600, and -1 takes all that is present.
        const qint64 available = qMax<qint64>(FStream->size() - FDataStart, 0);
        FFixedDataSize = layout.DataSize < 0 ? available : qMin(layout.DataSize, available);
    }
    FOpened = true;
    Seek(0, soBeginning);
}

void TWaveStream::BeginRead() {
    OpenExisting(true);
}

void TWaveStream::BeginAppend() {
    OpenExisting(false);
    // Appending continues after the device's last byte whatever the header said, because an
    // unfixed stream's data size is the device length minus FDataStart.
    Seek(0, soEnd);
}

void TWaveStream::CloseData() {
    const qint64 riffSize = FStream->size() - FStartPos - 8;
    const qint64 dataSize = GetDataSize();
    // RF64 only when room was reserved and the RIFF size no longer fits 32 bits; a large file
    // without the reserve stays RIFF with kSizeUnknown in its fields.
    const bool rf64 = FReservePos >= 0 && riffSize >= static_cast<qint64>(kSizeUnknown);

    QByteArray riff;
    AppendTag(riff, rf64 ? kTagRf64 : kTagRiff);
    AppendLittleEndian<quint32>(riff, rf64 ? kSizeUnknown : SizeField(riffSize));
    AppendTag(riff, kTagWave);
    SeekInner(*FStream, FStartPos);
    WriteInner(*FStream, riff);

    if (FReservePos >= 0) {
        // ds64 (EBU Tech 3306) while the sizes need it; a JUNK chunk again otherwise.
        QByteArray reserve;
        AppendTag(reserve, rf64 ? kTagDs64 : kTagJunk);
        AppendLittleEndian<quint32>(reserve, kDs64BodySize);
        // The ds64 body is the RIFF size, the data size, the frame count (0 when block align is 0)
        // and an empty table: 8 + 8 + 8 + 4 = 28 bytes.
        if (rf64) {
            const quint16 blockAlign = Format().BlockAlign;
            AppendLittleEndian<qint64>(reserve, riffSize);
            AppendLittleEndian<qint64>(reserve, dataSize);
            AppendLittleEndian<qint64>(reserve, blockAlign > 0 ? dataSize / blockAlign : 0);
            AppendLittleEndian<quint32>(reserve, 0); // no table of other chunk sizes
        } else {
            reserve.append(kDs64BodySize, '\0');
        }
        SeekInner(*FStream, FReservePos);
        WriteInner(*FStream, reserve);
    }

    QByteArray data;
    AppendTag(data, kTagData);
    AppendLittleEndian<quint32>(data, rf64 ? kSizeUnknown : SizeField(dataSize));
    SeekInner(*FStream, FDataHeaderPos);
    WriteInner(*FStream, data);

    SeekInner(*FStream, FStream->size());
}

void TWaveStream::Close() {
    // A fixed-size stream was only read, so its header stays; clearing FOpened also keeps the
    // destructor from writing the sizes again.
    if (FOpened && !FFixedSize)
        CloseData();
    FOpened = false;
}

qint64 TWaveStream::GetDataSize() const {
    // An unopened stream reports 0, so Read, Write and Seek all clamp to the start.
    if (!FOpened)
        return 0;
    if (FFixedSize)
        return FFixedDataSize;
    return FStream->size() - FDataStart;
}

qint64 TWaveStream::ReadData(void* buffer, qint64 count) {
    if (!FOpened)
        throw EWaveStreamError(kTextNotOpened);
    // The position lives in this stream, not in the device, so each access seeks to FDataStart +
    // position first.
    SeekInner(*FStream, FDataStart + Position());
    return ReadInner(*FStream, static_cast<char*>(buffer), count);
}

qint64 TWaveStream::WriteData(const void* buffer, qint64 count) {
    if (!FOpened)
        throw EWaveStreamError(kTextNotOpened);
    // Fixed-size streams only overwrite in place: with 1000 data bytes, a write of 50 at position
    // 990 writes 10, which WriteBuffer then raises as short.
    if (FFixedSize)
        count = qBound<qint64>(0, FFixedDataSize - Position(), count);
    SeekInner(*FStream, FDataStart + Position());
    try {
        return WriteInner(*FStream, static_cast<const char*>(buffer), count);
    } catch (const EInOutError&) {
        // A failed append may leave part of a frame behind: the sound ends on the last whole
        // frame, so every later reader sees whole samples.
        const qint64 blockAlign = Format().BlockAlign;
        auto* file = qobject_cast<QFileDevice*>(FStream);
        const qint64 data = FStream->size() - FDataStart;
        // Example: block align 4 and 1026 data bytes on disk are cut to 1024 before the error goes
        // on to the caller; a device that is not a file is left as it is.
        if (file && blockAlign > 1 && data > 0 && data % blockAlign != 0)
            file->resize(FDataStart + data - data % blockAlign);
        throw;
    }
}

} // namespace av
