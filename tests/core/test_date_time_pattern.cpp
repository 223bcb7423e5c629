// The compiled date and time reader must answer exactly as Qt's own parser does, for the
// texts each locale writes and for damaged variants of them.
#include "support/QtPrinters.h"
#include "time/DateTimePattern.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

using namespace av;

namespace {

// Locales with different separators, field orders, month names and scripts. Per the last test,
// Arabic (Egypt) with dd.MM.yyyy does not compile because its digits are not 0-9.
const QList<QLocale> Locales = {
    QLocale::c(),
    QLocale(QLocale::Russian, QLocale::Russia),
    QLocale(QLocale::English, QLocale::UnitedStates),
    QLocale(QLocale::English, QLocale::UnitedKingdom),
    QLocale(QLocale::German, QLocale::Germany),
    QLocale(QLocale::French, QLocale::France),
    QLocale(QLocale::Ukrainian, QLocale::Ukraine),
    QLocale(QLocale::Polish, QLocale::Poland),
    QLocale(QLocale::Dutch, QLocale::Netherlands),
    QLocale(QLocale::Spanish, QLocale::Spain),
    QLocale(QLocale::Japanese, QLocale::Japan),
    QLocale(QLocale::Chinese, QLocale::China),
    QLocale(QLocale::Korean, QLocale::SouthKorea),
    QLocale(QLocale::Hungarian, QLocale::Hungary),
    QLocale(QLocale::Bulgarian, QLocale::Bulgaria),
    QLocale(QLocale::Arabic, QLocale::Egypt),
};

// The text and the ways a person or a damaged file may change it.
QStringList Variants(const QString& text) {
    // Besides padding, cutting, extending and recasing the whole text, each non-digit is doubled,
    // followed by a blank or removed, and each digit is replaced by x or removed. For "1.2" that
    // gives 16 texts, among them "x.2", "1..2", "1. 2" and "12". Repeats such as "1." appearing
    // twice are kept.
    QStringList variants = {text,        text + u' ', u' ' + text,    text.left(text.size() - 1),
                            text + u'0', u'0' + text, text.toUpper(), text.toLower(),
                            text.mid(1)};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit()) {
            QString doubled = text;
            doubled.insert(i, text[i]);
            QString blank = text;
            blank.insert(i + 1, u' ');
            QString dropped = text;
            dropped.remove(i, 1);
            variants << doubled << blank << dropped;
        } else {
            QString letter = text;
            letter[i] = u'x';
            QString dropped = text;
            dropped.remove(i, 1);
            variants << letter << dropped;
        }
    }
    return variants;
}

} // namespace

TEST(DateTimePattern, ReadsDatesAsQtDoes) {
    const QList<QDate> dates = {{2026, 12, 13}, {2026, 1, 1},  {2024, 2, 29}, {1999, 9, 9},
                                {2030, 10, 31}, {2026, 5, 20}, {2026, 6, 30}, {2026, 11, 2}};
    int compared = 0;
    for (const QLocale& locale : Locales) {
        const QString format = locale.dateFormat(QLocale::ShortFormat);
        // A format Compile cannot handle yields no pattern and is skipped, leaving such formats to
        // Qt alone.
        const auto pattern = TDateTimePattern::Compile(format, locale);
        if (!pattern)
            continue;
        for (const QDate& date : dates) {
            for (const QString& text : Variants(locale.toString(date, format))) {
                const TDateTimePattern::TDateResult read = pattern->ReadDate(text);
                // When ReadDate answers NeedsQt, Qt's own result is used, so only texts that the
                // compiled reader decides itself are really compared. A refused date becomes an
                // invalid QDate, which is what toDate gives on failure.
                const QDate ours =
                    read.NeedsQt ? locale.toDate(text, format) : read.Date.value_or(QDate());
                EXPECT_EQ(ours, locale.toDate(text, format))
                    << locale.name().toStdString() << " \"" << format.toStdString() << "\" \""
                    << text.toStdString() << '"';
                ++compared;
            }
        }
    }
    // More than 1000 comparisons shows that the loops ran for several locales rather than being
    // skipped.
    EXPECT_GT(compared, 1000);
}

TEST(DateTimePattern, ReadsTimesAsQtDoes) {
    const QList<QTime> times = {{0, 0, 0},  {0, 30, 5},  {9, 5, 3},    {11, 59, 59},
                                {12, 0, 0}, {12, 30, 0}, {13, 45, 59}, {23, 59, 59}};
    int compared = 0;
    for (const QLocale& locale : Locales) {
        // Three fixed formats plus the locale's long and short time formats. The t (time zone)
        // field is removed and the rest trimmed, since a format with t does not compile, as the
        // next test shows.
        QStringList formats = {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"),
                               QStringLiteral("HH:mm:ss")};
        for (const auto kind : {QLocale::LongFormat, QLocale::ShortFormat}) {
            QString format = locale.timeFormat(kind);
            format.remove(u't');
            formats << format.trimmed();
        }
        for (const QString& format : formats) {
            const auto pattern = TDateTimePattern::Compile(format, locale);
            if (!pattern)
                continue;
            for (const QTime& time : times) {
                for (const QString& text : Variants(locale.toString(time, format))) {
                    // Times have no NeedsQt path, so every variant must match Qt, with a refused
                    // text mapping to an invalid QTime.
                    EXPECT_EQ(pattern->ReadTime(text).value_or(QTime()),
                              locale.toTime(text, format))
                        << locale.name().toStdString() << " \"" << format.toStdString() << "\" \""
                        << text.toStdString() << '"';
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

// Compile succeeds for formats made of day, month, year, hour, minute, second, AP and quoted text.
// In this table it fails for a day name, a time zone, milliseconds, a five-letter year and H with
// AP.
TEST(DateTimePattern, CompilesTheCommonFormatsAndLeavesTheRestToQt) {
    const QLocale c = QLocale::c();
    const struct {
        const char* Format;
        bool Compiled;
    } cases[] = {
        {"dd.MM.yyyy", true},    {"M/d/yy", true},        {"d MMM yyyy", true},
        {"yyyy-MM-dd", true},    {"h:mm:ss AP", true},    {"HH:mm:ss", true},
        {"d 'de' MMMM", true},   {"dddd, d MMMM", false}, {"HH:mm:ss t", false},
        {"HH:mm:ss.zzz", false}, {"H:mm AP", false},      {"yyyyy", false},
    };
    for (const auto& c2 : cases)
        EXPECT_EQ(TDateTimePattern::Compile(QString::fromLatin1(c2.Format), c).has_value(),
                  c2.Compiled)
            << c2.Format;
    // Other digits than 0-9 are left to Qt.
    EXPECT_FALSE(TDateTimePattern::Compile(QStringLiteral("dd.MM.yyyy"),
                                           QLocale(QLocale::Arabic, QLocale::Egypt))
                     .has_value());
}

TEST(DateTimePattern, ReadsQuotedTextAndQuotes) {
    const auto pattern =
        TDateTimePattern::Compile(QStringLiteral("d 'de' MMMM ''yy"), QLocale::c());
    ASSERT_TRUE(pattern);
    // '' reads as a literal quote and 'de' must match as written. The month name matches in any
    // case, and the two-digit year 26 becomes 1926, as Qt's toDate does by default.
    EXPECT_EQ(pattern->ReadDate(u"5 de march '26").Date, QDate(1926, 3, 5));
    // A literal that differs, da for de, gives no date.
    EXPECT_FALSE(pattern->ReadDate(u"5 da March '26").Date);
}
