/*
 * Turns the recording options' list indexes into capture parameters and into texts that describe a
 * stored WAV's format. Both functions read the sample rate through the same index lookup, map bit
 * index 0/1 to 8/16 bits and map channel index 0/1 to mono/stereo. They differ on an index outside
 * its list: CaptureSettingsOf throws ERecordingError, while CaptureFormatTextsOf leaves that text
 * empty.
 */
#include "audio/recording/CaptureFormat.h"

#include "audio/recording/RecordingError.h"
#include "options/Options.h"
#include "recording/SampleRates.h"

namespace av {

TCaptureSettings CaptureSettingsOf(const TOptions& options) {
    TCaptureSettings s;
    const std::optional<int> rate = CaptureSampleRateAt(options.InFreqBox_ItemIndex());
    if (!rate)
        throw ERecordingError(QStringLiteral("Unknown frequency"));
    s.SamplesPerSec = *rate;
    switch (options.InBitBox_ItemIndex()) {
    case 0:
        s.BitsPerSample = 8;
        break;
    case 1:
        s.BitsPerSample = 16;
        break;
    default:
        throw ERecordingError(QStringLiteral("Unknown bit rate"));
    }
    switch (options.InMonoBox_ItemIndex()) {
    case 0:
        s.Channels = 1;
        break;
    case 1:
        s.Channels = 2;
        break;
    default:
        throw ERecordingError(QStringLiteral("Unknown channels count"));
    }
    // The buffer length is clamped to 1..5 seconds, and each second gives 10 chunks: 3 seconds
    // gives a 3000 ms ring in 30 chunks of 100 ms each.
    const int seconds = std::clamp(options.BufferLength_Position(), 1, 5);
    s.BufferMSec = seconds * 1000;
    s.BuffersCount = seconds * 10;
    s.DeviceIndex = options.DevList_ItemIndex();
    return s;
}

TCaptureFormatTexts CaptureFormatTextsOf(const TOptions& options) {
    TCaptureFormatTexts texts;
    if (const std::optional<int> rate = CaptureSampleRateAt(options.InFreqBox_ItemIndex()))
        texts.Frequency = QStringLiteral("%1 Hz").arg(*rate);
    const int bits = options.InBitBox_ItemIndex();
    if (bits == 0 || bits == 1)
        texts.Bits = bits == 0 ? QStringLiteral("8 bit") : QStringLiteral("16 bit");
    const int channels = options.InMonoBox_ItemIndex();
    if (channels == 0 || channels == 1)
        texts.Channels = channels == 0 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    return texts;
}

} // namespace av
