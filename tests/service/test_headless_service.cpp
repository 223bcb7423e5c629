/*
 * Tests how the recorder runs with no window. A prompter answers every question on its own and
 * writes the answer as an event, and each event becomes one line of text. The service is built on
 * the fixture's core and writes those lines to a stdio stream; the fixture reads that stream back
 * from a temporary file while the service keeps writing. The schedule tests put the start and stop
 * lists in ini files before the service starts, then wait on the core's state. The last test makes
 * a real MP3 with ffmpeg and checks the length measured from it.
 */
#include "CoreFixture.h"

#include "service/EventPrompter.h"
#include "service/HeadlessService.h"
#include "service/ProbedLength.h"
#include "time/TimeFunctions.h"

#include <QProcess>
#include <QTemporaryFile>

#include <cstdio>

namespace {

using namespace av;

TEST(EventPrompterTest, NobodyIsAskedAndTheSafeAnswerIsLogged) {
    struct TCase {
        TMsgButtons Buttons;
        TMsgKind Kind;
        TMsgButton Answer;
        TEventKind Event;
    };
    // The answer is always the one that changes nothing: No over Yes, Cancel over Ok, and Ok only
    // when it is the sole button; a question or a warning is logged as Error, an information as
    // Info.
    const TCase cases[] = {
        {TMsgButton::Yes | TMsgButton::No, TMsgKind::Question, TMsgButton::No, TEventKind::Error},
        {TMsgButton::Ok | TMsgButton::Cancel, TMsgKind::Warning, TMsgButton::Cancel,
         TEventKind::Error},
        {TMsgButton::Ok, TMsgKind::Warning, TMsgButton::Ok, TEventKind::Error},
        {TMsgButton::Ok, TMsgKind::Information, TMsgButton::Ok, TEventKind::Info},
    };
    for (const TCase& c : cases) {
        QList<std::pair<TEventKind, QString>> written;
        // Each Show must call the writer exactly once, as the size check below requires.
        TEventPrompter prompter([&written](TEventKind kind, const QString& text) {
            written.append({kind, text});
        });
        EXPECT_EQ(prompter.Show(QStringLiteral("Текст"), c.Kind, c.Buttons), c.Answer);
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(written[0].first, c.Event);
        EXPECT_TRUE(written[0].second.startsWith(QStringLiteral("Текст")));
    }
}

TEST(HeadlessLineTest, AnEventIsOneLineWithItsTimeAndKind) {
    const TEventLine line{TEventKind::Error, EncodeDateTime(2026, 12, 13, 9, 5, 7),
                          QStringLiteral("две\r\nстроки"), false};
    // The CR LF pair inside the text becomes a single space, and 9, 5, 7 is padded to 09:05:07.
    EXPECT_EQ(THeadlessService::EventLineText(line),
              QStringLiteral("2026-12-13 09:05:07 Error: две строки"));
}

class HeadlessServiceTest : public TCoreTest {
protected:
    QString StreamText() {
        // Pushes out what the service has buffered in the same FILE so that the read from the
        // start sees it.
        std::fflush(Stream);
        std::rewind(Stream);
        QByteArray bytes;
        char buffer[4096];
        // Reads in 4096-byte pieces until fread returns 0, so text of any length is read whole.
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, Stream))
            bytes.append(buffer, static_cast<qsizetype>(n));
        // C also requires a positioning call between reading and writing on one update stream.
        std::fseek(Stream, 0, SEEK_END); // the service writes on after a read
        return QString::fromUtf8(bytes);
    }
    void TearDown() override {
        if (Stream)
            std::fclose(Stream);
    }
    // Can be null if tmpfile fails, which is why TearDown checks it before closing.
    std::FILE* Stream = std::tmpfile();
};

