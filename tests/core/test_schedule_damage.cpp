// Damaged schedule files: every line that cannot be used is named with its number and text at
// each load, the readable lines are used, and the file as it was is kept as ".bad" before a
// save replaces it, so that nothing is lost by writing back fewer lines.
#include "files/DamagedCopy.h"
#include "schedule/ScheduleLists.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/DateTime.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace av;

namespace {

using TSide = TScheduleLists::TSide;

enum class TFile { Start, Stop, Blocks };

struct TDamageCase {
    const char* Name;
    TFile File;
    QByteArray Content;
    QList<int> Lines;       // the numbers of the lines reported, in order
    QStringList Texts;      // their texts as shown (cut to 80 characters)
    QStringList Used;       // start or stop entries, or block names, read
    bool MoreLines = false; // a closing count of further lines
};

QByteArray RandomBytes() {
    QByteArray data;
    quint32 x = 12345;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1103515245u + 12345u;
        data += static_cast<char>(x >> 24);
    }
    data += "\n06:00:00\n"; // a good line after the damage
    return data;
}

const QString LongLine = QString(100, u'x');

const TDamageCase Cases[] = {
    {"a word between times",
     TFile::Start,
     "06:00:00\r\nmorning\r\n07:30\r\n",
     {2},
     {"morning"},
     {"06:00:00", "07:30:00"}},
    {"a lone CR ends the damaged line",
     TFile::Start,
     "garbage\r06:00:00\r\n",
     {1},
     {"garbage"},
     {"06:00:00"}},
    {"a line cut to 80 characters",
     TFile::Start,
     LongLine.toUtf8() + "\r\n12:00:00\r\n",
     {1},
     {LongLine.left(80)},
     {"12:00:00"}},
    {"control characters shown as ?",
     TFile::Stop,
     QByteArray("18:00:00\r\n1\0:0\x01\r\n", 17),
     {2},
     {"1?:0?"},
     {"18:00:00"}},
    {"no time of day",
     TFile::Stop,
     "18:00:00\r\n25:00:00\r\n18:61:00\r\n",
     {2, 3},
     {"25:00:00", "18:61:00"},
     {"18:00:00"}},
    {"random bytes", TFile::Start, RandomBytes(), {}, {}, {"06:00:00"}, true},
    {"an unreadable value and a stray line",
     TFile::Blocks,
     "[LogBlocks]\r\nName=A\r\nActive=True\r\nStartTime=zz\r\nDuration=01:00:00\r\nnonsense\r\n"
     "\r\nName=B\r\nActive=Perhaps\r\nStartTime=10:00:00\r\nDuration=00:30:00\r\n",
     {4, 6, 9},
     {"StartTime=zz", "nonsense", "Active=Perhaps"},
     {"A", "B"}},
    {"keys before the first block, an unknown key",
     TFile::Blocks,
     "[LogBlocks]\r\nActive=True\r\nName=A\r\nColour=red\r\nStartDay=9\r\n",
     {2, 4, 5},
     {"Active=True", "Colour=red", "StartDay=9"},
     {"A"}},
    {"no heading",
     TFile::Blocks,
     "Name=A\r\nStartTime=09:00:00\r\n",
     {1, 2},
     {"Name=A", "StartTime=09:00:00"},
     {}},
};

class ScheduleDamageTest : public ::testing::TestWithParam<TDamageCase> {
protected:
    ScheduleDamageTest()
        : Lists(Dir.Path() + QStringLiteral("Ini/StartTimes.ini"),
                Dir.Path() + QStringLiteral("Ini/StopTimes.ini"),
                Dir.Path() + QStringLiteral("Ini/LogBlocks.ini")) {}

    QString FileOf(TFile file) const {
        switch (file) {
        case TFile::Start:
            return Dir.Path() + QStringLiteral("Ini/StartTimes.ini");
        case TFile::Stop:
            return Dir.Path() + QStringLiteral("Ini/StopTimes.ini");
        case TFile::Blocks:
            break;
        }
        return Dir.Path() + QStringLiteral("Ini/LogBlocks.ini");
    }

    QStringList Used(TFile file) const {
        if (file != TFile::Blocks)
            return Lists.Times(file == TFile::Start ? TSide::Start : TSide::Stop).Items();
        QStringList names;
        for (qsizetype i = 0; i < Lists.Blocks().Count(); ++i)
            names.append(Lists.Blocks()[i]->Name);
        return names;
    }

