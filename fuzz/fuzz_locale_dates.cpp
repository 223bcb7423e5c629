// The locale date and time readers: any text read as a date, a time, a description file's
// date, a block date and a month folder's name, and a fixed-format pattern compiled from it;
// then a moment the input chooses written by the program's writers and read back the same.
// Input: the locale byte, four bytes of the moment, then the text.
#include "FuzzSupport.h"

#include "journal/DescriptionDates.h"
#include "schedule/BlockFile.h"
#include "time/Clock.h"
#include "time/DateTimePattern.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QtEndian>

#include <cmath>

using namespace av;

namespace {

qint64 Seconds(TDateTime value) {
    return std::llround(value * SecondsPerDay);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    avfuzz::TInput input = avfuzz::SplitLocale(data, size);
    SetArchiveLocale(input.Locale);
    const TDateTime now = EncodeDateTime(2026, 12, 13, 10, 0, 0, 0);
    const TScopedTestClock clock(now);

    // A moment within about 40 years around now, in whole seconds.
    quint32 offset = 0;
    if (input.Bytes.size() >= 4) {
        offset = qFromLittleEndian<quint32>(input.Bytes.constData());
        input.Bytes.remove(0, 4);
    }
    const TDateTime moment = EncodeDateTime(2006, 1, 1, 0, 0, 0, 0) +
                             static_cast<double>(offset % (40u * 365 * 86400)) / SecondsPerDay;

    const QString text = QString::fromUtf8(input.Bytes);
    ReadLocaleDate(text);
    ReadLocaleTime(text);
    ReadDescriptionDate(text);
    ReadBlockDate(text);
    ReadBlockTime(text);
    MonthOfName(text);
    MonthNumberOfName(text);
    FormatDateTime(text.left(64), moment);
    if (const auto pattern = TDateTimePattern::Compile(text, input.Locale)) {
        pattern->ReadDate(text);
        pattern->ReadTime(text);
        pattern->ReadDate(input.Locale.toString(ToQDate(moment), text));
        pattern->ReadTime(input.Locale.toString(ToQDateTime(moment).time(), text));
    }

    // What the program writes reads back the same.
    const QString date = ShortDateText(moment);
    const auto dateRead = ReadLocaleDate(date);
    avfuzz::Check(dateRead && Seconds(*dateRead) == Seconds(DateOf(moment)),
                  "a short date reads back", date + QStringLiteral(" in ") + input.Locale.name());
    const QString time = LongTimeText(moment);
    const auto timeRead = ReadLocaleTime(time);
    avfuzz::Check(timeRead && Seconds(*timeRead) == Seconds(moment - DateOf(moment)),
                  "a long time reads back", time + QStringLiteral(" in ") + input.Locale.name());
    const QString both = DescriptionDateText(moment);
    const auto bothRead = ReadDescriptionDate(both);
    avfuzz::Check(bothRead && Seconds(*bothRead) == Seconds(moment),
                  "a description date reads back",
                  both + QStringLiteral(" in ") + input.Locale.name());
    const auto month = MonthNumberOfName(MonthName(ToQDate(moment).month()));
    avfuzz::Check(month == ToQDate(moment).month(), "a month folder's name reads back",
                  MonthName(ToQDate(moment).month()));
    SetArchiveLocale(std::nullopt);
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    const TScopedTestClock clock(EncodeDateTime(2026, 12, 13, 10, 0, 0, 0));
    // 11 December 2026, 21:45:59, as seconds from the start of 2006.
    const TDateTime moment = EncodeDateTime(2026, 12, 11, 21, 45, 59, 0);
    const quint32 offset = static_cast<quint32>(
        std::llround((moment - EncodeDateTime(2006, 1, 1, 0, 0, 0, 0)) * SecondsPerDay));
    char raw[4];
    qToLittleEndian(offset, raw);
    for (int locale = 0; locale < avfuzz::LocaleCount(); ++locale) {
        const QLocale chosen = avfuzz::LocaleOf(static_cast<uint8_t>(locale));
        SetArchiveLocale(chosen);
        avfuzz::WriteSeed(folder, QStringLiteral("written_%1.txt").arg(chosen.name()),
                          static_cast<uint8_t>(locale),
                          QByteArray(raw, 4) + DescriptionDateText(moment).toUtf8());
        avfuzz::WriteSeed(folder, QStringLiteral("format_%1.txt").arg(chosen.name()),
                          static_cast<uint8_t>(locale),
                          QByteArray(raw, 4) + chosen.timeFormat(QLocale::LongFormat).toUtf8());
    }
    SetArchiveLocale(std::nullopt);
}
