// The whole road with real components: sound from the PulseAudio test server, records started
// and stopped through the window, compressed by the real lame, stored with description files
// in the day folder and listed on the journal page.
#include "eventlog/EventLog.h"
#include "journal/JournalRecList.h"
#include "language/Lang.h"
#include "support/ProgramFolders.h"
#include "support/TestSupport.h"
#include "support/TestTone.h"
#include "time/DateTime.h"
#include "time/TimeFunctions.h"
#include "ui/Auravox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace av;

namespace {

// Fixture that starts the full window on the PulseAudio capture, with the shipped encoder list and
// a scripted prompter. ExpectTestServer reports through gtest, and an ASSERT inside it only leaves
// that function, so SetUp checks HasFatalFailure itself and makes no window when the server is
// missing.
class PulseRecordsToJournalTest : public ::testing::Test, protected avtest::TProgramFolders {
protected:
    void SetUp() override {
        avtest::ExpectTestServer();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(AddShippedEncoders());
        Window = std::make_unique<TAuravox>(Sources()); // the PulseAudio capture
        Window->SetPrompter(std::make_unique<avtest::TScriptedPrompter>());
        Window->Launch();
        // Launch returns before the start-up ends, so the event loop is pumped until the event
        // views are active, for at most 30 s.
        ASSERT_TRUE(WaitFor([this] { return Window->EventViewsActive(); }, 30000));
    }

    static bool WaitFor(const std::function<bool()>& condition, int ms) {
        return avtest::PumpUntil(condition, ms);
    }

    // One record through the buttons while a tone plays into the test sink.
    void RecordTone(double seconds) {
        // The record starts before the tone plays, so the whole tone falls inside it. The 300 ms
        // wait after the player ends adds 0.3 s of quiet, which the expected lengths in the test
        // count in.
        QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StartRecord")),
                          Qt::LeftButton);
        ASSERT_TRUE(Window->IsRecording()) << "the record did not start";
        std::unique_ptr<QProcess> player = avtest::PlayTone(Data.Path(), seconds, 440);
        // The player is awaited through PumpUntil rather than a blocking wait, so the window's
        // event loop keeps running during the tone.
        ASSERT_TRUE(WaitFor([&] { return player->state() == QProcess::NotRunning; }, 30000));
        QTest::qWait(300);
        QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StopRecord")),
                          Qt::LeftButton);
        ASSERT_FALSE(Window->IsRecording());
    }

    // The length of a sound file as ffprobe reads it, in seconds.
    static double SoundLength(const QString& path) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                     QStringLiteral("format=duration"), QStringLiteral("-of"),
                     QStringLiteral("default=nw=1:nk=1"), path});
        EXPECT_TRUE(probe.waitForFinished(30000)) << "ffprobe is needed (Debian package ffmpeg)";
        return probe.readAllStandardOutput().trimmed().toDouble();
    }

    // The loudest sample of a sound file in dB of full scale, as ffmpeg measures it.
    static double PeakDb(const QString& path) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path,
                      QStringLiteral("-af"), QStringLiteral("volumedetect"), QStringLiteral("-f"),
                      QStringLiteral("null"), QStringLiteral("-")});
        EXPECT_TRUE(ffmpeg.waitForFinished(30000)) << "ffmpeg is needed (Debian package ffmpeg)";
        const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
        // volumedetect writes a line such as "max_volume: -6.0 dB" to stderr. Skipping the 11
        // characters of "max_volume:" and cutting at " dB" leaves the number. When no such line
        // came, -1000 is returned, far from any expected peak.
        const qsizetype at = log.indexOf(QStringLiteral("max_volume:"));
        if (at < 0)
            return -1000;
        return log.mid(at + 11).section(QStringLiteral(" dB"), 0, 0).trimmed().toDouble();
    }

    // As a member, the guard is built before SetUp runs, so the window is made under the Russian
    // locale and the locale stays until the fixture ends.
    avtest::TLocaleGuard Locale{QLocale(QLocale::Russian, QLocale::Russia)};
    std::unique_ptr<TAuravox> Window;
};

} // namespace

