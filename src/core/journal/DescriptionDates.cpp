#include "journal/DescriptionDates.h"

#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QLocale>

namespace av {

namespace {

// A date and a time of any locale fit in far fewer characters; a longer value is no date.
constexpr qsizetype LongestDateText = 100;

} // namespace

QString DescriptionDateText(TDateTime value) {
    return DateTimeOrDateText(value);
}

std::optional<TDateTime> ReadDescriptionDate(const QString& text) {
    return ReadDescriptionDate(text, ArchiveLocale());
}

std::optional<TDateTime> ReadDescriptionDate(const QString& text, const QLocale& locale) {
    const QString value = text.trimmed();
    if (value.isEmpty() || value.size() > LongestDateText)
        return std::nullopt;
    if (const auto date = ReadLocaleDate(value, locale))
        return date;
    // Short dates and times may hold blanks themselves, so the border between them is one of
    // the first blanks: no more than the date format has, and one more.
    thread_local QLocale blanksOf = QLocale::c();
    thread_local qsizetype blanks = QLocale::c().dateFormat(QLocale::ShortFormat).count(u' ');
    if (!(blanksOf == locale)) {
        blanksOf = locale;
        blanks = locale.dateFormat(QLocale::ShortFormat).count(u' ');
    }
    const qsizetype formatBlanks = blanks;
    int tried = 0;
    for (qsizetype blank = value.indexOf(u' '); blank > 0 && tried <= formatBlanks;
         blank = value.indexOf(u' ', blank + 1), ++tried) {
        const auto date = ReadLocaleDate(value.left(blank).trimmed(), locale);
        if (!date)
            continue;
        if (const auto time = ReadLocaleTime(value.mid(blank + 1).trimmed(), locale))
            return *date + *time;
    }
    return std::nullopt;
}

} // namespace av
