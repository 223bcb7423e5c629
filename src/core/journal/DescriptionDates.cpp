#include "journal/DescriptionDates.h"

#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QLocale>
#include <QRegularExpression>

namespace av {

QString DescriptionDateText(TDateTime value) {
    return DateTimeOrDateText(value);
}

std::optional<TDateTime> ReadDescriptionDate(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (const auto date = ReadLocaleDate(value))
        return date;
    // Short dates and times may hold blanks themselves, so every blank is tried as the border.
    for (qsizetype blank = value.indexOf(u' '); blank > 0; blank = value.indexOf(u' ', blank + 1)) {
        const auto date = ReadLocaleDate(value.left(blank).trimmed());
        if (!date)
            continue;
        if (const auto time = ReadLocaleTime(value.mid(blank + 1).trimmed()))
            return *date + *time;
    }
    return std::nullopt;
}

} // namespace av