TEST_F(PulseRecordsToJournalTest, TwoRecordsAreCompressedStoredAndListed) {
    auto* devices = Window->findChild<QComboBox*>(QStringLiteral("DevList"));
    // The test server's source must be listed; choosing it makes both records take their sound
    // from the tone player.
    const int source = devices->findText(QLatin1String(avtest::TestSourceName));
    ASSERT_GE(source, 0) << "the test server's source is not in the device list";
    devices->setCurrentIndex(source);
    Window->findChild<QCheckBox*>(QStringLiteral("MP3Check"))->setChecked(true);
    auto* encoders = Window->findChild<QComboBox*>(QStringLiteral("EncoderBox"));
    // The entry is found by a contains match on "LAME", so its exact description in the shipped
    // list does not matter.
    const int lame = encoders->findText(QStringLiteral("LAME"), Qt::MatchContains);
    ASSERT_GE(lame, 0) << "the shipped encoder list has no lame entry";
    encoders->setCurrentIndex(lame);

    RecordTone(2);
    QTest::qWait(1100); // the second record starts in another second
    RecordTone(1.5);

    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    // Both conditions are needed: no compression still running, and two rows on the journal page,
    // for up to 60 s.
    ASSERT_TRUE(WaitFor(
        [&] { return Window->FinishingCount().load() == 0 && files->topLevelItemCount() == 2; },
        60000))
        << "the two records did not reach the journal page";

    const QList<TJournalRecPtr> records = Window->Journal().Snapshot();
    ASSERT_EQ(records.size(), 2);
    // 2 s of tone plus the 0.3 s wait gives 2.3 s; 1.5 + 0.3 gives 1.8 s. The 0.6 s tolerance
    // below allows for the click and the player's start.
    const double lengths[] = {2.3, 1.8}; // the tone and the 0.3 s after it
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TJournalRec& record = *records[i];
        const QString day = Window->Settings().RecordFolder(record.Start);
        EXPECT_EQ(record.FilePath, day + record.FileName);
        EXPECT_TRUE(record.FileName.endsWith(QStringLiteral(".mp3")));
        EXPECT_TRUE(QFile::exists(record.FilePath));
        EXPECT_TRUE(QFile::exists(record.InfFileName));
        EXPECT_TRUE(record.InfFileName.startsWith(day));
        // Start and Stop count in days, so their difference is turned into seconds; 2.3 s is about
        // 0.0000266 days.
        const double seconds = DaysToSeconds(record.Stop - record.Start);
        EXPECT_NEAR(seconds, lengths[i], 0.6);
        EXPECT_NEAR(SoundLength(record.FilePath), seconds, 0.3);
        // A half-scale sine peaks at 20·log10(0.5), about −6.02 dBFS, so −6 ± 1.5 dB shows that
        // the tone itself reached the file.
        EXPECT_NEAR(PeakDb(record.FilePath), -6.0, 1.5) << "the half-scale tone was not recorded";
    }
    EXPECT_LT(records[0]->Start, records[1]->Start);
    // Only the compressed files may remain: the temporary folder must hold no WAV once both
    // compressions ended.
    EXPECT_TRUE(
        QDir(Window->Settings().RecordTempFolder()).entryList({QStringLiteral("*.wav")}).isEmpty())
        << "the WAVs are removed after compression";

    int encoderOk = 0;
    // The language text holds a % placeholder; the part before the first % is the fixed start that
    // each such Info line begins with.
    const QString okStart = LangText(QStringLiteral("EncoderOk")).section(u'%', 0, 0);
    // The day log is picked by the second record's stop time, and exactly one EncoderOk line per
    // compressed record must be found there.
    for (const TEventLine& e : ReadEventLog(Window->EventLog().LogFileOf(records[1]->Stop)).Lines) {
        if (e.Kind == TEventKind::Info && e.Text.startsWith(okStart))
            ++encoderOk;
    }
    EXPECT_EQ(encoderOk, 2);
}
