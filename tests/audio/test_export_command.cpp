// The command line's export, called as main() will call it: the program's data folder,
// settings, recording format and encoder list.
#include "RangeExportFixture.h"

#include "app/ExportCommand.h"
#include "language/Lang.h"

using namespace avtest;

namespace {

// A fixture that runs the export command as the program's entry point would. It works against the
// fixture's root folder, which holds a data folder, a program folder with an encoder list, and the
// base fixture's Output folder.
class ExportCommandTest : public RangeExportTest {
protected:
    void SetUp() override {
        RangeExportTest::SetUp();
        // The program's own settings: recording at 16000 Hz, 16 bit, mono.
        Root.Write(QStringLiteral("data/Ini/AuravoxSet.ini"),
                   "[Auravox]\r\nInFreqBox_ItemIndex=0\r\nInBitBox_ItemIndex=1\r\n"
                   "InMonoBox_ItemIndex=0\r\n");
        // The encoder list sits in the program folder, beside the executable path that Run gives.
        // Its one preset's Format text is written "MP3 64 kbit/s CBR". The compression test asks
        // for it in other letter case, so the command must match presets without regard to case.
        Root.Write(QStringLiteral("prog/Encoders/Encoders.ini"),
                   "[Encoder]\r\nDescription=LAME MP3\r\nFileName=lame\r\n"
                   "ParamOrder=[Param] \"[Source]\" \"[Dest]\"\r\n"
                   "Format=MP3 64 kbit/s CBR\r\nBitrate=64\r\nSwitch=--quiet -b 64 --cbr\r\n");
        // The base SetUp's settings are dropped, so no fixture settings object is alive while the
        // command runs. Only StoreWithSettings briefly makes one.
        Settings.reset();
    }

    // Assembles what main() would pass. The /Data= switch comes before the test's own arguments,
    // so every run uses the test's data folder. Printed is cleared, so each test's checks see only
    // this run's lines. The result is the command's exit code.
    int Run(const QStringList& arguments) {
        TSettingsSources sources;
        sources.ExecutablePath = Root.Path() + QStringLiteral("prog/auravox");
        sources.Arguments =
            QStringList{QStringLiteral("/Data=") + Root.Path() + QStringLiteral("data")} +
            arguments;
        sources.Title = QStringLiteral("Auravox");
        sources.CommonDataRoot = Root.Path() + QStringLiteral("common");
        // A no-op, so any wait the command requests returns at once.
        sources.Wait = [](int) {};
        Printed.clear();
        return RunExportCommand(sources, [this](const QString& line) { Printed.append(line); });
    }

    // Store needs the fixture's Settings, so they exist only around it and are dropped again
    // before any Run.
    void StoreWithSettings(const std::vector<TFixtureRecord>& records) {
        Settings = avtest::MakeSettings(Root);
        Store(records);
        Settings.reset();
    }

    // Every line the command printed during the last Run, in order.
    QStringList Printed;
};

} // namespace

TEST_F(ExportCommandTest, ExportsARangeAsWavInTheRecordingFormatAndReportsTheGap) {
    // The records cover 14:50–14:54 and 14:55–14:59. The range 14:53–14:57 takes one minute from
    // the first record, the gap 14:54–14:55, and two minutes from the second.
    StoreWithSettings({{At(Day1, 14, 50, 0), 240}, {At(Day1, 14, 55, 0), 240}});
    const QString file = Output + QStringLiteral("cli.wav");
    EXPECT_EQ(Run({QStringLiteral("--export"), QStringLiteral("2026-03-03T14:53:00"),
                   QStringLiteral("2026-03-03T14:57:00"), file}),
              0)
        << Printed.join(u'\n').toStdString();
    const TPcm pcm = ReadWav(file);
    // The WAV takes its format from the settings file: 16 bit mono at the fixture's Rate.
    EXPECT_EQ(pcm.Format, PcmWaveFormat(Rate, 16, 1));
    // The file spans the whole four-minute range, gap included: 240 s × Rate samples.
    EXPECT_EQ(static_cast<qint64>(pcm.Samples.size()), 240 * Rate);
    // The gap is reported as exactly the minute between the first record's end and the second's
    // start.
    EXPECT_TRUE(Printed.contains(
        LangFormat(QStringLiteral("ExportGap"),
                   {QStringLiteral("2026-03-03 14:54:00"), QStringLiteral("2026-03-03 14:55:00")})))
        << Printed.join(u'\n').toStdString();
    EXPECT_TRUE(Printed.contains(QStringLiteral("100%")));
}

TEST_F(ExportCommandTest, CompressesWithAPresetOfTheEncoderList) {
    // The record runs 10:00:00–10:00:30. The range 10:00:05–10:00:25 is 20 s of it.
    StoreWithSettings({{At(Day1, 10, 0, 0), 30}});
    const QString file = Output + QStringLiteral("cli.mp3");
    ASSERT_EQ(Run({QStringLiteral("--export"), QStringLiteral("2026-03-03T10:00:05"),
                   QStringLiteral("2026-03-03T10:00:25"), file, QStringLiteral("--format"),
                   QStringLiteral("mp3 64 KBIT/S cbr")}),
              0)
        << Printed.join(u'\n').toStdString();
    // MP3 codes whole frames, so the decoded length may differ from 20 s by up to one frame.
    EXPECT_LE(std::abs(static_cast<qint64>(Decode(file).size()) - 20 * Rate), Mp3FrameSamples);
}

