// Dates and times written in the archive's locale read back the same in every locale, also
// where Qt cannot read the locale's own form (other digits, AM/PM texts it does not match).
#include "journal/DescriptionDates.h"
#include "time/Clock.h"
#include "time/DateTime.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <cmath>

using namespace av;

namespace {

class TArchiveLocaleGuard {
public:
    explicit TArchiveLocaleGuard(const QLocale& locale) { SetArchiveLocale(locale); }
    ~TArchiveLocaleGuard() { SetArchiveLocale(std::nullopt); }
    TArchiveLocaleGuard(const TArchiveLocaleGuard&) = delete;
    TArchiveLocaleGuard& operator=(const TArchiveLocaleGuard&) = delete;
};

struct TLocaleCase {
    const char* Name;
    QLocale Locale;
};

const QList<TLocaleCase> Cases = {
    {"as_IN", QLocale(QLocale::Assamese, QLocale::India)}, // afternoon times did not read back
    {"ccp_BD", QLocale(QLocale::Chakma, QLocale::Bangladesh)},
    {"ff_Adlm_BF", QLocale(QLocale::Fulah, QLocale::AdlamScript, QLocale::BurkinaFaso)},
    {"ff_Adlm_GM", QLocale(QLocale::Fulah, QLocale::AdlamScript, QLocale::Gambia)},
    {"ff_Latn_GM", QLocale(QLocale::Fulah, QLocale::LatinScript, QLocale::Gambia)},
    {"ru_RU", QLocale(QLocale::Russian, QLocale::Russia)},
    {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
};

// Morning, afternoon, just after midnight and noon, a day and month of one digit and of two.
const QList<QDateTime> Moments = {
    QDateTime(QDate(2026, 12, 11), QTime(9, 5, 3)),
    QDateTime(QDate(2027, 1, 2), QTime(21, 45, 59)),
    QDateTime(QDate(2026, 7, 31), QTime(0, 0, 1)),
    QDateTime(QDate(2026, 2, 28), QTime(12, 0, 1)),
    QDateTime(QDate(2026, 10, 5), QTime(23, 59, 59)),
};

} // namespace

TEST(LocaleRoundTrip, DatesAndTimesReadBackInEveryLocale) {
    const TScopedTestClock clock(EncodeDateTime(2026, 12, 13, 10, 0, 0, 0));
    for (const TLocaleCase& c : Cases) {
        ASSERT_NE(c.Locale, QLocale::c()) << c.Name << " is not known to Qt";
        const TArchiveLocaleGuard guard(c.Locale);
        for (const QDateTime& moment : Moments) {
            SCOPED_TRACE(std::string(c.Name) + " " + moment.toString(Qt::ISODate).toStdString());
            const TDateTime value = ToDateTime(moment);

            const QString dateText = ShortDateText(value);
            const auto date = ReadLocaleDate(dateText);
            ASSERT_TRUE(date) << dateText.toStdString();
            EXPECT_EQ(ToQDate(*date), moment.date()) << dateText.toStdString();

            const QString timeText = LongTimeText(value);
            const auto time = ReadLocaleTime(timeText);
            ASSERT_TRUE(time) << timeText.toStdString();
            EXPECT_EQ(qRound(*time * SecondsPerDay), moment.time().msecsSinceStartOfDay() / 1000)
                << timeText.toStdString();

            // A description file's date and time, as the journal reads it back.
            const QString text = DescriptionDateText(value);
            const auto read = ReadDescriptionDate(text);
            ASSERT_TRUE(read) << text.toStdString();
            EXPECT_EQ(std::llround(*read * SecondsPerDay), std::llround(value * SecondsPerDay))
                << text.toStdString();
        }
    }
}

// Locales whose own form reads back keep writing it; only the others fall back to digits 0-9.
TEST(LocaleRoundTrip, KeepsTheLocalesOwnFormWhereItReadsBack) {
    const TDateTime value = EncodeDateTime(2026, 12, 11, 21, 5, 3, 0);
    {
        const TArchiveLocaleGuard guard(QLocale(QLocale::Russian, QLocale::Russia));
        EXPECT_EQ(DateTimeText(value), QStringLiteral("11.12.2026 21:05:03"));
    }
    {
        const TArchiveLocaleGuard guard(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(DateTimeText(value), QStringLiteral("12/11/26 9:05:03 PM"));
    }
    {
        // The date in the locale's digits reads back; the afternoon time does not.
        const QLocale assamese(QLocale::Assamese, QLocale::India);
        const TArchiveLocaleGuard guard(assamese);
        EXPECT_EQ(ShortDateText(value),
                  assamese.toString(QDate(2026, 12, 11), QLocale::ShortFormat));
        EXPECT_EQ(LongTimeText(value), QStringLiteral("21:05:03"));
    }
    {
        const TArchiveLocaleGuard guard(
            QLocale(QLocale::Fulah, QLocale::AdlamScript, QLocale::BurkinaFaso));
        EXPECT_EQ(DateTimeText(value), QStringLiteral("2026-12-11 21:05:03"));
    }
}