TEST_F(HeadlessServiceTest, RecordsAtOnceWhenTheScheduleSaysSoAndWritesEveryEventAsALine) {
    // AutoRecord off, the start time long past, no stop time: a restarted service records now.
    WriteIni(QStringLiteral("AuravoxSet.ini"),
             "[Auravox]\r\nAutoRecord_Checked=False\r\nMP3Check_Checked=False\r\n");
    WriteIni(QStringLiteral("StartTimes.ini"), "06:00:00\r\n");
    THeadlessService service(*Core, Stream);
    Prompter = nullptr; // the service replaced (and destroyed) the scripted prompter
    service.Start();
    ASSERT_TRUE(WaitFor([this] { return Core->Started(); }));
    ASSERT_TRUE(WaitFor([this] { return Core->IsRecording(); }));
    // The file name is the record's start as yyyyMMdd-HHmmss, and the fixture's clock is at
    // 09:30:00 on 2026-12-13, as the stream's first line confirms.
    EXPECT_TRUE(service.StatusText().contains(QStringLiteral("20261213-093000.wav")))
        << service.StatusText().toStdString();
    Spin(100);
    const QString text = StreamText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("2026-12-13 09:30:00 ProgStart: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" BlockStart: "))) << text.toStdString();

    // A question nobody can answer gets the answer that changes nothing, and shows as a line.
    EXPECT_EQ(Core->Prompter().Show(QStringLiteral("Удалить всё?"), TMsgKind::Question,
                                    TMsgButton::Yes | TMsgButton::No),
              TMsgButton::No);
    QString after;
    // The result of WaitFor is ignored here; if it times out, the check below prints the last text
    // read.
    WaitFor([&] {
        after = StreamText();
        return after.contains(QStringLiteral(" Error: Удалить всё?"));
    });
    // The question appears in the log as an Error line because the prompter logs questions as
    // errors.
    EXPECT_TRUE(after.contains(QStringLiteral(" Error: Удалить всё?"))) << after.toStdString();
}

TEST_F(HeadlessServiceTest, OutsideTheScheduleNothingStartsUntilTheStartTime) {
    WriteIni(QStringLiteral("AuravoxSet.ini"), "[Auravox]\r\nMP3Check_Checked=False\r\n");
    // The start at 09:30:03 is still ahead of the fixture's 09:30:00, and the stop at 09:00:00 is
    // already past, so nothing may record at launch.
    WriteIni(QStringLiteral("StartTimes.ini"), "09:30:03\r\n");
    WriteIni(QStringLiteral("StopTimes.ini"), "09:00:00\r\n");
    THeadlessService service(*Core, Stream);
    service.Start();
    ASSERT_TRUE(WaitFor([this] { return Core->Started(); }));
    Spin(300);
    EXPECT_FALSE(Core->IsRecording()) << "the stop time came after the last start";
    // Recording is expected only after these four seconds, which run past the start at 09:30:03.
    Record(4);
    EXPECT_TRUE(Core->IsRecording());
}

} // namespace

namespace {

TEST(ProbedLengthTest, FfprobeMeasuresACompressedFileAndNothingElse) {
    avtest::TTempFolder folder;
    const QString mp3 = folder.Path() + QStringLiteral("tone.mp3");
    QProcess ffmpeg;
    // lavfi's sine source makes a 3-second 440 Hz tone, and the output is encoded as MP3 because
    // of the file name's extension.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=3"), mp3});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
        << "ffmpeg is needed for this test (scripts/setup.sh installs it)";
    const std::optional<TDateTime> length = ProbedSoundLength(mp3);
    ASSERT_TRUE(length.has_value());
    // The length is a TDateTime counted in days, so it is converted to seconds and allowed 0.1 s
    // either way.
    EXPECT_NEAR(DaysToSeconds(*length), 3.0, 0.1);

    // A text file that only has an MP3 name and a file that does not exist both give no length.
    const QString text = folder.Write(QStringLiteral("notes.mp3"), "not a sound file");
    EXPECT_FALSE(ProbedSoundLength(text).has_value());
    EXPECT_FALSE(ProbedSoundLength(folder.Path() + QStringLiteral("missing.mp3")).has_value());
}

} // namespace