    // Loads everything; the reports of the load.
    QStringList Load() {
        QStringList texts;
        const QMetaObject::Connection heard =
            QObject::connect(&Lists, &TScheduleLists::LineUnreadable,
                             [&texts](const QString& text) { texts.append(text); });
        Lists.LoadAll();
        QObject::disconnect(heard);
        return texts;
    }

    bool Save(TFile file) {
        if (file == TFile::Blocks)
            return Lists.SaveBlocks();
        return Lists.SaveTimes(file == TFile::Start ? TSide::Start : TSide::Stop);
    }

    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    avtest::TTempFolder Dir;
    TScopedTestClock Clock{EncodeDateTime(2026, 3, 2, 10, 0, 0)};
    avtest::TLocaleGuard Russian{QLocale(QLocale::Russian, QLocale::Russia)};
    TScheduleLists Lists;
};

} // namespace

TEST_P(ScheduleDamageTest, EachLineIsNamedTheFileKeptAndTheReadableLinesUsed) {
    const TDamageCase& c = GetParam();
    const QString path = FileOf(c.File);
    Dir.Write(path.mid(Dir.Path().size()), c.Content);

    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load == 1 ? "the first load" : "a reload (SIGHUP)");
        const QStringList reports = Load();
        EXPECT_EQ(Used(c.File), c.Used);
        if (c.MoreLines) {
            ASSERT_EQ(reports.size(), 21) << "20 lines one by one, then a count";
            EXPECT_TRUE(reports.last().contains(QStringLiteral("Ещё ")))
                << reports.last().toStdString();
        } else {
            ASSERT_EQ(reports.size(), c.Lines.size()) << reports.join(u'\n').toStdString();
        }
        for (qsizetype i = 0; i < c.Lines.size(); ++i) {
            const QString expected =
                QStringLiteral("Файл \"%1\", строка %2 не читается и "
                               "пропущена: \"%3\". Перед перезаписью "
                               "повреждённый файл сохраняется как \"%4\".")
                    .arg(path, QString::number(c.Lines[i]), c.Texts[i], DamagedCopyName(path));
            EXPECT_EQ(reports[i], expected);
        }
        for (const QString& report : reports)
            EXPECT_TRUE(report.contains(path)) << report.toStdString();
    }

    // The list is saved (an edit, the close): the damaged file is kept first, as it was.
    ASSERT_TRUE(Save(c.File));
    EXPECT_EQ(ReadFile(DamagedCopyName(path)), c.Content);
    // What was used is written back and reads the same, without a report.
    const QByteArray written = ReadFile(path);
    EXPECT_TRUE(Load().isEmpty());
    EXPECT_EQ(Used(c.File), c.Used);

    // A later save of the clean file leaves the kept copy alone.
    ASSERT_TRUE(Save(c.File));
    EXPECT_EQ(ReadFile(path), written);
    EXPECT_EQ(ReadFile(DamagedCopyName(path)), c.Content);
}

INSTANTIATE_TEST_SUITE_P(Files, ScheduleDamageTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TDamageCase>& param) {
                             QString name = QString::fromLatin1(param.param.Name);
                             for (QChar& ch : name) {
                                 if (!ch.isLetterOrNumber())
                                     ch = u'_';
                             }
                             return name.toStdString();
                         });

// A clean file makes no report and no copy.
TEST(ScheduleDamage, ACleanFileIsNeitherReportedNorCopied) {
    avtest::TTempFolder dir;
    TScopedTestClock clock{EncodeDateTime(2026, 3, 2, 10, 0, 0)};
    const QString start =
        dir.Write(QStringLiteral("Ini/StartTimes.ini"), "06:00:00\r\n\r\n18:00:00\r\n");
    TScheduleLists lists(start, dir.Path() + QStringLiteral("Ini/StopTimes.ini"),
                         dir.Path() + QStringLiteral("Ini/LogBlocks.ini"));
    int reports = 0;
    QObject::connect(&lists, &TScheduleLists::LineUnreadable, [&reports] { ++reports; });
    lists.LoadAll();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(lists.StartTimes().Items(), (QStringList{"06:00:00", "18:00:00"}));
    ASSERT_TRUE(lists.SaveTimes(TSide::Start));
    EXPECT_FALSE(QFileInfo::exists(DamagedCopyName(start)));
}
