#pragma once

#include "audio/monitor/ToneOutput.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace av {

// The PC speaker's input device below an input folder: a "by-path" entry named "*spkr*", else
// the first "event*" device that reports sound events with tones (EV_SND, SND_TONE). Empty when
// there is none or none can be examined.
QString FindSpeakerDevice(const QString& inputFolder = QStringLiteral("/dev/input"));

// Sounds tones on the PC speaker through its input device (EV_SND / SND_TONE events).
class TSpeakerToneOutput final : public TToneOutput {
public:
    // The device opened for writing; nullptr when it cannot be.
    static std::unique_ptr<TSpeakerToneOutput> Open(const QString& device);
    ~TSpeakerToneOutput() override;
    TSpeakerToneOutput(const TSpeakerToneOutput&) = delete;
    TSpeakerToneOutput& operator=(const TSpeakerToneOutput&) = delete;

    void Play(const TCmd& tone) override;
    void Interrupt() override;

private:
    explicit TSpeakerToneOutput(int fd) : FFd(fd) {}
    // Sets the speaker's tone; 0 silences it.
    void SetTone(int frequency);
    // Waits for the duration unless interrupted.
    void Hold(quint32 ms);

    int FFd;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FInterrupted = false;
};

} // namespace av
