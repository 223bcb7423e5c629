/*
 * Compile walks a Qt format once, turning runs of field letters into typed fields with digit
 * limits and merging quotes and punctuation into literals; it rejects what it cannot read and
 * copies the locale's AM/PM texts and case-folded month names. Read matches a text left to right
 * against those fields without backtracking, filling TValues; a mismatch yields no values, and an
 * unmatched month name also sets NameUnknown. ReadDate and ReadTime reject patterns holding fields
 * of the other kind, then check the values form a real QDate or QTime.
 */
#include "time/DateTimePattern.h"

namespace av {

namespace {

// Compares case-sensitively, so "yyyy-MM" at 0 gives 4 and "Mm" two runs of 1.
int RunOf(const QString& format, qsizetype i) {
    int n = 1;
    while (i + n < format.size() && format[i + n] == format[i])
        ++n;
    return n;
}

// Reads between min and max ASCII digits at pos; -1 when fewer than min stand there.
int ReadDigits(QStringView text, qsizetype& pos, int min, int max) {
    // With at most four digits requested by Compile, value cannot overflow. "7/3" at 0 with min 1,
    // max 2 returns 7 and moves pos to 1; with min 2 it returns -1 and leaves pos unchanged.
    int value = 0;
    int count = 0;
    while (count < max && pos + count < text.size() && text[pos + count] >= u'0' &&
           text[pos + count] <= u'9') {
        value = value * 10 + (text[pos + count].unicode() - u'0');
        ++count;
    }
    if (count < min)
        return -1;
    pos += count;
    return value;
}

} // namespace

std::optional<TDateTimePattern> TDateTimePattern::Compile(const QString& format,
                                                          const QLocale& locale) {
    // Other zero digits mean the locale writes non-ASCII digits, which ReadDigits cannot read.
    if (locale.zeroDigit() != QStringLiteral("0"))
        return std::nullopt;
    TDateTimePattern pattern;
    // Adjacent literals merge, so in "d. M" the "." and " " runs become one ". " literal that Read
    // compares once.
    const auto literal = [&pattern](const QString& text) {
        if (!pattern.FFields.isEmpty() && pattern.FFields.last().Kind == TKind::Literal)
            pattern.FFields.last().Text += text;
        else
            pattern.FFields.append({TKind::Literal, 0, 0, text, false});
    };
    bool hasAmPm = false;
    bool hasBigH = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Two quotes stand for a quote character, inside quoted text and outside it.
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString text;
            qsizetype end = i + 1;
            // E.g. "'o''clock'" yields the literal o'clock; an unterminated quote takes the rest
            // of the format, and i then passes the end.
            for (; end < format.size(); ++end) {
                if (format[end] != u'\'')
                    text += format[end];
                else if (end + 1 < format.size() && format[end + 1] == u'\'')
                    text += format[++end];
                else
                    break;
            }
            literal(text);
            i = end + 1;
            continue;
        }
        const int run = RunOf(format, i);
        // A doubled letter needs exactly two digits (min 2, max 2); a single one takes one or two.
        const bool twoDigits = run == 2;
        TField field;
        switch (c.unicode()) {
        case u'd':
            if (run > 2)
                return std::nullopt; // day names
            field = {TKind::Day, twoDigits ? 2 : 1, 2, {}, false};
            break;
        case u'M':
            if (run > 4)
                return std::nullopt;
            if (run >= 3)
                field = {TKind::MonthName, 0, 0, {}, run == 4};
            else
                field = {TKind::Month, twoDigits ? 2 : 1, 2, {}, false};
            break;
        case u'y':
            if (run != 2 && run != 4)
                return std::nullopt;
            // "yy" and "yyyy" need exactly that many digits.
            field = {TKind::Year, run, run, {}, false};
            break;
        case u'H':
        case u'h':
            if (run > 2)
                return std::nullopt;
            // Remembers a 24-hour letter, which cannot be combined with an AM/PM field.
            hasBigH = hasBigH || c == u'H';
            field = {TKind::Hour, twoDigits ? 2 : 1, 2, {}, false};
            break;
        case u'm':
            if (run > 2)
                return std::nullopt;
            field = {TKind::Minute, twoDigits ? 2 : 1, 2, {}, false};
            break;
        case u's':
            if (run > 2)
                return std::nullopt;
            field = {TKind::Second, twoDigits ? 2 : 1, 2, {}, false};
            break;
        case u'A':
        case u'a':
            // "AP"/"ap" (also written "A"/"a"); the texts are matched in any case.
            if (run != 1)
                return std::nullopt;
            // The P of "AP" is consumed here; run counted only the A, so "AA" is rejected above.
            if (i + 1 < format.size() && (format[i + 1] == u'P' || format[i + 1] == u'p')) {
                ++i;
            }
            hasAmPm = true;
            field = {TKind::AmPm, 0, 0, {}, false};
            i += run;
            pattern.FFields.append(field);
            continue;
        default:
            // Any other letter is an unknown field; other characters are literal, e.g. "--" as one
            // literal.
            if (c.isLetter())
                return std::nullopt; // time zones, milliseconds, eras ...
            literal(QString(run, c));
            i += run;
            continue;
        }
        pattern.FFields.append(field);
        i += run;
    }
    if (hasAmPm && hasBigH)
        return std::nullopt;
    pattern.FTwelveHour = hasAmPm;
    pattern.FAm = locale.amText();
    pattern.FPm = locale.pmText();
    // Names are loaded only when a month-name field exists; each month keeps its in-date and
    // standalone forms.
    if (pattern.Has(TKind::MonthName)) {
        for (int month = 1; month <= 12; ++month) {
            pattern.FShortMonthNames.append(
                {locale.monthName(month, QLocale::ShortFormat).toCaseFolded(),
                 locale.standaloneMonthName(month, QLocale::ShortFormat).toCaseFolded()});
            pattern.FLongMonthNames.append(
                {locale.monthName(month, QLocale::LongFormat).toCaseFolded(),
                 locale.standaloneMonthName(month, QLocale::LongFormat).toCaseFolded()});
        }
    }
    return pattern;
}

