// Exporting a stretch of air from a fixture archive: joins across records, days, gaps and
// overlaps, MP3 records and MP3 output, other formats, cancelling and failures.
#include "RangeExportFixture.h"

#include "files/TextFiles.h"
#include "language/Lang.h"
#include "support/SmallDisk.h"
#include "time/TimeFunctions.h"

#include <iostream>
#include <thread>

using namespace avtest;

namespace {

struct TExpectedGap {
    TDateTime From;
    TDateTime To;
};

struct TJoinCase {
    const char* Name;
    std::vector<TFixtureRecord> Records;
    TDateTime From;
    TDateTime To;
    std::vector<TExpectedGap> Gaps;
    int Sources; // records that give sound
};

void PrintTo(const TJoinCase& c, std::ostream* os) {
    *os << c.Name;
}

class RangeExportJoin : public RangeExportTest, public ::testing::WithParamInterface<TJoinCase> {};

} // namespace

TEST_P(RangeExportJoin, WavHoldsTheAirSampleForSampleWithSilenceInTheGaps) {
    const TJoinCase& c = GetParam();
    Store(c.Records);
    const QString file = Output + QStringLiteral("range.wav");
    const TRangeExportResult result = Export(c.From, c.To, file);
    ASSERT_FALSE(result.Cancelled);
    EXPECT_TRUE(result.Problems.isEmpty()) << result.Problems.join(u'\n').toStdString();
    EXPECT_EQ(result.Sources.size(), c.Sources);

    const TPcm pcm = ReadWav(file);
    EXPECT_EQ(pcm.Format, PcmWaveFormat(Rate, 16, 1));
    const qint64 frames = std::llround((c.To - c.From) * SecondsPerDay) * Rate;
    ASSERT_EQ(static_cast<qint64>(pcm.Samples.size()), frames);
    EXPECT_EQ(result.Frames, frames);

    ASSERT_EQ(result.Gaps.size(), c.Gaps.size());
    for (std::size_t i = 0; i < c.Gaps.size(); ++i) {
        EXPECT_NEAR(result.Gaps[i].From, c.Gaps[i].From, 0.5 / MsPerDay) << i;
        EXPECT_NEAR(result.Gaps[i].To, c.Gaps[i].To, 0.5 / MsPerDay) << i;
    }
    // Every sample is the air's, or silence inside a gap: a doubled, lost or shifted sample at
    // a join breaks the sine from there on.
    const qint64 first = AirIndex(c.From);
    qint64 silent = 0;
    qint64 wrong = 0;
    // The cases' gaps lie on whole seconds.
    const auto frameOf = [&c](TDateTime moment) {
        return std::llround((moment - c.From) * SecondsPerDay) * Rate;
    };
    for (qint64 j = 0; j < frames; ++j) {
        bool inGap = false;
        for (const TExpectedGap& gap : c.Gaps)
            inGap = inGap || (j >= frameOf(gap.From) && j < frameOf(gap.To));
        const qint16 expected = inGap ? 0 : AirSample(first + j);
        if (pcm.Samples[static_cast<std::size_t>(j)] != expected && ++wrong <= 3)
            ADD_FAILURE() << "sample " << j << " is " << pcm.Samples[static_cast<std::size_t>(j)]
                          << ", expected " << expected;
        silent += inGap ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    qint64 gapFrames = 0;
    for (const TExpectedGap& gap : c.Gaps)
        gapFrames += std::llround((gap.To - gap.From) * SecondsPerDay) * Rate;
    EXPECT_EQ(silent, gapFrames);
    EXPECT_EQ(result.SoundFrames, frames - gapFrames);

    // The description file names the range and the records the sound came from.
    TJournalRec described;
    ASSERT_TRUE(described.LoadFromFile(result.InfFile));
    EXPECT_EQ(described.FileName, QStringLiteral("range.wav"));
    EXPECT_NEAR(described.Start, c.From, 0.5 / MsPerDay);
    EXPECT_NEAR(described.Stop, c.To, 0.5 / MsPerDay);
    EXPECT_EQ(described.Encoder, QStringLiteral("Wave PCM"));
    EXPECT_EQ(described.Format, QStringLiteral("16000 Hz 16 bit Mono"));
    for (const TJournalRecPtr& source : result.Sources)
        EXPECT_TRUE(described.Description.contains(source->FileName))
            << described.Description.toStdString();
    // Nothing but the file and its description is left.
    EXPECT_EQ(OutputFiles(),
              (QStringList{QStringLiteral("range.inf"), QStringLiteral("range.wav")}));
    ASSERT_FALSE(Progress.empty());
    EXPECT_DOUBLE_EQ(Progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(Progress.begin(), Progress.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeExportJoin,
    ::testing::Values(TJoinCase{"InsideOneRecord",
                                {{At(Day1, 14, 50, 0), 600}},
                                At(Day1, 14, 53, 0),
                                At(Day1, 14, 53, 30),
                                {},
                                1},
                      TJoinCase{"AcrossTwoRecordsOfOneDay",
                                {{At(Day1, 10, 0, 0), 60}, {At(Day1, 10, 1, 0), 60}},
                                At(Day1, 10, 0, 30),
                                At(Day1, 10, 1, 30),
                                {},
                                2},
                      TJoinCase{"AcrossMidnightIntoTheNextDaysFolder",
                                {{At(Day1, 23, 59, 0), 60}, {At(Day2, 0, 0, 0), 60}},
                                At(Day1, 23, 59, 40),
                                At(Day2, 0, 0, 20),
                                {},
                                2},
                      TJoinCase{"RecordFromTheDayBeforeReachingPastMidnight",
                                {{At(Day1, 23, 59, 30), 60}},
                                At(Day2, 0, 0, 0),
                                At(Day2, 0, 0, 20),
                                {},
                                1},
                      TJoinCase{"GapBetweenRecords",
                                {{At(Day1, 10, 0, 0), 20}, {At(Day1, 10, 0, 30), 20}},
                                At(Day1, 10, 0, 10),
                                At(Day1, 10, 0, 40),
                                {{At(Day1, 10, 0, 20), At(Day1, 10, 0, 30)}},
                                2},
                      TJoinCase{"GapsAtBothEnds",
                                {{At(Day1, 10, 0, 10), 10}},
                                At(Day1, 10, 0, 0),
                                At(Day1, 10, 0, 30),
                                {{At(Day1, 10, 0, 0), At(Day1, 10, 0, 10)},
                                 {At(Day1, 10, 0, 20), At(Day1, 10, 0, 30)}},
                                1},
                      TJoinCase{"OverlappingRecordsTakeEachMomentOnce",
                                {{At(Day1, 10, 0, 0), 40}, {At(Day1, 10, 0, 20), 40}},
                                At(Day1, 10, 0, 10),
                                At(Day1, 10, 0, 50),
                                {},
                                2},
                      TJoinCase{"RecordInsideAnotherAddsNothing",
                                {{At(Day1, 10, 0, 0), 60}, {At(Day1, 10, 0, 10), 10}},
                                At(Day1, 10, 0, 5),
                                At(Day1, 10, 0, 40),
                                {},
                                1}),
    [](const ::testing::TestParamInfo<TJoinCase>& p) { return std::string(p.param.Name); });

TEST_F(RangeExportTest, Mp3RecordsJoinInStepWithTheAir) {
    Store({{At(Day1, 10, 0, 0), 20, true}, {At(Day1, 10, 0, 20), 20, true}});
    const TDateTime from = At(Day1, 10, 0, 5);
    const TDateTime to = At(Day1, 10, 0, 35);
    const QString file = Output + QStringLiteral("mp3-records.wav");
    const TRangeExportResult result = Export(from, to, file);
    ASSERT_EQ(result.Sources.size(), 2);
    const TPcm pcm = ReadWav(file);
    const qint64 frames = 30 * Rate;
    ASSERT_EQ(static_cast<qint64>(pcm.Samples.size()), frames);
    // Lossy, but in step: each second, the one across the join above all, follows the air.
    // A cut off by the encoder's delay (over a thousand samples) would not.
    for (qint64 second = 0; second < 30; ++second)
        EXPECT_GT(Correlation(pcm.Samples, second * Rate, AirIndex(from) + second * Rate, Rate),
                  0.95)
            << "second " << second;
    EXPECT_GT(
        Correlation(pcm.Samples, 14 * Rate + Rate / 2, AirIndex(from) + 14 * Rate + Rate / 2, Rate),
        0.95);
    EXPECT_TRUE(result.Gaps.isEmpty());
}

namespace {

// The largest step between neighbouring samples in [from, to).
int LargestJump(const std::vector<qint16>& samples, qint64 from, qint64 to) {
    int largest = 0;
    for (qint64 j = std::max<qint64>(from, 1); j < to; ++j)
        largest = std::max(largest, std::abs(samples[static_cast<std::size_t>(j)] -
                                             samples[static_cast<std::size_t>(j - 1)]));
    return largest;
}

} // namespace

TEST_F(RangeExportTest, Mp3RecordsThatTouchJoinWithoutAGapOrAStep) {
    // Four records of one steady tone, cut one after the other: three joins.
    std::vector<TFixtureRecord> records;
    for (int k = 0; k < 4; ++k)
        records.push_back({At(Day1, 16, 58, 58 + 2 * k), 2, true});
    Store(records);
    // From inside the first record (a seek into an MP3) to inside the last.
    const TDateTime from = At(Day1, 16, 58, 58) + 0.5 / SecondsPerDay;
    const TDateTime to = At(Day1, 16, 59, 5) + 0.5 / SecondsPerDay;
    const QString file = Output + QStringLiteral("joins.wav");
    const TRangeExportResult result = Export(from, to, file);
    EXPECT_TRUE(result.Problems.isEmpty()) << result.Problems.join(u'\n').toStdString();
    EXPECT_EQ(result.Sources.size(), 4);
    EXPECT_TRUE(result.Gaps.isEmpty())
        << "a gap from " << ExportMomentText(result.Gaps.value(0).From).toStdString();
    const qint64 frames = 7 * Rate;
    EXPECT_EQ(result.SoundFrames, frames) << "every frame from the records";
    const TPcm pcm = ReadWav(file);
    ASSERT_EQ(static_cast<qint64>(pcm.Samples.size()), frames);
    EXPECT_GT(Correlation(pcm.Samples, 0, AirIndex(from), frames), 0.99) << "in step with the air";

    // Within 10 ms of a join no step is larger than the codec makes elsewhere: neither a run of
    // silence nor a lost or doubled stretch of the tone.
    const qint64 near = Rate / 100;
    std::vector<qint64> joins;
    for (int k = 1; k < 4; ++k)
        joins.push_back(3 * Rate / 2 + static_cast<qint64>(k - 1) * 2 * Rate);
    int elsewhere = 0;
    qint64 last = 0;
    for (const qint64 join : joins) {
        elsewhere = std::max(elsewhere, LargestJump(pcm.Samples, last, join - near));
        last = join + near;
    }
    elsewhere = std::max(elsewhere, LargestJump(pcm.Samples, last, frames));
    for (const qint64 join : joins) {
        const int atJoin = LargestJump(pcm.Samples, join - near, join + near);
        EXPECT_LE(atJoin, elsewhere * 3 / 2) << "join at frame " << join;
        std::cout << "join at frame " << join << ": largest jump " << atJoin << ", elsewhere "
                  << elsewhere << '\n';
    }
}

TEST_F(RangeExportTest, OneFrameBetweenRecordsIsNoGapButTwoAre) {
    // Records that end one frame short of the next record's start, as rounding leaves them.
    const auto storeShort = [this](TDateTime start, qint64 frames) {
        const QString path = Settings->RecordFolder(start) +
                             FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), start) +
                             QStringLiteral(".wav");
        std::vector<qint16> samples(static_cast<std::size_t>(frames));
        for (std::size_t k = 0; k < samples.size(); ++k)
            samples[k] = AirSample(AirIndex(start) + static_cast<qint64>(k));
        WriteWav(path, samples);
        TJournalRec record;
        record.FileName = QFileInfo(path).fileName();
        record.FilePath = path;
        record.Start = start;
        record.Stop = start + 2 / SecondsPerDay;
        record.SaveToFile(InfFileNameOf(path));
    };
    storeShort(At(Day1, 10, 0, 0), 2 * Rate - 1);
    // Follows on one frame early, so it ends two frames before the third.
    storeShort(At(Day1, 10, 0, 2), 2 * Rate - 1);
    storeShort(At(Day1, 10, 0, 4), 2 * Rate);
    const QString file = Output + QStringLiteral("slivers.wav");
    const TRangeExportResult result = Export(At(Day1, 10, 0, 0), At(Day1, 10, 0, 6), file);
    ASSERT_EQ(result.Gaps.size(), 1) << "only the two frames are a gap";
    const TExportGap gap = result.Gaps.front();
    EXPECT_NEAR((gap.To - gap.From) * SecondsPerDay * Rate, 2.0, 0.01);
    EXPECT_NEAR(gap.To, At(Day1, 10, 0, 4), 0.5 / MsPerDay);
    const TPcm pcm = ReadWav(file);
    ASSERT_EQ(static_cast<qint64>(pcm.Samples.size()), 6 * Rate);
    // The second record follows the first at once: its first sample, not a zero.
    EXPECT_EQ(pcm.Samples[2 * Rate - 1], AirSample(AirIndex(At(Day1, 10, 0, 2))));
    EXPECT_EQ(result.SoundFrames, 6 * Rate - 2);
}

TEST_F(RangeExportTest, Mp3OutputByAPresetOnAWorkerThreadHasTheRangesLengthWithinOneFrame) {
    Store({{At(Day1, 10, 0, 0), 20}, {At(Day1, 10, 0, 20), 20}});
    TEncoder lame;
    lame.Description = QStringLiteral("LAME MP3");
    lame.FileName = QStringLiteral("lame");
    lame.ParamOrder = QStringLiteral("[Param] \"[Source]\" \"[Dest]\"");
    lame.Formats.push_back(
        {QStringLiteral("MP3 64 kbit/s CBR"), 64, QStringLiteral("--quiet -b 64 --cbr")});
    ASSERT_TRUE(lame.ProgramExists()) << "lame is needed";
    const QString file = Output + QStringLiteral("range with blanks.mp3");
    const TDateTime from = At(Day1, 10, 0, 10);
    const TDateTime to = At(Day1, 10, 0, 30);
    // On a thread of its own, as a window or the web front end would run it.
    TRangeExportResult result;
    std::thread worker([&] {
        try {
            result = Export(from, to, file, &lame, &lame.Formats[0]);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    worker.join();
    ASSERT_FALSE(result.Cancelled);
    ASSERT_FALSE(result.File.isEmpty());

    const std::vector<qint16> decoded = Decode(file);
    const qint64 frames = 20 * Rate;
    EXPECT_LE(std::abs(static_cast<qint64>(decoded.size()) - frames), Mp3FrameSamples)
        << decoded.size();
    EXPECT_GT(Correlation(decoded, Rate, AirIndex(from) + Rate, 18 * Rate), 0.95);
    TJournalRec described;
    ASSERT_TRUE(described.LoadFromFile(result.InfFile));
    EXPECT_EQ(described.FileName, QStringLiteral("range with blanks.mp3"));
    EXPECT_EQ(described.Encoder, QStringLiteral("LAME MP3"));
    EXPECT_EQ(described.Format, QStringLiteral("MP3 64 kbit/s CBR"));
    EXPECT_EQ(OutputFiles(), (QStringList{QStringLiteral("range with blanks.inf"),
                                          QStringLiteral("range with blanks.mp3")}));
}

struct TCancelCase {
    const char* Name;
    bool Compressed;
    // The progress fraction at which the cancel flag is set; below 0: once the encoder, which
    // then never ends by itself, has begun to write.
    double CancelAt;
};

class RangeExportCancel : public RangeExportTest,
                          public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(RangeExportCancel, LeavesNoFileAndKeepsAnOlderOne) {
    const TCancelCase& c = GetParam();
    Store({{At(Day1, 10, 0, 0), 120}, {At(Day1, 10, 2, 0), 120}});
    TEncoder lame;
    lame.Description = QStringLiteral("LAME MP3");
    lame.FileName = QStringLiteral("lame");
    lame.ParamOrder = QStringLiteral("[Param] \"[Source]\" \"[Dest]\"");
    lame.Formats.push_back({QStringLiteral("MP3 64"), 64, QStringLiteral("--quiet -b 64")});
    const TEncoder endless = ScriptEncoder(QStringLiteral("echo partial > \"$1\"; exec sleep 60"));
    const TEncoder& encoder = c.CancelAt < 0 ? endless : lame;
    const QString file =
        Output + (c.Compressed ? QStringLiteral("air.mp3") : QStringLiteral("air.wav"));
    // A file of the target's name from before stays as it was.
    QDir().mkpath(Output);
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older export");
    }
    TRangeExport exporter(LoadRangeRecords(*Settings, At(Day1, 10, 0, 0), At(Day1, 10, 4, 0)));
    exporter.SetCancelFlag(&Cancel);
    exporter.SetProgress([this, &c](double fraction) {
        if (c.CancelAt >= 0 && fraction >= c.CancelAt)
            Cancel.store(true);
    });
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        // The endless encoder is stopped once its output has appeared.
        while (c.CancelAt < 0 && !done.load() && !Cancel.load()) {
            for (const QString& name : OutputFiles())
                if (ReadBytes(Output + name) == "partial\n")
                    Cancel.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    TRangeExportRequest request;
    request.From = At(Day1, 10, 0, 0);
    request.To = At(Day1, 10, 4, 0);
    request.TargetFile = file;
    request.Format = PcmWaveFormat(Rate, 16, 1);
    if (c.Compressed) {
        request.Encoder = &encoder;
        request.Preset = &encoder.Formats[0];
    }
    TRangeExportResult result;
    try {
        result = exporter.Run(request);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    done.store(true);
    watcher.join();
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(OutputFiles(), QStringList{QFileInfo(file).fileName()});
    EXPECT_EQ(ReadBytes(file), QByteArray("older export"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeExportCancel,
                         ::testing::Values(TCancelCase{"WhileJoining", false, 0.3},
                                           TCancelCase{"WhileJoiningForTheEncoder", true, 0.2},
                                           TCancelCase{"WhileTheEncoderRuns", true, -1}),
                         [](const ::testing::TestParamInfo<TCancelCase>& p) {
                             return std::string(p.param.Name);
                         });

TEST_F(RangeExportTest, FailingEncoderIsAnErrorAndLeavesNoFile) {
    Store({{At(Day1, 10, 0, 0), 20}});
    const TEncoder failing = ScriptEncoder(QStringLiteral("echo half > \"$1\"; exit 3"));
    const QString file = Output + QStringLiteral("failed.mp3");
    try {
        Export(At(Day1, 10, 0, 0), At(Day1, 10, 0, 10), file, &failing, &failing.Formats[0]);
        FAIL() << "a failed encoder gave an export";
    } catch (const EExportError& error) {
        EXPECT_TRUE(error.Message().startsWith(LangFormat(
            QStringLiteral("ExportEncoderFailed"),
            {LangFormat(QStringLiteral("EncoderExitCode"), {QStringLiteral("3")}), QString()})))
            << error.Message().toStdString();
    }
    EXPECT_TRUE(OutputFiles().isEmpty()) << OutputFiles().join(u' ').toStdString();
}

TEST_F(RangeExportTest, RangeWithoutSoundIsAnErrorThatNamesTheRange) {
    Store({{At(Day1, 10, 0, 0), 20}});
    const QString file = Output + QStringLiteral("nothing.wav");
    const TDateTime from = At(Day1, 9, 0, 0);
    const TDateTime to = At(Day1, 9, 30, 0);
    try {
        Export(from, to, file);
        FAIL() << "a range before every record was exported";
    } catch (const EExportError& error) {
        EXPECT_EQ(error.Message(),
                  LangFormat(QStringLiteral("ExportNoSound"), {ExportRangeText(from, to)}));
    }
    EXPECT_TRUE(OutputFiles().isEmpty());
}

TEST_F(RangeExportTest, RangesThatAreEmptyReversedOrLongerThanADayAreRefused) {
    Store({{At(Day1, 10, 0, 0), 20}});
    const struct {
        TDateTime From;
        TDateTime To;
        const char* Key;
    } cases[] = {
        {At(Day1, 10, 0, 10), At(Day1, 10, 0, 10), "ExportRangeEmpty"},
        {At(Day1, 10, 0, 10), At(Day1, 10, 0, 5), "ExportRangeEmpty"},
        {At(Day1, 10, 0, 0), At(Day2, 10, 0, 1), "ExportRangeTooLong"},
    };
    for (const auto& c : cases) {
        try {
            Export(c.From, c.To, Output + QStringLiteral("x.wav"));
            ADD_FAILURE() << c.Key;
        } catch (const EExportError& error) {
            EXPECT_EQ(error.Message(),
                      LangFormat(QString::fromLatin1(c.Key), {ExportRangeText(c.From, c.To)}));
        }
    }
    EXPECT_TRUE(OutputFiles().isEmpty());
}

TEST_F(RangeExportTest, UnreadableRecordIsReportedAndItsTimeIsSilence) {
    Store({{At(Day1, 10, 0, 0), 10}, {At(Day1, 10, 0, 10), 10}});
    // The second record's file is damaged beyond decoding.
    const QString damaged =
        Settings->RecordFolder(At(Day1, 10, 0, 10)) + QStringLiteral("20260303-100010.wav");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    }
    const TRangeExportResult result =
        Export(At(Day1, 10, 0, 5), At(Day1, 10, 0, 15), Output + QStringLiteral("part.wav"));
    ASSERT_EQ(result.Problems.size(), 1);
    EXPECT_TRUE(result.Problems[0].contains(damaged)) << result.Problems[0].toStdString();
    ASSERT_EQ(result.Gaps.size(), 1);
    EXPECT_NEAR(result.Gaps[0].From, At(Day1, 10, 0, 10), 0.5 / MsPerDay);
    const TPcm pcm = ReadWav(Output + QStringLiteral("part.wav"));
    ASSERT_EQ(static_cast<qint64>(pcm.Samples.size()), 10 * Rate);
    EXPECT_TRUE(std::all_of(pcm.Samples.begin() + 5 * Rate, pcm.Samples.end(),
                            [](qint16 s) { return s == 0; }));
}

TEST_F(RangeExportTest, RecordsAreConvertedToTheRequestedFormatAndGapsAreItsSilence) {
    Store({{At(Day1, 10, 0, 0), 10}, {At(Day1, 10, 0, 20), 10}});
    TRangeExport exporter(LoadRangeRecords(*Settings, At(Day1, 10, 0, 5), At(Day1, 10, 0, 25)));
    TRangeExportRequest request;
    request.From = At(Day1, 10, 0, 5);
    request.To = At(Day1, 10, 0, 25);
    request.TargetFile = Output + QStringLiteral("eight-bit.wav");
    request.Format = PcmWaveFormat(8000, 8, 2);
    const TRangeExportResult result = exporter.Run(request);
    TWaveFileStream wav(request.TargetFile, TWaveFileMode::OpenRead);
    wav.BeginRead();
    EXPECT_EQ(wav.Format(), PcmWaveFormat(8000, 8, 2));
    ASSERT_EQ(wav.GetDataSize(), 20 * 8000 * 2);
    QByteArray data(static_cast<qsizetype>(wav.GetDataSize()), '\0');
    wav.ReadBuffer(data.data(), data.size());
    // 10:00:10 to 10:00:20 is the gap: unsigned 8-bit silence is the middle value.
    const QByteArray gap = data.mid(5 * 8000 * 2, 10 * 8000 * 2);
    EXPECT_EQ(gap, QByteArray(gap.size(), '\x80'));
    ASSERT_EQ(result.Gaps.size(), 1);
    // Around the gap the tone is there, at the converted rate: its peaks reach near full
    // scale of its amplitude on both channels.
    for (const qsizetype at : {qsizetype(2 * 8000 * 2), qsizetype(17 * 8000 * 2)}) {
        int peak = 0;
        for (qsizetype i = at; i < at + 8000 * 2; ++i)
            peak = std::max(peak, std::abs(static_cast<quint8>(data[i]) - 128));
        EXPECT_NEAR(peak, Amplitude / 256, 3) << at;
    }
}

TEST_F(RangeExportTest, FullDiskFailsAndLeavesNoPartialFile) {
    Store({{At(Day1, 10, 0, 0), 20}});
    // 20 s of 16-bit mono at 16 kHz is 640 kB: it cannot fit.
    const avtest::TSmallDisk disk(256);
    AVTEST_NEED_SMALL_DISK(disk);
    const QString file = disk.Path() + QStringLiteral("full.wav");
    EXPECT_THROW(Export(At(Day1, 10, 0, 0), At(Day1, 10, 0, 20), file), EInOutError);
    EXPECT_TRUE(
        QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A sound card's clock is not the system's: records of one wall-clock minute each hold a few
// frames more or fewer than the nominal rate gives, and each record starts at its exact
// moment. Across the cuts the export continues each record with the next frame for frame (a
// counter signal shows every frame on air exactly once, in order), reports no gap, and holds
// the frames that were on air over the range rather than the nominal count.
TEST_F(RangeExportTest, RecordsOfADriftingCardJoinFrameForFrameAtEveryCut) {
    for (const int ppm : {100, -100}) {
        SCOPED_TRACE(ppm);
        const TDateTime t0 = At(Day1, 10, 0, 0) + 0.3712 / SecondsPerDay; // an odd first start
        const qint64 perRecord = std::llround(60.0 * Rate * (1.0 + ppm / 1e6));
        qint64 counter = 0; // the card's frame number
        QStringList stored;
        for (int i = 0; i < 4; ++i) {
            TJournalRec record;
            record.Start = t0 + i * 60.0 / SecondsPerDay;
            record.ExactStart = true;
            record.ExactStop = true;
            record.Stop = record.Start + static_cast<double>(perRecord) / Rate / SecondsPerDay;
            const QString path =
                Settings->RecordFolder(record.Start) +
                FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), StartSecond(record.Start)) +
                QStringLiteral("-%1.wav").arg(ppm > 0 ? u'f' : u's');
            std::vector<qint16> samples(static_cast<std::size_t>(perRecord));
            for (qint16& sample : samples)
                sample = static_cast<qint16>(counter++ % 30000);
            WriteWav(path, samples);
            record.FileName = QFileInfo(path).fileName();
            record.FilePath = path;
            record.Encoder = QStringLiteral("Wave PCM");
            record.Format = QStringLiteral("16000 Hz 16 bit Mono");
            record.SaveToFile(InfFileNameOf(path));
            stored.append(path);
        }
        const TDateTime from = t0 + 30.0 / SecondsPerDay;
        const TDateTime to = t0 + 210.0 / SecondsPerDay; // across three cuts
        const QString file = Output + QStringLiteral("drift%1.wav").arg(ppm);
        const TRangeExportResult result = Export(from, to, file);
        EXPECT_TRUE(result.Gaps.isEmpty()) << "a break at a cut";
        const TPcm pcm = ReadWav(file);
        ASSERT_GT(pcm.Samples.size(), 1u);
        qint64 breaks = 0;
        for (std::size_t i = 1; i < pcm.Samples.size(); ++i)
            if ((pcm.Samples[i - 1] + 1) % 30000 != pcm.Samples[i])
                ++breaks;
        EXPECT_EQ(breaks, 0) << "every frame on air once, in order";
        // The first frame is the one on air at the range's start (30 s into the first record
        // at its own rate), and the length is the frames on air over 180 s.
        EXPECT_NEAR(pcm.Samples.front(), std::llround(30.0 * Rate * (1.0 + ppm / 1e6)) % 30000, 1);
        EXPECT_NEAR(static_cast<double>(pcm.Samples.size()), 180.0 * Rate * (1.0 + ppm / 1e6), 2.0);
        for (const QString& path : stored) {
            QFile::remove(path);
            QFile::remove(InfFileNameOf(path));
        }
    }
}
