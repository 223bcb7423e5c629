/*
 * Formats and reads clock texts of TDateTime values, which count days as a double, and rounds such
 * values to whole milliseconds or seconds. TimeText and DurationText split the value with
 * SplitDateTime and write two-digit fields joined by the locale's time separator through Clock3.
 * ParseTime reads such texts back, with an optional "[d]" or "(d)" day prefix and a millisecond
 * fraction. The rounding helpers scale by MsPerDay or SecondsPerDay, round to a whole count and
 * divide back.
 */
#include "time/TimeFunctions.h"

#include "time/LocaleFormat.h"

#include <QRegularExpression>

#include <cmath>

namespace av {

namespace {

// Pads to at least two digits: 5 gives "05", while 123 stays "123".
QString Two(qint64 v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString Clock3(const TDateTimeParts& p, bool withHours) {
    const QString sep = TimeSeparator();
    QString text = Two(p.Minute) + sep + Two(p.Second);
    return withHours ? Two(p.Hour) + sep + text : text;
}

} // namespace

QString TimeText(TDateTime value) {
    const TDateTimeParts p = SplitDateTime(value);
    const QString text = Clock3(p, true);
    // Calendar dates count tens of thousands of days, so only a day part from 1 to 1000 gets a
    // prefix; 1.5 days gives "[1] 12:00:00".
    if (p.Days >= 1 && p.Days <= 1000)
        return QStringLiteral("[%1] ").arg(p.Days) + text;
    return text;
}

QString DurationText(TDateTime value) {
    const TDateTimeParts p = SplitDateTime(value);
    // A day part above 1000 is taken for a calendar date and dropped. Hours are shown only when
    // there are days or a nonzero hour, so 90 seconds gives "01:30".
    const qint64 days = p.Days > 1000 ? 0 : p.Days;
    const QString text = Clock3(p, days > 0 || p.Hour != 0);
    if (days > 0)
        return QStringLiteral("[%1] ").arg(days) + text;
    return text;
}

TDateTime ParseTime(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty())
        return 0;

    qint64 days = 0;
    static const QRegularExpression dayPrefix(
        QStringLiteral("^(?:\\[\\s*(\\d+)\\s*\\]|\\(\\s*(\\d+)\\s*\\))\\s*"));
    const QRegularExpressionMatch m = dayPrefix.match(s);
    if (m.hasMatch()) {
        const QString d = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        bool ok = false;
        days = d.toLongLong(&ok);
        if (!ok || days > 1000000)
            return 0;
        // The rest of the text is read as the clock alone.
        s = s.mid(m.capturedLength());
    }
    // The locale's separator is read like ":".
    const QString sep = TimeSeparator();
    // ":" needs no change, and "." is left alone because it marks the fraction below.
    if (sep != QStringLiteral(":") && sep != QStringLiteral("."))
        s.replace(sep, QStringLiteral(":"));

    QString clock = s;
    QString fraction;
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0) {
        clock = s.left(dot);
        fraction = s.mid(dot + 1);
    }
    static const QString Template = QStringLiteral("00:00:00");
    if (clock.size() > Template.size() || fraction.size() > 3)
        return 0;
    // Missing fields come from the template on the left: "5:30" takes "00:0" and becomes
    // "00:05:30", and "12" becomes "00:00:12".
    clock = Template.left(Template.size() - clock.size()) + clock;
    // The fraction counts from the left, as decimals do: "1.5" has the fraction "5", which becomes
    // "500" ms.
    fraction = fraction.leftJustified(3, u'0');

    static const QRegularExpression shape(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch t = shape.match(clock);
    static const QRegularExpression digits(QStringLiteral("^\\d{3}$"));
    if (!t.hasMatch() || !digits.match(fraction).hasMatch())
        return 0;
    const int h = t.captured(1).toInt();
    const int n = t.captured(2).toInt();
    const int sec = t.captured(3).toInt();
    if (h > 23 || n > 59 || sec > 59)
        return 0;
    // The day count is added as whole days. Rounding to milliseconds removes the error of adding
    // doubles.
    return RoundToMs(static_cast<double>(days) + EncodeTime(h, n, sec, fraction.toInt()));
}

bool SameMoment(TDateTime a, TDateTime b) {
    return std::fabs(b - a) < 1.0 / MsPerDay;
}

TDateTime RoundToMs(TDateTime value) {
    return static_cast<double>(std::llround(value * MsPerDay)) / MsPerDay;
}

TDateTime StartSecond(TDateTime value) {
    // The 999 µs added puts a start up to 999 µs before a second into that second. For 9.9995 s:
    // 9999500 + 999 = 10000499 µs, which gives 10 s.
    const auto micros = std::llround(value * SecondsPerDay * 1e6) + 999;
    // Integer division truncates toward zero, so a negative remainder takes one second off to
    // round down, as for times before zero.
    const auto seconds = micros / 1000000 - (micros % 1000000 < 0 ? 1 : 0);
    return static_cast<double>(seconds) / SecondsPerDay;
}

TDateTime RoundToSeconds(TDateTime value) {
    return static_cast<double>(std::llround(value * SecondsPerDay)) / SecondsPerDay;
}

TDateTime SecondsToDays(double seconds) {
    return seconds / SecondsPerDay;
}

double DaysToSeconds(TDateTime days) {
    return days * SecondsPerDay;
}

} // namespace av
