#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace av {

// A Qt date or time format compiled once, for reading many texts quickly: Qt's own parser
// costs tens of microseconds a text, which dominates loading a journal of thousands of records.
// It reads as QLocale::toDate and QLocale::toTime do: a doubled field letter takes exactly two
// digits and a single one one or two, "yyyy" four digits, "yy" two (as 19yy), "MMM"/"MMMM" the
// locale's month names and "AP"/"ap" its AM/PM texts in any case; everything else must stand
// exactly as written.
class TDateTimePattern {
public:
    // Nothing when the format holds a field this reader does not handle (day names, time zones,
    // milliseconds) or the locale writes other digits than 0-9: Qt's parser is then used.
    static std::optional<TDateTimePattern> Compile(const QString& format, const QLocale& locale);

    // Nothing when the text does not match, the value is no real date or time, or the format
    // is not a date (a time) alone.
    // NeedsQt is set when a month name was not recognised and Qt's parser should decide.
    struct TDateResult {
        std::optional<QDate> Date;
        bool NeedsQt = false;
    };
    TDateResult ReadDate(QStringView text) const;
    std::optional<QTime> ReadTime(QStringView text) const;

private:
    enum class TKind { Literal, Day, Month, MonthName, Year, Hour, Minute, Second, AmPm };
    struct TField {
        TKind Kind = TKind::Literal;
        int MinDigits = 0;
        int MaxDigits = 0;
        QString Text;           // a literal
        bool LongNames = false; // "MMMM" rather than "MMM"
    };
    struct TValues {
        std::optional<int> Year; // may be negative
        int Month = -1;
        int Day = -1;
        int Hour = -1;
        int Minute = 0;
        int Second = 0;
        int AmPm = -1; // 0 AM, 1 PM
    };

    // A name field that matched none of the locale's names leaves the answer to Qt's parser,
    // whose name matching has more forms; every other mismatch is final.
    struct TReading {
        std::optional<TValues> Values;
        bool NameUnknown = false;
    };
    TReading Read(QStringView text) const;
    bool Has(TKind kind) const;
    // The month a name at the start of text stands for, and the name's length (longest match).
    std::pair<int, qsizetype> MonthNameAt(QStringView text, bool longNames) const;

    QList<TField> FFields;
    QList<QStringList> FShortMonthNames; // per month: its short names (in dates and alone)
    QList<QStringList> FLongMonthNames;
    QString FAm;
    QString FPm;
    bool FTwelveHour = false;
};

} // namespace av
