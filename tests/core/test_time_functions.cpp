/*
 * Tests the day-based TDateTime helpers, where whole days count from day zero and the time is a
 * fraction of a day. Covered are conversions to Qt types, text output and parsing for times and
 * durations, rounding and millisecond comparison, locale-dependent formatting and the test clock.
 * Text tests install a locale with TLocaleGuard for their scope, because the output follows it.
 */
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/DateTime.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <gtest/gtest.h>

using namespace av;

namespace {

// Converts seconds into the day fraction TDateTime uses, so 43200 s is 0.5.
TDateTime Seconds(double s) {
    return SecondsToDays(s);
}

// A value and the text expected for it, shared by the text tests.
struct TTextCase {
    TDateTime Value;
    const char* Expected;
};

} // namespace

TEST(DateTime, DayZeroAndConversionsToQt) {
    // The epoch encodes as 0.0, and each whole unit is one day.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
    const TDateTime t = EncodeDateTime(2017, 12, 11, 6, 7, 8, 900);
    const QDateTime q = ToQDateTime(t);
    EXPECT_EQ(q.date(), QDate(2017, 12, 11));
    EXPECT_EQ(q.time(), QTime(6, 7, 8, 900));
    EXPECT_TRUE(SameMoment(ToDateTime(q), t));
    EXPECT_EQ(DateOf(t), EncodeDate(2017, 12, 11));
    EXPECT_TRUE(SameMoment(TimeOf(t), EncodeTime(6, 7, 8, 900)));
    // Rounding to the millisecond can carry into the next day.
    const TDateTimeParts p = SplitDateTime(EncodeDate(2017, 12, 11) + Seconds(86399.9996));
    // 86399.9996 s rounds to 86400.000 s, so the parts give the next day at hour 0 rather than
    // 23:59:59 with 1000 ms.
    EXPECT_EQ(p.Days, static_cast<qint64>(EncodeDate(2017, 12, 12)));
    EXPECT_EQ(p.Hour, 0);
}

TEST(TimeFunctions, TimeTextShowsDaysOnlyForShortSpans) {
    avtest::TLocaleGuard locale(QLocale(QLocale::Russian, QLocale::Russia));
    // Values up to 1000 days are spans and show their days in brackets, while 1001 days and more
    // count as dates and show only the time; 17:59:59.9996 rounds up to 18:00:00 across both
    // minute and hour.
    const TTextCase cases[] = {
        {EncodeTime(14, 5, 9), "14:05:09"},
        {1 + EncodeTime(2, 0, 0), "[1] 02:00:00"},
        {1000, "[1000] 00:00:00"},
        {1001 + EncodeTime(0, 0, 5), "00:00:05"},
        {EncodeDateTime(2017, 12, 11, 18, 0, 0, 300), "18:00:00"},
        {EncodeTime(17, 59, 59) + Seconds(0.9996), "18:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeText(c.Value), QString::fromUtf8(c.Expected)) << c.Expected;
}

TEST(TimeFunctions, DurationText) {
    // Spans under an hour show mm:ss and from one hour hh:mm:ss, with the same bracketed days up
    // to 1000; 59.9996 s rounds up to 01:00.
    const TTextCase cases[] = {
        {Seconds(65), "01:05"},
        {Seconds(3725), "01:02:05"},
        {1 + Seconds(7200), "[1] 02:00:00"},
        {0, "00:00"},
        {Seconds(59.9996), "01:00"},
        {1001 + Seconds(5), "00:05"},
        {Seconds(3600), "01:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationText(c.Value), QString::fromUtf8(c.Expected)) << c.Expected;
}

TEST(TimeFunctions, ParseTime) {
    // Two fields read as minutes and seconds, three as hours, minutes and seconds, with up to
    // three fraction digits and an optional day count in brackets or parentheses; out-of-range
    // fields, extra fields, a fourth fraction digit or a non-numeric day all give 0.
    const struct {
        const char* Text;
        TDateTime Expected;
    } cases[] = {
        {"", 0},
        {"5:30", EncodeTime(0, 5, 30)},
        {"12:30", EncodeTime(0, 12, 30)},
        {"01:02:03", EncodeTime(1, 2, 3)},
        {"  23:59:59  ", EncodeTime(23, 59, 59)},
        {"00:00:01.25", EncodeTime(0, 0, 1, 250)},
        {"00:00:01.5", EncodeTime(0, 0, 1, 500)},
        {"[2] 01:00:00", 2 + EncodeTime(1, 0, 0)},
        {"(1) 00:00:01.5", 1 + EncodeTime(0, 0, 1, 500)},
        {"[1]00:30", 1 + EncodeTime(0, 0, 30)},
        {"abc", 0},
        {"24:00:00", 0},
        {"00:60:00", 0},
        {"1:2:3:4:5", 0},
        {"00:00:01.2345", 0},
        {"[x] 01:00:00", 0},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SameMoment(ParseTime(QString::fromUtf8(c.Text)), c.Expected))
            << c.Text << " gave " << DaysToSeconds(ParseTime(QString::fromUtf8(c.Text))) << " s";
}

TEST(TimeFunctions, RoundingAndComparison) {
    const TDateTime a = EncodeDateTime(2020, 2, 29, 12, 0, 0);
    // Moments within 1 ms match: 0.9 ms apart is the same, 1.1 ms apart is not, in either order.
    EXPECT_TRUE(SameMoment(a, a + Seconds(0.0009)));
    EXPECT_FALSE(SameMoment(a, a + Seconds(0.0011)));
    EXPECT_FALSE(SameMoment(a + Seconds(0.0011), a));
    // Half a second and above rounds up: 10.5001 s gives 11 s, and 10.4999 s gives 10 s.
    EXPECT_DOUBLE_EQ(DaysToSeconds(RoundToSeconds(Seconds(10.5001))), 11.0);
    EXPECT_DOUBLE_EQ(DaysToSeconds(RoundToSeconds(Seconds(10.4999))), 10.0);
    // To the nearest millisecond: 1.23456 s gives 1.235 s.
    EXPECT_NEAR(DaysToSeconds(RoundToMs(Seconds(1.23456))), 1.235, 1e-9);
    EXPECT_DOUBLE_EQ(SecondsToDays(43200), 0.5);
    EXPECT_DOUBLE_EQ(DaysToSeconds(0.25), 21600);
}

TEST(LocaleFormat, FixedPatternsInRussianAndEnglish) {
    const TDateTime t = EncodeDateTime(2017, 12, 11, 6, 7, 8, 45);
    {
        avtest::TLocaleGuard locale(QLocale(QLocale::Russian, QLocale::Russia));
        // In these patterns mm is the month and nn the minutes, zzz gives milliseconds, dddd the
        // weekday name and mmmm the month name, here in its nominative form.
        EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy (dddd) hh:nn:ss"), t),
                  QStringLiteral("11.12.2017 (понедельник) 06:07:08"));
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), t),
                  QStringLiteral("20171211-060708"));
        EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm hh:nn:ss.zzz"), t),
                  QStringLiteral("Декабрь 06:07:08.045"));
        // Quoted text is copied as it stands; single d and m give no padding, and yy a two-digit
        // year.
        EXPECT_EQ(FormatDateTime(QStringLiteral("'dd' d.m.yy"), t), QStringLiteral("dd 11.12.17"));
        EXPECT_EQ(MonthName(12), QStringLiteral("Декабрь"));
        EXPECT_EQ(MonthName(5), QStringLiteral("Май"));
        EXPECT_EQ(ShortDateText(t), QStringLiteral("11.12.2017"));
        EXPECT_EQ(LongTimeText(t), QStringLiteral("06:07:08"));
        // The separator comes from the locale in use.
        EXPECT_EQ(TimeSeparator(), QStringLiteral(":"));
    }
    {
        avtest::TLocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(FormatDateTime(QStringLiteral("dddd, mmmm d"), t),
                  QStringLiteral("Monday, December 11"));
        EXPECT_EQ(MonthName(12), QStringLiteral("December"));
        // The short date follows the locale: month first and a two-digit year in the US locale.
        EXPECT_EQ(ShortDateText(t), QStringLiteral("12/11/17"));
        const QString time = LongTimeText(t);
        // Only the start is checked, so whatever the locale adds after the seconds is allowed,
        // except a zone name.
        EXPECT_TRUE(time.startsWith(QStringLiteral("6:07:08"))) << time.toStdString();
        EXPECT_FALSE(time.contains(u'(')); // no time zone name
        EXPECT_EQ(FormatDateTime(QStringLiteral("mm/dd/yyyy"), t), QStringLiteral("12/11/2017"));
    }
}

