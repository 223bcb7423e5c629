/*
 * Checks TCurrentRecord's Duration and RangeText, and RecordRangeText, under a Russian locale.
 * Duration is in days, so one hour is 1/24, and 1/24 times 86400 gives 3600 seconds. RangeText
 * ends in a blank even without a description, and a description follows as " [text]", leaving two
 * blanks.
 */
#include "recording/CurrentRecord.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace av;

TEST(CurrentRecord, DurationAndRangeText) {
    avtest::TLocaleGuard locale(QLocale(QLocale::Russian, QLocale::Russia));
    TCurrentRecord record;
    record.Start = EncodeDateTime(2017, 12, 11, 10, 0, 0);
    record.Stop = EncodeDateTime(2017, 12, 11, 11, 0, 0);
    EXPECT_NEAR(record.Duration() * 86400, 3600.0, 1e-3);
    EXPECT_EQ(record.RangeText(), QStringLiteral("11.12.2017 10:00:00 - 11:00:00 "));
    record.Description = QStringLiteral("Утро");
    EXPECT_EQ(record.RangeText(), QStringLiteral("11.12.2017 10:00:00 - 11:00:00  [Утро]"));

    // Over midnight both moments carry their dates; midnight itself shows no time.
    EXPECT_EQ(RecordRangeText(EncodeDateTime(2017, 12, 11, 23, 0, 0), EncodeDate(2017, 12, 12), {}),
              QStringLiteral("11.12.2017 23:00:00 - 12.12.2017 "));
    EXPECT_EQ(RecordRangeText(EncodeDateTime(2017, 12, 11, 23, 0, 0),
                              EncodeDateTime(2017, 12, 12, 0, 30, 0), {}),
              QStringLiteral("11.12.2017 23:00:00 - 12.12.2017 00:30:00 "));

    // A stop before the start gives a duration of 0 rather than a negative one.
    record.Stop = record.Start - 1;
    EXPECT_EQ(record.Duration(), 0.0);
}
