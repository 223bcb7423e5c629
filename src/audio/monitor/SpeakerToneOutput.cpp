/*
 * Finds the PC speaker's input event device and sounds tones on it by writing EV_SND/SND_TONE
 * events. FindSpeakerDevice tries a "by-path" name first, then asks each "event*" device through
 * ioctl whether it reports tones. Open gives a write-only handle; Play sets a frequency, holds it
 * and sets 0, so the speaker is silent between tones. Hold sleeps on a condition variable that
 * Interrupt wakes from another thread. FInterrupted is never cleared, so once Interrupt has run
 * every later Hold returns at once.
 */
#include "audio/monitor/SpeakerToneOutput.h"

#include <QDir>

#include <chrono>
#include <climits>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace av {

namespace {

// Bits per word of the kernel's bit masks, which are arrays of unsigned long.
constexpr std::size_t LongBits = sizeof(unsigned long) * CHAR_BIT;

bool TestBit(const unsigned long* bits, unsigned bit) {
    // Bit n lies in word n / LongBits at shift n % LongBits; with 64-bit longs, bit 70 is bit 6 of
    // word 1.
    return (bits[bit / LongBits] >> (bit % LongBits)) & 1u;
}

// Whether an event device reports tones.
bool CanSoundTones(const QString& path) {
    // Read-only and non-blocking, because the device is only queried here and never played.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Adding LongBits before dividing rounds up, so every bit from 0 to the maximum has a word.
    unsigned long types[(EV_MAX + LongBits) / LongBits] = {};
    unsigned long sounds[(SND_MAX + LongBits) / LongBits] = {};
    // Short-circuiting asks for the sound bits only when the device reports sound events at all,
    // and any failed ioctl counts as no tones.
    const bool tones =
        ::ioctl(fd, EVIOCGBIT(0, sizeof(types)), types) >= 0 && TestBit(types, EV_SND) &&
        ::ioctl(fd, EVIOCGBIT(EV_SND, sizeof(sounds)), sounds) >= 0 && TestBit(sounds, SND_TONE);
    ::close(fd);
    return tones;
}

} // namespace

QString FindSpeakerDevice(const QString& inputFolder) {
    const QDir input(inputFolder);
    const auto entries = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    const QDir byPath(input.filePath(QStringLiteral("by-path")));
    // Sorted by name so the same entry wins on every call when several names match.
    const QStringList speakers = byPath.entryList({QStringLiteral("*spkr*")}, entries, QDir::Name);
    if (!speakers.isEmpty())
        return byPath.filePath(speakers.first());
    // Used only when no by-path name matches; the first device that reports tones wins.
    for (const QString& name : input.entryList({QStringLiteral("event*")}, entries, QDir::Name)) {
        const QString path = input.filePath(name);
        if (CanSoundTones(path))
            return path;
    }
    return {};
}

std::unique_ptr<TSpeakerToneOutput> TSpeakerToneOutput::Open(const QString& device) {
    // Failure to open gives nullptr rather than an object with a bad descriptor.
    const int fd = ::open(device.toLocal8Bit().constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<TSpeakerToneOutput>(new TSpeakerToneOutput(fd));
}

TSpeakerToneOutput::~TSpeakerToneOutput() {
    // Silences first, so a tone under way is not left sounding once the descriptor is closed.
    SetTone(0);
    ::close(FFd);
}

void TSpeakerToneOutput::SetTone(int frequency) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = frequency;
    // A refused beep is simply not heard.
    [[maybe_unused]] const ssize_t written = ::write(FFd, &event, sizeof(event));
}

void TSpeakerToneOutput::Play(const TCmd& tone) {
    // A pause only waits: the previous tone was already silenced at its end.
    if (tone.Frequency == TCmd::Pause) {
        Hold(tone.Duration);
        return;
    }
    SetTone(tone.Frequency);
    Hold(tone.Duration);
    // Runs even after an interrupted Hold, so an ended tone always stops.
    SetTone(0);
}

void TSpeakerToneOutput::Hold(quint32 ms) {
    std::unique_lock lock(FLock);
    // The predicate makes the wait return early once FInterrupted is set, and return at once when
    // it was already set before the call.
    FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FInterrupted; });
}

void TSpeakerToneOutput::Interrupt() {
    {
        // Set under the lock so that Hold cannot check the flag and then sleep past this
        // notification.
        const std::lock_guard lock(FLock);
        FInterrupted = true;
    }
    FWake.notify_all();
}

} // namespace av