TEST_F(ExportCommandTest, RangeWithoutSoundFailsWithTheReason) {
    // The only record ends at 10:00:30, so the range 12:00–12:10 holds no sound.
    StoreWithSettings({{At(Day1, 10, 0, 0), 30}});
    const QString file = Output + QStringLiteral("none.wav");
    EXPECT_NE(Run({QStringLiteral("--export"), QStringLiteral("2026-03-03T12:00:00"),
                   QStringLiteral("2026-03-03T12:10:00"), file}),
              0);
    EXPECT_TRUE(
        Printed.contains(LangFormat(QStringLiteral("ExportNoSound"),
                                    {ExportRangeText(At(Day1, 12, 0, 0), At(Day1, 12, 10, 0))})))
        << Printed.join(u'\n').toStdString();
    // A failed export leaves no output file behind.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ExportCommandTest, BadArgumentsFailWithTheReason) {
    StoreWithSettings({{At(Day1, 10, 0, 0), 30}});
    const QString file = Output + QStringLiteral("bad.wav");
    const QString usage = LangText(QStringLiteral("ExportUsage"));
    // Every bad call must exit with 2 and print its own reason. The reasons are: too few
    // arguments; a moment written with a space instead of "T"; an end before the start (the reason
    // names the range as given, start first); a preset absent from the encoder list; an unknown
    // switch.
    const struct {
        QStringList Arguments;
        QString Reason;
    } cases[] = {
        {{QStringLiteral("--export"), QStringLiteral("2026-03-03T10:00:00")}, usage},
        {{QStringLiteral("--export"), QStringLiteral("2026-03-03 10:00:00"),
          QStringLiteral("2026-03-03T10:00:10"), file},
         LangFormat(QStringLiteral("ExportBadMoment"), {QStringLiteral("2026-03-03 10:00:00")})},
        {{QStringLiteral("--export"), QStringLiteral("2026-03-03T10:00:10"),
          QStringLiteral("2026-03-03T10:00:00"), file},
         LangFormat(QStringLiteral("ExportRangeEmpty"),
                    {ExportRangeText(At(Day1, 10, 0, 10), At(Day1, 10, 0, 0))})},
        {{QStringLiteral("--export"), QStringLiteral("2026-03-03T10:00:00"),
          QStringLiteral("2026-03-03T10:00:10"), file, QStringLiteral("--format"),
          QStringLiteral("Ogg 500")},
         LangFormat(QStringLiteral("ExportPresetUnknown"), {QStringLiteral("Ogg 500")})},
        {{QStringLiteral("--export"), QStringLiteral("2026-03-03T10:00:00"),
          QStringLiteral("2026-03-03T10:00:10"), file, QStringLiteral("--loud")},
         usage},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.Arguments), 2) << c.Arguments.join(u' ').toStdString();
        EXPECT_TRUE(Printed.contains(c.Reason))
            << c.Arguments.join(u' ').toStdString() << ": " << Printed.join(u'\n').toStdString();
    }
    // None of the rejected calls created the file.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(ExportCommand, IsRecognisedByItsSwitch) {
    // The switch is found after the /Data= argument. Another word there, such as "restart", is no
    // export.
    EXPECT_TRUE(IsExportCommand({QStringLiteral("/Data=x"), QStringLiteral("--export")}));
    EXPECT_FALSE(IsExportCommand({QStringLiteral("/Data=x"), QStringLiteral("restart")}));
}

// Beside a recorder running on the same data folder (which holds the folder's lock) an export
// runs, and leaves the recorder's scratch files alone: a web export's file there was destroyed
// by every export that started while it ran.
TEST_F(ExportCommandTest, RunsBesideARecorderAndLeavesTheScratchFolderAlone) {
    StoreWithSettings({{At(Day1, 14, 50, 0), 240}});
    // Kept alive for the whole Run, so the command works beside settings that hold the data
    // folder.
    const auto recorder = avtest::MakeSettings(Root); // holds the folder as a recorder does
    const QString running = Root.Write(QStringLiteral("data/Temp/web-export-running.wav"), "RIFF");
    // Write returns the full path. This ties the written file to the recorder's TempFolder, so the
    // last check looks at the scratch folder the recorder uses.
    ASSERT_EQ(running, recorder->TempFolder + QStringLiteral("web-export-running.wav"));
    const QString file = Output + QStringLiteral("beside.wav");
    EXPECT_EQ(Run({QStringLiteral("--export"), QStringLiteral("2026-03-03T14:51:00"),
                   QStringLiteral("2026-03-03T14:52:00"), file}),
              0)
        << Printed.join(u'\n').toStdString();
    // 14:51–14:52 lies inside the record's 14:50–14:54, so the file holds 60 s × Rate samples.
    EXPECT_EQ(static_cast<qint64>(ReadWav(file).Samples.size()), 60 * Rate);
    EXPECT_TRUE(QFileInfo::exists(running)) << "another export's scratch file was removed";
}
