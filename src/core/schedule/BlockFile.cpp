/*
 * Reads and writes the block file, a "[LogBlocks]" section of key=value lines. Loading takes the
 * file's lines from ReadScheduleLines and finds the heading. Each "Name" line then opens a new
 * block, and the lines after it fill that block through ApplyLine. Every line that cannot be used
 * goes to read.Unreadable with its 1-based number, and the loaded list is sorted before it is
 * returned. Writing builds the same keys with BlocksFileLines and hands them to WriteScheduleLines
 * or SaveScheduleLines.
 */
#include "schedule/BlockFile.h"

#include "files/TextFiles.h"

#include "schedule/ScheduleFiles.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace av {

namespace {

QString Section() {
    return QStringLiteral("LogBlocks");
}

// "True"/"False" in any case, or a whole number (non-zero is true).
std::optional<bool> ReadBool(const QString& text) {
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    // Any other text must be a whole number: "2" reads as true, "yes" as unreadable.
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

// A day number outside 0..7 would hide the block from every day filter and never match a
// weekday, so it reads as unreadable.
std::optional<int> ReadDay(const QString& text) {
    bool ok = false;
    const int day = text.toInt(&ok);
    if (!ok || day < 0 || day > 7)
        return std::nullopt;
    return day;
}

bool IsSectionHeader(const QString& line) {
    return line.compare(u'[' + Section() + u']', Qt::CaseInsensitive) == 0;
}

// Control characters and bytes that were no UTF-8 come from binary damage.
bool IsText(const QString& line) {
    return std::none_of(line.cbegin(), line.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        // Tab is the one control character allowed; U+FFFD marks bytes that could not be decoded.
        return c == 0xFFFD || (c < 0x20 && c != u'\t') || c == 0x7F;
    });
}

// Applies one "key=value" line to the block; false when the key is unknown or the value
// cannot be read (it then takes its default).
bool ApplyLine(TLogBlock& block, const QString& key, const QString& value) {
    // Keys match in any case, so "active=" and "ACTIVE=" both set Active.
    const auto is = [&key](const char16_t* name) {
        return key.compare(QStringView(name), Qt::CaseInsensitive) == 0;
    };
    if (is(u"Active") || is(u"AutoDelete")) {
        const std::optional<bool> flag = ReadBool(value);
        (is(u"Active") ? block.Active : block.AutoDelete) = flag.value_or(false);
        return flag.has_value();
    }
    if (is(u"StartTime") || is(u"Duration")) {
        const std::optional<TDateTime> time = ReadBlockTime(value);
        (is(u"StartTime") ? block.StartTime : block.Duration) = RoundToSeconds(time.value_or(0));
        return time.has_value();
    }
    if (is(u"StartDate")) {
        const std::optional<TDateTime> date =
            value == u"0" ? std::optional<TDateTime>(0) : ReadBlockDate(value);
        block.StartDate = date.value_or(0);
        // The date's weekday wins over any "StartDay" of the file.
        if (block.HasDate())
            block.StartDay = DayOfWeekOf(block.StartDate);
        return date.has_value();
    }
    if (is(u"StartDay")) {
        const std::optional<int> day = ReadDay(value);
        // Only a day that is still zero is set, so a weekday taken from an earlier StartDate is
        // kept; a StartDay line before StartDate is overwritten there instead.
        if (block.StartDay == 0)
            block.StartDay = day.value_or(0);
        return day.has_value();
    }
    // Unknown keys, including the empty key of a line without "=", are reported.
    return false;
}

} // namespace

namespace {

QString Bool(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

std::optional<TDateTime> ReadBlockTime(const QString& text) {
    return ReadLocaleTime(text);
}

std::optional<TDateTime> ReadBlockDate(const QString& text) {
    if (const auto date = ReadLocaleDate(text))
        return date;
    // Block files written under another locale.
    for (const char* format : {"dd.MM.yyyy", "yyyy-MM-dd"}) {
        const QDate date = QDate::fromString(text.trimmed(), QString::fromLatin1(format));
        if (date.isValid())
            return ToDateTime(date);
    }
    return std::nullopt;
}

TLogBlockList LoadBlocksFile(const QString& path, TScheduleFileRead& read) {
    TLogBlockList blocks;
    const QStringList lines = ReadScheduleLines(path, read);
    const auto unreadable = [&](qsizetype i) {
        // Stores the line's 1-based number and its text.
        read.Unreadable.append({static_cast<int>(i + 1), lines[i]});
    };
    const auto header = std::find_if(lines.cbegin(), lines.cend(), IsSectionHeader);
    // Without its heading nothing of the file is read.
    const qsizetype first = header == lines.cend() ? lines.size() : header - lines.cbegin();
    TLogBlock* block = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (i == first || line.trimmed().isEmpty())
            continue;
        if (i < first || !IsText(line)) {
            unreadable(i);
            continue;
        }
        // The section ends at the next heading; what follows belongs to no block.
        if (line.trimmed().startsWith(u'['))
            break;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (key.compare(u"Name", Qt::CaseInsensitive) == 0) {
            // Every Name line starts a new block, even an empty or repeated name. The raw pointer
            // stays valid because the list owns the block through a shared pointer.
            block = blocks.Add(TLogBlock()).get();
            block->Name = value;
        } else if (block == nullptr || !ApplyLine(*block, key, value)) {
            unreadable(i);
        }
    }
    blocks.Sort();
    return blocks;
}

TLogBlockList LoadBlocksFile(const QString& path) {
    TScheduleFileRead read;
    return LoadBlocksFile(path, read);
}

QStringList BlocksFileLines(const TLogBlockList& blocks) {
    QStringList lines{u'[' + Section() + u']'};
    for (qsizetype i = 0; i < blocks.Count(); ++i) {
        const TLogBlock& b = *blocks[i];
        if (i > 0)
            lines.append(QString());
        lines.append(QStringLiteral("Name=") + OneLineText(b.Name));
        lines.append(QStringLiteral("Active=") + Bool(b.Active));
        lines.append(QStringLiteral("AutoDelete=") + Bool(b.AutoDelete));
        lines.append(QStringLiteral("StartTime=") + LongTimeText(b.StartTime));
        // A missing date is written as "0", which ApplyLine reads back as no date.
        lines.append(
            QStringLiteral("StartDate=") +
            (b.HasDate() ? ShortDateText(static_cast<double>(b.DateDays())) : QStringLiteral("0")));
        lines.append(QStringLiteral("StartDay=") + QString::number(b.StartDay));
        lines.append(QStringLiteral("Duration=") + LongTimeText(b.Duration));
    }
    return lines;
}

void WriteBlocksFile(const QString& path, const TLogBlockList& blocks) {
    WriteScheduleLines(path, BlocksFileLines(blocks));
}

bool SaveBlocksFile(const QString& path, const TLogBlockList& blocks) {
    return SaveScheduleLines(path, BlocksFileLines(blocks));
}

} // namespace av
