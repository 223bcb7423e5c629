// The blocks file: loaded, then the schedule worked out from it as the recorder does (the block
// at a moment, the next block, its stop, the next start), and saved and loaded again: the same
// blocks. The input's first byte picks the archive locale the times and dates are written in.
#include "FuzzSupport.h"

#include "files/TextFiles.h"
#include "schedule/BlockFile.h"
#include "schedule/BlockSearch.h"
#include "schedule/NextMoments.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QDate>

#include <cmath>

using namespace av;

namespace {

qint64 Seconds(TDateTime value) {
    return std::llround(value * SecondsPerDay);
}

QString Describe(const TLogBlock& b) {
    return QStringLiteral("'%1' %2 %3 time %4 date %5 day %6 length %7")
        .arg(b.Name)
        .arg(b.Active)
        .arg(b.AutoDelete)
        .arg(Seconds(b.StartTime))
        .arg(b.DateDays())
        .arg(b.StartDay)
        .arg(Seconds(b.Duration));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const avfuzz::TInput input = avfuzz::SplitLocale(data, size);
    SetArchiveLocale(input.Locale);
    const TDateTime today = EncodeDateTime(2026, 12, 11, 0, 0, 0, 0);
    const TScopedTestClock clock(today + 0.5);
    const QString path = avfuzz::WriteFile(QStringLiteral("LogBlocks.ini"), input.Bytes);

    const TLogBlockList blocks = LoadBlocksFile(path);
    for (const TDateTime now : {today, today + 0.5, today + 86399.0 / 86400.0}) {
        if (const TLogBlockPtr block = FindBlockAt(blocks, now))
            BlockRecordStop(*block, now);
        if (const TNextBlock next = FindNextBlock(blocks, now))
            BlockRecordStop(*next.Block, now);
        ComputeNextStart(TRecordMode::Blocks, TTimeList(), blocks, now, std::nullopt);
    }

    // Saved and loaded again: the same blocks.
    const QString copyPath = avfuzz::Folder() + QStringLiteral("copy.ini");
    avfuzz::Check(SaveBlocksFile(copyPath, blocks), "the blocks can be saved");
    const TLogBlockList copy = LoadBlocksFile(copyPath);
    avfuzz::Check(copy.Count() == blocks.Count(), "every block reads back",
                  QString::number(blocks.Count()) + QStringLiteral(" / ") +
                      QString::number(copy.Count()));
    for (qsizetype i = 0; i < blocks.Count(); ++i) {
        const TLogBlock& written = *blocks[i];
        const TLogBlock& read = *copy[i];
        // A two-digit year is read within 50 years of now, so only such dates can come back.
        const int year = ToQDate(static_cast<double>(written.DateDays())).year();
        const bool dateComesBack = !written.HasDate() || (year > 1976 && year < 2076);
        if (!dateComesBack)
            continue;
        // Line breaks in a name are written as blanks, and values are read trimmed.
        avfuzz::Check(read.Name == OneLineText(written.Name).trimmed() &&
                          read.Active == written.Active && read.AutoDelete == written.AutoDelete &&
                          Seconds(read.StartTime) == Seconds(written.StartTime) &&
                          read.DateDays() == written.DateDays() &&
                          read.StartDay == written.StartDay &&
                          Seconds(read.Duration) == Seconds(written.Duration),
                      "a block reads back the same",
                      Describe(written) + QStringLiteral("\n") + Describe(read) +
                          QStringLiteral("\nlocale ") + input.Locale.name());
    }
    SetArchiveLocale(std::nullopt);
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    const QString path = avfuzz::Folder() + QStringLiteral("seed.ini");
    TLogBlockList blocks;
    {
        TLogBlock news;
        news.Name = QStringLiteral("Новости");
        news.StartTime = (21 * 60 + 45) / 1440.0;
        news.Duration = 15.0 / 60 / 24;
        blocks.Add(std::make_shared<TLogBlock>(news));
        TLogBlock dated;
        dated.Name = QStringLiteral("Concert");
        dated.StartTime = 9.0 / 24;
        dated.StartDate = EncodeDateTime(2026, 12, 24, 0, 0, 0, 0);
        dated.StartDay = DayOfWeekOf(dated.StartDate);
        dated.Duration = 2.0 / 24;
        dated.AutoDelete = true;
        blocks.Add(std::make_shared<TLogBlock>(dated));
        TLogBlock weekly;
        weekly.Name = QStringLiteral("Sunday");
        weekly.StartTime = 23.5 / 24;
        weekly.StartDay = 7;
        weekly.Duration = 1.0 / 24;
        weekly.Active = false;
        blocks.Add(std::make_shared<TLogBlock>(weekly));
    }
    // Written in a locale whose forms Qt reads back and in ones where it cannot.
    for (const int locale : {0, 1, 3, 4, 6}) {
        SetArchiveLocale(avfuzz::LocaleOf(static_cast<uint8_t>(locale)));
        SaveBlocksFile(path, blocks);
        avfuzz::WriteSeed(folder,
                          QStringLiteral("written_%1.ini")
                              .arg(avfuzz::LocaleOf(static_cast<uint8_t>(locale)).name()),
                          static_cast<uint8_t>(locale), avfuzz::ReadFile(path));
    }
    SetArchiveLocale(std::nullopt);
    avfuzz::WriteSeed(
        folder, QStringLiteral("damaged.ini"), 0,
        "[LogBlocks]\r\nStartTime=1:00:00\r\nName=x\r\nStartDate=31.02.2026\r\n"
        "StartDay=9\r\nDuration=25:00:00\r\nActive=2\r\nName=\r\nStartDate=1850-01-01\r\n");
}
