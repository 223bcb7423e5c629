#pragma once

#include "Errors.h"
#include "audio/wave/WaveFormat.h"

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

namespace av {

// Misuse of a wave stream, and WAV files that cannot be read.
class EWaveStreamError : public EAuravoxError {
public:
    using EAuravoxError::EAuravoxError;
};

// A byte stream over sound data: Position counts bytes of sound data only (from 0). Read, write
// and seek are expressed through the virtual data operations that the descendants fill in.
class TCustomWaveStream {
public:
    enum TSeekOrigin { soBeginning, soCurrent, soEnd };

    virtual ~TCustomWaveStream() = default;
    TCustomWaveStream(const TCustomWaveStream&) = delete;
    TCustomWaveStream& operator=(const TCustomWaveStream&) = delete;

    // Stream operations. Read and write return the byte count done; seek returns the new
    // Position, clamped to 0 .. GetDataSize (no upper bound while the size is unknown).
    virtual qint64 Read(void* buffer, qint64 count);
    virtual qint64 Write(const void* buffer, qint64 count);
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin);
    virtual void SetSize(qint64 newSize); // sound data is never cut: does nothing

    // Write and read that raise EInOutError ("Stream write error", "Stream read error") when
    // fewer bytes than asked are done. A record appends each captured chunk with WriteBuffer.
    void WriteBuffer(const void* buffer, qint64 count);
    void ReadBuffer(void* buffer, qint64 count);

    qint64 Position() const { return FPosition; }
    void SetPosition(qint64 position) { Seek(position, soBeginning); }
    qint64 Size(); // through seeking to the end, as every stream tells its size

    // The wave-format record as a block of GetFormatSize bytes.
    virtual char* GetFormat() = 0;
    virtual int GetFormatSize() const { return 0; }
    // Bytes of sound data; -1 when this stream cannot tell.
    virtual qint64 GetDataSize() const { return -1; }
    virtual qint64 ReadData(void* buffer, qint64 count);
    virtual void SetFormatSize(int size) = 0;
    virtual qint64 WriteData(const void* buffer, qint64 count);

    // Makes the format record an 18-byte PCM record (block align and byte rate derived).
    void SetPCMFormat(quint32 samplesPerSec, quint16 bitsPerSample, quint16 channels);
    // The format record decoded; all zero while it is shorter than 16 bytes.
    TWaveFormatRecord Format();

protected:
    TCustomWaveStream() = default;

private:
    qint64 FPosition = 0; // within the sound data; may pass GetDataSize until the next access
};

// Keeps the wave-format record in a block of its own.
class TCustomWaveStream2 : public TCustomWaveStream {
public:
    ~TCustomWaveStream2() override;

    char* GetFormat() override;
    int GetFormatSize() const override;
    // Reallocates the record to size bytes, keeping its head; 0 frees it.
    void SetFormatSize(int size) override;

protected:
    TCustomWaveStream2() = default;

private:
    QByteArray FFormat;
};

// A WAV file inside an inner stream that it does not own, starting at the inner stream's
// position when the wave stream is made. Writing: SetPCMFormat, SetOpened(true) (BeginWrite),
// append data, then destroy or Close, which patches the header's sizes. Reading: BeginRead.
class TWaveStream : public TCustomWaveStream2 {
public:
    explicit TWaveStream(QIODevice* stream);
    ~TWaveStream() override;

    // Data of this size or more gets a header with room for RF64 (see SetPlannedDataSize).
    static constexpr qint64 kRF64PlanLimit = qint64(3) << 30;

    // Writes the header with zero sizes at StartPos; data goes right after it.
    void BeginWrite();
    // Parses an existing header at StartPos and opens its data chunk for reading (and, on a
    // writable inner stream, for overwriting in place): the data size is fixed to the chunk's
    // size (or what the stream holds of it), so closing leaves the header untouched.
    void BeginRead();
    // Parses a header this stream wrote and continues its data, taking all bytes to the end of
    // the inner stream as data (a crash leaves the sizes unpatched); closing patches the sizes.
    void BeginAppend();
    // Patches the header's sizes and seeks the inner stream to its end. When the sizes do not
    // fit 32 bits, the header becomes RF64 if it has room for a ds64 chunk; otherwise the size
    // fields that do not fit hold 0xFFFFFFFF, which readers take as "up to the end of the file".
    void CloseData();
    // CloseData (unless the size is fixed) with its failures raised, then the stream is no longer
    // opened; the destructor, which cannot report failures, then has nothing left to do.
    void Close();

    qint64 GetDataSize() const override;
    qint64 ReadData(void* buffer, qint64 count) override;
    qint64 WriteData(const void* buffer, qint64 count) override;

    bool Opened() const { return FOpened; }
    // True runs BeginWrite; false does nothing (Close ends writing).
    void SetOpened(bool value);

    // Planned bytes of sound data, or -1 when unknown (the default). A plan of kRF64PlanLimit or
    // more makes BeginWrite reserve a 36-byte "JUNK" chunk after "WAVE", which CloseData turns
    // into RF64's ds64 chunk when the data reaches 4 GiB. Smaller plans keep the plain 46-byte
    // header, and no room can be made later without moving the data, so a caller that cannot
    // rule out 4 GiB passes its longest possible length.
    void SetPlannedDataSize(qint64 bytes) { FPlannedDataSize = bytes; }

    QIODevice* Stream() const { return FStream; }
    qint64 StartPos() const { return FStartPos; }
    qint64 DataHeaderPos() const { return FDataHeaderPos; }
    qint64 DataStart() const { return FDataStart; }
    // Position of the RF64 reserve chunk, or -1 when the header has none.
    qint64 ReservePos() const { return FReservePos; }
    bool FixedSize() const { return FFixedSize; }
    void SetFixedSize(bool value) { FFixedSize = value; }
    qint64 FixedDataSize() const { return FFixedDataSize; }
    void SetFixedDataSize(qint64 value) { FFixedDataSize = value; }

private:
    void OpenExisting(bool fixedSize);

    QIODevice* FStream;           // not owned
    qint64 FStartPos;             // where the RIFF header goes
    bool FOpened = false;         // the header is written (or parsed) and data can flow
    qint64 FDataHeaderPos = 0;    // inner position of the "data" chunk header
    qint64 FDataStart = 0;        // inner position of the first sound byte
    qint64 FReservePos = -1;      // inner position of the JUNK/ds64 chunk, or -1
    qint64 FPlannedDataSize = -1; // expected data bytes, or -1 when unknown
    bool FFixedSize = false;      // data size capped at FFixedDataSize; the header is not patched
    qint64 FFixedDataSize = 0;
};

} // namespace av
