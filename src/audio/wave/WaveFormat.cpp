/*
 * Builds, encodes and decodes the PCM wave-format record. Each field is written or read
 * little-endian at its fixed offset, so the bytes match a "fmt " chunk on disk whatever the host's
 * byte order.
 */
#include "audio/wave/WaveFormat.h"

#include <QtEndian>

namespace av {

TWaveFormatRecord PcmWaveFormat(quint32 samplesPerSec, quint16 bitsPerSample, quint16 channels) {
    TWaveFormatRecord format;
    format.FormatTag = kWaveFormatPcm;
    format.Channels = channels;
    format.SamplesPerSec = samplesPerSec;
    // Example: 16-bit stereo gives 2 × 2 = 4 bytes per frame, and at 48 000 frames per second the
    // byte rate is 192 000.
    format.BlockAlign = static_cast<quint16>(channels * (bitsPerSample / 8));
    format.AvgBytesPerSec = format.BlockAlign * samplesPerSec;
    format.BitsPerSample = bitsPerSample;
    format.ExtraSize = 0;
    return format;
}

QByteArray EncodeWaveFormat(const TWaveFormatRecord& format) {
    QByteArray bytes(kWaveFormatRecordSize, '\0');
    char* p = bytes.data();
    qToLittleEndian(format.FormatTag, p);
    qToLittleEndian(format.Channels, p + 2);
    qToLittleEndian(format.SamplesPerSec, p + 4);
    qToLittleEndian(format.AvgBytesPerSec, p + 8);
    qToLittleEndian(format.BlockAlign, p + 12);
    qToLittleEndian(format.BitsPerSample, p + 14);
    qToLittleEndian(format.ExtraSize, p + 16);
    return bytes;
}

TWaveFormatRecord DecodeWaveFormat(const char* data, qint64 size) {
    TWaveFormatRecord format;
    // A null or too short buffer reads no field at all, so no record is ever half filled from
    // partial bytes.
    if (data == nullptr || size < kWaveFormatMinSize)
        return format;
    format.FormatTag = qFromLittleEndian<quint16>(data);
    format.Channels = qFromLittleEndian<quint16>(data + 2);
    format.SamplesPerSec = qFromLittleEndian<quint32>(data + 4);
    // Offsets follow the record's layout: tag at 0, channels at 2, rate at 4, byte rate at 8,
    // block align at 12, bits at 14, extra size at 16.
    format.AvgBytesPerSec = qFromLittleEndian<quint32>(data + 8);
    format.BlockAlign = qFromLittleEndian<quint16>(data + 12);
    format.BitsPerSample = qFromLittleEndian<quint16>(data + 14);
    if (size >= kWaveFormatRecordSize)
        format.ExtraSize = qFromLittleEndian<quint16>(data + 16);
    return format;
}

} // namespace av