bool TDateTimePattern::Has(TKind kind) const {
    for (const TField& field : FFields) {
        if (field.Kind == kind)
            return true;
    }
    return false;
}

std::pair<int, qsizetype> TDateTimePattern::MonthNameAt(QStringView text, bool longNames) const {
    // The names are stored case-folded; folding the text a character at a time is what a
    // case-insensitive comparison does, without its per-call cost.
    const QList<QStringList>& names = longNames ? FLongMonthNames : FShortMonthNames;
    int month = -1;
    qsizetype length = 0;
    // Keeps the longest name that prefixes text; a name only replaces the current match when
    // strictly longer, so a tie keeps the earlier month and empty names never match.
    for (qsizetype m = 0; m < names.size(); ++m) {
        for (const QString& name : names[m]) {
            if (name.size() <= length || name.size() > text.size())
                continue;
            qsizetype i = 0;
            while (i < name.size() && text[i].toCaseFolded() == name[i])
                ++i;
            if (i == name.size()) {
                month = static_cast<int>(m) + 1;
                length = name.size();
            }
        }
    }
    return {month, length};
}

TDateTimePattern::TReading TDateTimePattern::Read(QStringView text) const {
    TValues values;
    qsizetype pos = 0;
    for (const TField& field : FFields) {
        int value = 0;
        switch (field.Kind) {
        case TKind::Literal:
            // Literals match exactly, case included.
            if (!text.mid(pos).startsWith(field.Text))
                return {};
            pos += field.Text.size();
            continue;
        case TKind::MonthName: {
            const auto [month, length] = MonthNameAt(text.mid(pos), field.LongNames);
            if (month < 0)
                return {std::nullopt, true};
            values.Month = month;
            pos += length;
            continue;
        }
        case TKind::AmPm: {
            const QStringView rest = text.mid(pos);
            // AM is tried before PM; an empty text is skipped, since it would match any position.
            if (!FAm.isEmpty() && rest.startsWith(FAm, Qt::CaseInsensitive)) {
                values.AmPm = 0;
                pos += FAm.size();
            } else if (!FPm.isEmpty() && rest.startsWith(FPm, Qt::CaseInsensitive)) {
                values.AmPm = 1;
                pos += FPm.size();
            } else {
                return {};
            }
            continue;
        }
        default: {
            // Qt takes a sign before a four-digit year (a year before Christ).
            const bool negative = field.Kind == TKind::Year && field.MaxDigits == 4 &&
                                  pos < text.size() && text[pos] == u'-';
            if (negative)
                ++pos;
            value = ReadDigits(text, pos, field.MinDigits, field.MaxDigits);
            if (value < 0)
                return {};
            if (negative)
                value = -value;
            break;
        }
        }
        switch (field.Kind) {
        case TKind::Day:
            values.Day = value;
            break;
        case TKind::Month:
            values.Month = value;
            break;
        case TKind::Year:
            // "yy" reads as 19yy: "07" gives 1907.
            values.Year = field.MaxDigits == 2 ? 1900 + value : value;
            break;
        case TKind::Hour:
            values.Hour = value;
            break;
        case TKind::Minute:
            values.Minute = value;
            break;
        case TKind::Second:
            values.Second = value;
            break;
        default:
            break;
        }
    }
    // Text left after the last field fails the whole reading.
    if (pos != text.size())
        return {};
    return {values, false};
}

TDateTimePattern::TDateResult TDateTimePattern::ReadDate(QStringView text) const {
    // A format with any time field is not a date alone.
    if (Has(TKind::Hour) || Has(TKind::Minute) || Has(TKind::Second) || Has(TKind::AmPm))
        return {};
    const TReading reading = Read(text);
    if (!reading.Values)
        return {std::nullopt, reading.NameUnknown};
    const TValues& v = *reading.Values;
    // Month and Day keep -1 and Year stays empty when the format had no such field.
    if (!v.Year || v.Month < 0 || v.Day < 0)
        return {};
    const QDate date(*v.Year, v.Month, v.Day);
    if (!date.isValid())
        return {};
    return {date, false};
}

std::optional<QTime> TDateTimePattern::ReadTime(QStringView text) const {
    if (Has(TKind::Day) || Has(TKind::Month) || Has(TKind::MonthName) || Has(TKind::Year))
        return std::nullopt;
    const TReading reading = Read(text);
    // Hour below 0 means the format had no hour field, e.g. "mm:ss".
    if (!reading.Values || reading.Values->Hour < 0)
        return std::nullopt;
    const TValues& v = *reading.Values;
    int hour = v.Hour;
    // A twelve-hour pattern always has an AM/PM field, so AmPm is 0 or 1: "12 AM" gives 0, "1 PM"
    // 13, "12 PM" stays 12, "0 PM" gives 12; 13 and above are rejected.
    if (FTwelveHour) {
        if (hour > 12)
            return std::nullopt;
        if (v.AmPm == 1 && hour < 12)
            hour += 12;
        else if (v.AmPm == 0 && hour == 12)
            hour = 0;
    }
    // Absent minutes and seconds stay 0, so "H" alone reads as H:00:00; QTime rejects 24 or 60.
    const QTime time(hour, v.Minute, v.Second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace av
