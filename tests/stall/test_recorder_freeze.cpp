// The headless recorder stopped as a whole (SIGSTOP, as a paused machine would stop it) while a
// counter signal plays: every frame carries its own number, so what was lost, doubled or moved
// can be read off the stored WAV files. Each test runs a PulseAudio server of its own, so these
// slow tests do not hold up the others.
#include "audio/OwnPulseServer.h"
#include "eventlog/EventLog.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

namespace {

using avtest::FilesBelow;

constexpr int Rate = 48000;
constexpr std::uint32_t FirstCount = 1U << 24; // no counter frame reads as silence (0)

// The sound of a WAV file: the data chunk, found by walking the chunks.
QByteArray WavSound(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wav = file.readAll();
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const auto size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        if (wav.mid(at, 4) == "data")
            return wav.mid(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

// The frames of the stored records in order, as counts (0: silence).
struct TCounts {
    std::vector<std::uint32_t> Frames;

    // Frames between the first and the last count: the stretch the recorder saw playing.
    qsizetype First() const {
        qsizetype i = 0;
        while (i < static_cast<qsizetype>(Frames.size()) && Frames[i] == 0)
            ++i;
        return i;
    }
    qsizetype Last() const {
        auto i = static_cast<qsizetype>(Frames.size()) - 1;
        while (i >= 0 && Frames[i] == 0)
            --i;
        return i;
    }
};

class RecorderFreeze : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"pulseaudio", "pacat"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing (package pulseaudio / pulseaudio-utils)";
        ASSERT_TRUE(QFileInfo(QStringLiteral(AURAVOX_HEADLESS_EXECUTABLE)).isExecutable())
            << AURAVOX_HEADLESS_EXECUTABLE << " is not built";
        // norewinds keeps the monitor's sound whole, as the shared test server does.
        ASSERT_TRUE(Server.Start())
            << "the test's own PulseAudio server did not start: " << Server.Output().toStdString();
        Data = Root.Path() + QStringLiteral("station/");
        ASSERT_TRUE(QDir().mkpath(Data + QStringLiteral("Ini")));
        QFile ini(Data + QStringLiteral("Ini/AuravoxSet.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Recording at once, 48 kHz stereo 16-bit, kept as WAV.
        ini.write("[Auravox]\r\nAutoRecord_Checked=True\r\nMP3Check_Checked=False\r\n"
                  "InFreqBox_ItemIndex=4\r\nInMonoBox_ItemIndex=1\r\nInBitBox_ItemIndex=1\r\n");
    }

    void TearDown() override {
        for (QProcess* process : {&Program, &Player}) {
            if (process->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Plays counts from FirstCount on into the sink for seconds.
    void Play(int seconds) {
        QByteArray counts(static_cast<qsizetype>(seconds) * Rate * 4, Qt::Uninitialized);
        for (qsizetype i = 0; i < counts.size() / 4; ++i)
            qToLittleEndian(static_cast<std::uint32_t>(FirstCount + i), counts.data() + i * 4);
        const QString file = Root.Path() + QStringLiteral("counts.raw");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(counts), counts.size());
        out.close();
        Player.start(QStringLiteral("pacat"),
                     {QStringLiteral("--playback"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                      QStringLiteral("--channels=2"), QStringLiteral("--device=doomed"), file});
        ASSERT_TRUE(Player.waitForStarted());
    }

    void StartRecorder() {
        Program.start(QStringLiteral(AURAVOX_HEADLESS_EXECUTABLE),
                      {QStringLiteral("/Data=") + Data});
        ASSERT_TRUE(Program.waitForStarted());
        ASSERT_TRUE(
            WaitFor([this] { return Errors.contains(QStringLiteral(" BlockStart: ")); }, 20000))
            << Errors.toStdString();
    }

    // Collects the recorder's stderr while waiting for the condition.
    bool WaitFor(const std::function<bool()>& condition, int ms) {
        return avtest::WaitCollecting(Program, Errors, condition, ms);
    }

    // Stops the whole recorder for seconds, then lets it work off what the server held.
    void Freeze(int seconds) {
        const auto pid = static_cast<pid_t>(Program.processId());
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        QThread::sleep(static_cast<unsigned long>(seconds));
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        // The capture works a backlog off at twice the pace of sound: as long as the backlog.
        WaitFor([] { return false; }, (std::min(seconds, 22) + 6) * 1000);
    }

    // Ends the recorder in order (the records are stored as WAV) and reads them back.
    TCounts StopAndRead() {
        ::kill(static_cast<pid_t>(Program.processId()), SIGTERM);
        EXPECT_TRUE(WaitFor([this] { return Program.state() == QProcess::NotRunning; }, 60000));
        TCounts counts;
        QStringList files = FilesBelow(Data + QStringLiteral("Log/Record"), "*.wav");
        files.sort(); // named by their start
        for (const QString& file : files) {
            const QByteArray sound = WavSound(file);
            for (qsizetype i = 0; i + 4 <= sound.size(); i += 4)
                counts.Frames.push_back(qFromLittleEndian<std::uint32_t>(sound.constData() + i));
        }
        return counts;
    }

    QList<av::TEventLine> Events() {
        return av::ReadEventLogs(FilesBelow(Data + QStringLiteral("Log/TxtLog"), "*.log")).Lines;
    }

    avtest::TOwnPulseServer Server{"rate=48000 channels=2 norewinds=1"};
    const decltype(avtest::KeepPulseServerVariable()) Restore = avtest::KeepPulseServerVariable();
    avtest::TTempFolder Root;
    QString Data;
    QProcess Program;
    QProcess Player;
    QString Errors;
};

} // namespace

TEST_F(RecorderFreeze, FifteenSecondsStoppedLoseNoFrame) {
    Play(70);
    StartRecorder();
    QThread::sleep(4);
    Freeze(15);
    const TCounts counts = StopAndRead();

    const qsizetype first = counts.First();
    const qsizetype last = counts.Last();
    ASSERT_GT(last - first, 20 * Rate) << "the recorder heard the counter";
    qsizetype broken = 0;
    for (qsizetype i = first + 1; i <= last; ++i)
        broken += counts.Frames[i] != counts.Frames[i - 1] + 1 ? 1 : 0;
    EXPECT_EQ(broken, 0) << "every count follows the one before: nothing lost, doubled or moved";

    bool told = false;
    for (const av::TEventLine& line : Events()) {
        EXPECT_NE(line.Kind, av::TEventKind::Error) << line.Text.toStdString();
        const QRegularExpressionMatch stall =
            QRegularExpression(QStringLiteral("не работала (\\d+\\.\\d) сек")).match(line.Text);
        if (stall.hasMatch()) {
            told = true;
            EXPECT_NEAR(stall.captured(1).toDouble(), 15.0, 0.5) << line.Text.toStdString();
        }
    }
    EXPECT_TRUE(told) << "the stall was written";
}

// 40 s: longer than the server holds (about 21.8 s at 48 kHz stereo). The sound it kept stays
// where it was made; silence stands only for what it dropped, as long as the event says.
TEST_F(RecorderFreeze, FortySecondsStoppedFillOnlyWhatTheServerDropped) {
    Play(95);
    StartRecorder();
    QThread::sleep(4);
    Freeze(40);
    const TCounts counts = StopAndRead();

    const qsizetype first = counts.First();
    const qsizetype last = counts.Last();
    ASSERT_GT(last - first, 40 * Rate) << "the recorder heard the counter";
    // In place: the counts run on frame by frame but for one run of silence, and where they
    // jump (the server drops its newest pieces while it is full, a few just before the capture
    // reads again) it is within 0.2 s of that silence and by its length in all: the sound the
    // server kept lies where it was made and the files keep the clock's pace.
    std::vector<std::pair<qsizetype, qint64>> jumps;   // frame, counts missing
    std::vector<std::pair<qsizetype, qsizetype>> runs; // frame, frames of silence
    qsizetype run = 0;
    for (qsizetype i = first + 1; i <= last; ++i) {
        if (counts.Frames[i] == 0) {
            ++run;
            continue;
        }
        if (run > 0)
            runs.emplace_back(i - run, run);
        const qint64 step = static_cast<qint64>(counts.Frames[i]) - counts.Frames[i - run - 1];
        if (step != 1)
            jumps.emplace_back(i, step - 1);
        run = 0;
    }
    ASSERT_EQ(runs.size(), 1u) << "one stretch of silence";
    const qsizetype silenceAt = runs[0].first;
    const qsizetype silence = runs[0].second;
    qint64 missing = 0;
    for (const auto& [at, count] : jumps) {
        std::cout << "counts jump by " << static_cast<double>(count) / Rate << " s at "
                  << static_cast<double>(at - first) / Rate << " s\n";
        EXPECT_LE(std::abs(static_cast<double>(at - silenceAt)) / Rate,
                  0.2 + static_cast<double>(silence) / Rate)
            << "a jump away from the silence";
        missing += count;
    }
    const double silenceS = static_cast<double>(silence) / Rate;
    std::cout << "silence of " << silenceS << " s at "
              << static_cast<double>(silenceAt - first) / Rate << " s\n";
    EXPECT_NEAR(static_cast<double>(missing) / Rate, silenceS, 0.2)
        << "the silence is as long as the sound missing";
    // The server held at least 15 s of the 40.
    EXPECT_GT(silenceS, 1.0);
    EXPECT_LT(silenceS, 25.0);

    std::optional<double> gapS;
    for (const av::TEventLine& line : Events()) {
        EXPECT_FALSE(line.Text.contains(QStringLiteral("Нет звука с устройства записи")))
            << "not blamed on the server: " << line.Text.toStdString();
        EXPECT_FALSE(line.Text.contains(QStringLiteral("буфер записи переполнен")))
            << "no buffer overflow: " << line.Text.toStdString();
        const QRegularExpressionMatch stall =
            QRegularExpression(QStringLiteral("не работала (\\d+\\.\\d) сек.*тишина (\\d+) мс"))
                .match(line.Text);
        if (stall.hasMatch()) {
            EXPECT_EQ(line.Kind, av::TEventKind::Error);
            EXPECT_NEAR(stall.captured(1).toDouble(), 40.0, 0.5) << line.Text.toStdString();
            gapS = stall.captured(2).toDouble() / 1000.0;
        }
    }
    ASSERT_TRUE(gapS) << "the stall and its gap were written";
    EXPECT_NEAR(*gapS, silenceS, 0.2) << "the event names the silence filled";
    std::cout << "silence filled: " << silenceS << " s, told: " << *gapS
              << " s, missing: " << static_cast<double>(missing) / Rate << " s\n";
}
