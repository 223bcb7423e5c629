#include "schedule/BlockFile.h"

#include "files/TextFiles.h"

#include "schedule/ScheduleFiles.h"
#include "settings/IniFile32.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QLocale>
#include <QRegularExpression>

namespace av {

namespace {

QString Section() {
    return QStringLiteral("LogBlocks");
}

bool ReadBool(const QString& text) {
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    return ok && number != 0;
}

// A day number outside 0..7 would hide the block from every day filter and never match a
// weekday, so it reads as unreadable.
int ReadDay(const QString& text) {
    bool ok = false;
    const int day = text.toInt(&ok);
    return ok && day >= 0 && day <= 7 ? day : 0;
}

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

TLogBlockList LoadBlocksFile(const QString& path) {
    TLogBlockList blocks;
    const TIniFile32 file(path, false);
    const QStringList keys = file.ReadSection(Section());
    const QStringList values = file.ReadSectionValues(Section());
    TLogBlock* block = nullptr;
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
        const QString& key = keys[i];
        const QString& value = values[i];
        if (key.compare(u"Name", Qt::CaseInsensitive) == 0) {
            block = blocks.Add(TLogBlock()).get();
            block->Name = value;
        } else if (block == nullptr) {
            continue;
        } else if (key.compare(u"Active", Qt::CaseInsensitive) == 0) {
            block->Active = ReadBool(value);
        } else if (key.compare(u"AutoDelete", Qt::CaseInsensitive) == 0) {
            block->AutoDelete = ReadBool(value);
        } else if (key.compare(u"StartTime", Qt::CaseInsensitive) == 0) {
            block->StartTime = RoundToSeconds(ReadBlockTime(value).value_or(0));
        } else if (key.compare(u"Duration", Qt::CaseInsensitive) == 0) {
            block->Duration = RoundToSeconds(ReadBlockTime(value).value_or(0));
        } else if (key.compare(u"StartDate", Qt::CaseInsensitive) == 0) {
            block->StartDate = ReadBlockDate(value).value_or(0);
            // The date's weekday wins over any "StartDay" of the file.
            if (block->HasDate())
                block->StartDay = DayOfWeekOf(block->StartDate);
        } else if (key.compare(u"StartDay", Qt::CaseInsensitive) == 0) {
            if (block->StartDay == 0)
                block->StartDay = ReadDay(value);
        }
    }
    blocks.Sort();
    return blocks;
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
