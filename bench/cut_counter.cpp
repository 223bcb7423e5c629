// A counter signal for measuring where recorded files begin: every frame of 48 kHz stereo 16-bit
// sound carries its own number, a 32-bit count split over the two channels (left the low 16
// bits, right the high), so the bytes of a frame read as one little-endian 32-bit number.
//
//   cut_counter play DEVICE [FIRST]    plays frames FIRST, FIRST+1, ... into the sink DEVICE
//   cut_counter watch SOURCE LOG [MS]  reads SOURCE in MS pieces (default 5) and logs when each
//                                      arrived
//
// "play" may buffer as much as it likes: the moment a frame is on the air is what the sink's
// monitor shows, not when it was written. FIRST defaults to 2^24, so no counter frame looks like
// silence (0).
//
// "watch" writes one line per piece read: the count of the frame after the piece (where the
// piece ends) and the CLOCK_REALTIME nanoseconds at which the piece was in hand. A piece arrives
// after its frames were captured, so the earliest arrival per frame over a few seconds tells the
// capture line best. Lines starting with '#' note the first count, silence on the air and counts
// that do not follow the one before.
// Both run until SIGINT or SIGTERM; exit status 0, or 1 on a sound server error.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Rate = 48000;
constexpr std::size_t FrameBytes = 4;
constexpr std::uint32_t WriteFrames = Rate / 100; // 10 ms

volatile std::sig_atomic_t StopRequested = 0;

void OnSignal(int) {
    StopRequested = 1;
}

pa_sample_spec Spec() {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = Rate;
    spec.channels = 2;
    return spec;
}

void PutFrame(unsigned char* at, std::uint32_t count) {
    at[0] = static_cast<unsigned char>(count);
    at[1] = static_cast<unsigned char>(count >> 8);
    at[2] = static_cast<unsigned char>(count >> 16);
    at[3] = static_cast<unsigned char>(count >> 24);
}

std::uint32_t GetFrame(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

int Play(const char* device, std::uint32_t first) {
    const pa_sample_spec spec = Spec();
    pa_buffer_attr attr{};
    // A second ahead: an underrun would put silence on the air, which the measurement reads as lost
    // frames; the write latency itself does not matter.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = Rate * FrameBytes;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "cut_counter", PA_STREAM_PLAYBACK, device, "counter",
                                      &spec, nullptr, &attr, &error);
    if (stream == nullptr) {
        std::fprintf(stderr, "cut_counter play: %s\n", pa_strerror(error));
        return 1;
    }
    std::vector<unsigned char> piece(WriteFrames * FrameBytes);
    std::uint32_t count = first;
    while (!StopRequested) {
        for (std::size_t i = 0; i < piece.size(); i += FrameBytes)
            PutFrame(&piece[i], count++);
        if (pa_simple_write(stream, piece.data(), piece.size(), &error) < 0) {
            std::fprintf(stderr, "cut_counter play: %s\n", pa_strerror(error));
            pa_simple_free(stream);
            return 1;
        }
    }
    pa_simple_free(stream);
    return 0;
}

int Watch(const char* source, const char* logPath, std::uint32_t pieceMs) {
    std::FILE* log = std::fopen(logPath, "w");
    if (log == nullptr) {
        std::perror(logPath);
        return 1;
    }
    const pa_sample_spec spec = Spec();
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = Rate / 1000 * pieceMs * FrameBytes;
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "cut_counter", PA_STREAM_RECORD, source, "watch",
                                      &spec, nullptr, &attr, &error);
    if (stream == nullptr) {
        std::fprintf(stderr, "cut_counter watch: %s\n", pa_strerror(error));
        std::fclose(log);
        return 1;
    }
    std::vector<unsigned char> piece(attr.fragsize);
    std::uint32_t expected = 0;
    bool started = false;
    unsigned silent = 0;
    unsigned pieces = 0;
    int status = 0;
    while (!StopRequested) {
        if (pa_simple_read(stream, piece.data(), piece.size(), &error) < 0) {
            std::fprintf(stderr, "cut_counter watch: %s\n", pa_strerror(error));
            status = 1;
            break;
        }
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Only a run of counts says where the piece ends. The start, silence (an underrun of
        // the player: the sink fills in zeros and the counter goes on after them) and a jump are
        // noted instead.
        bool whole = true;
        for (std::size_t i = 0; i < piece.size(); i += FrameBytes) {
            const std::uint32_t count = GetFrame(&piece[i]);
            if (count == 0) {
                silent += started ? 1 : 0;
                whole = false;
                continue;
            }
            if (!started)
                std::fprintf(log, "# start %u\n", count);
            else if (silent > 0)
                std::fprintf(log, "# silence %u before %u\n", silent, count);
            if (started && count != expected) {
                std::fprintf(log, "# jump %u -> %u\n", expected, count);
                whole = false;
            }
            if (!started || silent > 0)
                whole = false;
            started = true;
            silent = 0;
            expected = count + 1;
        }
        if (whole)
            std::fprintf(log, "%u %lld\n", expected,
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        if (++pieces % 200 == 0)
            std::fflush(log);
    }
    pa_simple_free(stream);
    std::fclose(log);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play" && (argc == 3 || argc == 4))
        return Play(argv[2], argc == 4
                                 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10))
                                 : 1U << 24);
    const std::uint32_t pieceMs =
        argc == 5 ? static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 5;
    if (mode == "watch" && (argc == 4 || argc == 5) && pieceMs >= 1 && pieceMs <= 100)
        return Watch(argv[2], argv[3], pieceMs);
    std::fprintf(stderr, "usage: cut_counter play DEVICE [FIRST] | watch SOURCE LOG [MS]\n");
    return 2;
}