TEST(LocaleFormat, LongDateLeavesOutTheWeekday) {
    const TDateTime t = EncodeDateTime(2017, 12, 11, 6, 7, 8);
    // Each expected text is the locale's long date with the weekday removed, in whatever order and
    // punctuation the locale uses.
    const struct {
        QLocale Locale;
        const char* Expected;
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), "11 декабря 2017 г."},
        {QLocale(QLocale::English, QLocale::UnitedStates), "December 11, 2017"},
        {QLocale(QLocale::German, QLocale::Germany), "11. Dezember 2017"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2017年12月11日"},
        {QLocale(QLocale::Hungarian, QLocale::Hungary), "2017. december 11."},
        {QLocale(QLocale::Turkish, QLocale::Turkey), "11 Aralık 2017"},
    };
    for (const auto& c : cases) {
        avtest::TLocaleGuard locale(c.Locale);
        EXPECT_EQ(LongDateText(t), QString::fromUtf8(c.Expected)) << c.Locale.name().toStdString();
    }
}

TEST(Clock, TestClockIsInstalledAndStepsAddUpExactly) {
    const TDateTime start = EncodeDateTime(2026, 3, 1, 0, 0, 0);
    {
        // Installs a test clock for this scope; Clock() reads it until the block ends.
        TScopedTestClock clock(start);
        EXPECT_EQ(Clock().Now(), start);
        // 864000 × 100 ms = 86400 s, one day; the exact comparison below requires the steps to add
        // up without rounding drift.
        for (int i = 0; i < 864000; ++i) // one day in 100 ms ticks
            clock->AdvanceMs(100);
        EXPECT_EQ(Clock().Now(), start + 1);
        clock->AdvanceSeconds(1.5);
        EXPECT_TRUE(SameMoment(Clock().Now(), start + 1 + Seconds(1.5)));
    }
    // The system clock is back.
    EXPECT_NEAR(Clock().Now(), ToDateTime(QDateTime::currentDateTime()), Seconds(5));
}
