#include "audio/recording/CaptureFormat.h"

#include "audio/recording/RecordingError.h"
#include "options/Options.h"

#include <array>

namespace av {

namespace {

constexpr std::array<int, 7> Rates = {16000, 22050, 32000, 44100, 48000, 64000, 96000};

} // namespace

TCaptureSettings CaptureSettingsOf(const TOptions& options) {
    TCaptureSettings s;
    const int rate = options.InFreqBox_ItemIndex();
    if (rate < 0 || rate >= static_cast<int>(Rates.size()))
        throw ERecordingError(QStringLiteral("Unknown frequency"));
    s.SamplesPerSec = Rates[static_cast<std::size_t>(rate)];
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
    const int seconds = std::clamp(options.BufferLength_Position(), 1, 5);
    s.BufferMSec = seconds * 1000;
    s.BuffersCount = seconds * 10;
    s.DeviceIndex = options.DevList_ItemIndex();
    return s;
}

TCaptureFormatTexts CaptureFormatTextsOf(const TOptions& options) {
    TCaptureFormatTexts texts;
    const int rate = options.InFreqBox_ItemIndex();
    if (rate >= 0 && rate < static_cast<int>(Rates.size()))
        texts.Frequency = QStringLiteral("%1 Hz").arg(Rates[static_cast<std::size_t>(rate)]);
    const int bits = options.InBitBox_ItemIndex();
    if (bits == 0 || bits == 1)
        texts.Bits = bits == 0 ? QStringLiteral("8 bit") : QStringLiteral("16 bit");
    const int channels = options.InMonoBox_ItemIndex();
    if (channels == 0 || channels == 1)
        texts.Channels = channels == 0 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    return texts;
}

} // namespace av
