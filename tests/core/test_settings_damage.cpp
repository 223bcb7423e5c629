// A damaged settings file: what can be read is used, what cannot is found and named.
#include "files/FileReplacing.h"
#include "options/FormStorage.h"
#include "options/Options.h"
#include "settings/IniFile32.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <random>

using namespace av;

namespace {

// The section under which the options are stored in every test below.
const QString Section = QStringLiteral("Auravox");

struct TLinesCase {
    const char* Name;
    QByteArray Content;
    // Zero-based indexes of the lines the parser cannot use: in the mid-line cut case, index 2 is
    // "DaysCount_Val", after the header and a=1.
    QList<qsizetype> Unreadable;
    // Whether the file ends without a line break, whether or not its last line is still usable.
    bool Cut;
};

} // namespace

// A cut after "b=2" leaves a usable key, but a cut before '=' does not. In the repeated-section
// case, [AURAVOX] at index 3 repeats Auravox despite its case, and its key at 4 is lost with it. A
// header with blanks around it, and a header after a stray byte, are unusable and orphan the key
// that follows. Of a repeated key, only the later line is unusable.
TEST(SettingsDamage, UnreadableLinesAndACutEnd) {
    const TLinesCase cases[] = {
        {"the program's own file",
         "[Auravox]\r\na=1\r\nb=\r\n\r\n[Language]\r\nLanguage=x\r\n",
         {},
         false},
        {"no file content", "", {}, false},
        {"cut in the middle of a line", "[Auravox]\r\na=1\r\nDaysCount_Val", {2}, true},
        {"cut after a key's text", "[Auravox]\r\na=1\r\nb=2", {}, true},
        {"zeros after a power failure",
         "[Auravox]\r\na=1\r\n" + QByteArray(40, '\0') + "\r\n",
         {2},
         false},
        {"bytes that are no UTF-8", "[Auravox]\r\na=\xFF\xFE\r\nb=2\r\n", {1}, false},
        {"a line that is no key line", "[Auravox]\r\na=1\r\nsome words\r\n", {2}, false},
        {"keys before the first header", "a=1\r\n[Auravox]\r\nb=2\r\n", {0}, false},
        {"a repeated section", "[Auravox]\r\na=1\r\n[x]\r\n[AURAVOX]\r\nb=2\r\n", {3, 4}, false},
        {"a header with blanks around it",
         "[Auravox]\r\na=1\r\n  [Other]  \r\nc=3\r\n",
         {2, 3},
         false},
        {"a repeated key", "[Auravox]\r\na=1\r\nb=2\r\na=3\r\n", {3}, false},
        {"a damaged header", "\xFF[Auravox]\r\na=1\r\n", {0, 1}, false},
    };
    avtest::TTempFolder folder;
    for (const TLinesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same file is rewritten for each case, and the parser reads it when the object is
        // constructed.
        const TIniFile32 ini(folder.Write(QStringLiteral("s.ini"), c.Content), false);
        EXPECT_EQ(ini.UnreadableLines(), c.Unreadable);
        EXPECT_EQ(ini.LastLineCut(), c.Cut);
    }
}

// Load returns the keys whose value cannot be taken as its option's type, while CheckLines counts
// the lines the parser rejected and notes the cut end.
TEST(SettingsDamage, ReadableValuesAreUsedAndTheOthersNamed) {
    avtest::TTempFolder folder;
    const QByteArray content = "[Auravox]\r\n"
                               "DaysCount_Value=45\r\n"
                               "MP3Check_Checked=maybe\r\n"
                               "DirEdit_Text=/records/\xFF\x01/\r\n" +
                               QByteArray(4, '\0') +
                               "\r\n"
                               "LogCount_Value=77\r\n"
                               "InFreqBox_ItemIndex=abc\r\n"
                               "TmpDirEdit_Text=/tmp/rec/\r\n"
                               "Check_RoundTime_Checked=Fal";
    const TIniFile32 ini(folder.Write(QStringLiteral("AuravoxSet.ini"), content), false);
    TOptions options;
    TSettingsDamage damage;
    damage.UnreadableKeys = TFormStorage(options, Section).Load(ini);
    damage.CheckLines(ini);

    EXPECT_EQ(options.DaysCount_Value(), 45);
    EXPECT_EQ(options.LogCount_Value(), 77);
    EXPECT_EQ(options.TmpDirEdit_Text(), QStringLiteral("/tmp/rec/"));
    // The folder's line contains bytes that are not UTF-8, so it is rejected and the option keeps
    // its default.
    EXPECT_EQ(options.DirEdit_Text(),
              TOptions::DefaultOf(QStringLiteral("DirEdit_Text")).toString())
        << "a damaged folder name must not become the storage folder";
    // Both booleans are named unreadable below, so the true seen here is not read from the file.
    EXPECT_TRUE(options.MP3Check_Checked());
    EXPECT_TRUE(options.Check_RoundTime_Checked());

    // The cut last line still yields its key: Check_RoundTime_Checked is named for its value "Fal"
    // instead of being left out.
    EXPECT_EQ(damage.UnreadableKeys,
              (QStringList{QStringLiteral("DirEdit_Text"), QStringLiteral("MP3Check_Checked"),
                           QStringLiteral("InFreqBox_ItemIndex"),
                           QStringLiteral("Check_RoundTime_Checked")}));
    EXPECT_EQ(damage.UnreadableLines, 2); // the folder's line and the zeros
    EXPECT_TRUE(damage.LastLineCut);
    EXPECT_FALSE(damage.IsEmpty());
    // Text builds one message from the three findings: the comma-joined keys, the count of lines
    // and the cut end.
    EXPECT_EQ(damage.Text(QStringLiteral("/ini/AuravoxSet.ini")),
              QStringLiteral("Файл настроек \"/ini/AuravoxSet.ini\" повреждён (не прочитаны ключи: "
                             "DirEdit_Text, MP3Check_Checked, InFreqBox_ItemIndex, "
                             "Check_RoundTime_Checked; не разобрано строк: 2; файл обрывается "
                             "посреди строки). Прочитанные значения использованы, остальные "
                             "оставлены по умолчанию."));
}

TEST(SettingsDamage, RandomBytesLoadWithoutHarm) {
    // A fixed seed makes all 20 rounds the same on every run. The key written before the noise
    // must still load, the noise must give unreadable lines, and every key Load names must exist
    // in the section.
    std::mt19937 random(20261213);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QByteArray content = "[Auravox]\r\nDaysCount_Value=12\r\n";
        for (int i = 0; i < 4000; ++i)
            content += char(random() & 0xFF);
        avtest::TTempFolder folder;
        const TIniFile32 ini(folder.Write(QStringLiteral("AuravoxSet.ini"), content), false);
        TOptions options;
        const QStringList unreadable = TFormStorage(options, Section).Load(ini);
        TSettingsDamage damage;
        damage.CheckLines(ini);
        EXPECT_EQ(options.DaysCount_Value(), 12);
        EXPECT_GT(damage.UnreadableLines, 0);
        for (const QString& key : unreadable)
            EXPECT_TRUE(ini.ValueExists(Section, key)) << key.toStdString();
    }
}

// A file written by Save, with an added Language section, must read back with no findings,
// Cyrillic folder name included.
TEST(SettingsDamage, AnIntactFileHasNoFindings) {
    avtest::TTempFolder folder;
    TOptions saved;
    saved.SetDaysCount_Value(9);
    saved.SetDirEdit_Text(QStringLiteral("/архив/записи/"));
    const QString path = folder.Path() + QStringLiteral("AuravoxSet.ini");
    {
        TIniFile32 ini(path, false);
        TFormStorage(saved, Section).Save(ini);
        ini.WriteString(QStringLiteral("Language"), QStringLiteral("Language"),
                        QStringLiteral("English.lng"));
        // The scope closes the writer before the file is opened again for reading.
        ini.UpdateFile();
    }
    const TIniFile32 ini(path, false);
    TOptions options;
    TSettingsDamage damage;
    damage.UnreadableKeys = TFormStorage(options, Section).Load(ini);
    damage.CheckLines(ini);
    EXPECT_TRUE(damage.IsEmpty()) << damage.Text(path).toStdString();
    EXPECT_EQ(options.DaysCount_Value(), 9);
    EXPECT_EQ(options.DirEdit_Text(), QStringLiteral("/архив/записи/"));
}

// Before UpdateFile overwrites a damaged file, it copies the bytes on disk to the path with ".bad"
// appended. A file that reads intact is overwritten without a copy, and a newer damaged file
// replaces the older copy.
TEST(SettingsDamage, ADamagedFileIsKeptAsItWasBeforeItIsOverwritten) {
    avtest::TTempFolder folder;
    const QString path = folder.Path() + QStringLiteral("AuravoxSet.ini");
    const QString copy = TIniFile32::DamagedCopyName(path);
    ASSERT_EQ(copy, path + QStringLiteral(".bad"));
    const QByteArray damaged = "[Auravox]\r\na=1\r\n\xFF\xFE garbage\r\nb=2";
    folder.Write(QStringLiteral("AuravoxSet.ini"), damaged);
    {
        // A save that keeps the garbage (the option migration does so).
        TIniFile32 ini(path, false);
        ini.WriteInteger(Section, QStringLiteral("c"), 3);
        ini.UpdateFile();
    }
    EXPECT_EQ(folder.Read(QStringLiteral("AuravoxSet.ini.bad")), damaged);
    {
        // The program's own rewrite is not kept again: the copy keeps the original bytes.
        TIniFile32 ini(path, false);
        EXPECT_TRUE(ini.IsDamaged());
        // After the drop the object no longer counts as damaged, so this UpdateFile makes no new
        // copy and writes only the readable lines plus c=3.
        ini.DropUnreadableLines();
        EXPECT_FALSE(ini.IsDamaged());
        ini.UpdateFile();
    }
    EXPECT_EQ(folder.Read(QStringLiteral("AuravoxSet.ini.bad")), damaged);
    EXPECT_EQ(folder.Read(QStringLiteral("AuravoxSet.ini")),
              QByteArray("[Auravox]\r\na=1\r\nb=2\r\nc=3\r\n"));

    // An intact file is overwritten without a copy; a new damage replaces the older copy.
    {
        TIniFile32 ini(path, false);
        ini.WriteInteger(Section, QStringLiteral("d"), 4);
        ini.UpdateFile();
    }
    EXPECT_EQ(folder.Read(QStringLiteral("AuravoxSet.ini.bad")), damaged);
    const QByteArray newer = "[Auravox]\r\na=1\r\nDaysCou";
    folder.Write(QStringLiteral("AuravoxSet.ini"), newer);
    // The cut last line alone marks the file as damaged, so even a save with no change replaces
    // the old copy with these bytes.
    TIniFile32(path, false).UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("AuravoxSet.ini.bad")), newer);

    // Values only the caller cannot read: it marks the file.
    const QByteArray unreadable = "[Auravox]\r\nInFreqBox_ItemIndex=abc\r\n";
    folder.Write(QStringLiteral("AuravoxSet.ini"), unreadable);
    {
        TIniFile32 ini(path, false);
        // The parser accepts this line, so only MarkDamaged by the caller makes the next
        // UpdateFile keep a copy.
        EXPECT_FALSE(ini.IsDamaged());
        TOptions options;
        EXPECT_EQ(TFormStorage(options, Section).UnreadableKeys(ini),
                  QStringList{QStringLiteral("InFreqBox_ItemIndex")});
        ini.MarkDamaged();
        TFormStorage(options, Section).Save(ini);
        ini.UpdateFile();
    }
    EXPECT_EQ(folder.Read(QStringLiteral("AuravoxSet.ini.bad")), unreadable);
}

// When the .bad copy cannot be written, UpdateFile throws EInOutError naming the copy and the
// system's text. The damaged file stays as it was, no copy remains, and Save reports the failure
// by returning false.
TEST(SettingsDamage, NoCopyNoOverwrite) {
    avtest::TTempFolder folder;
    const QString path = folder.Path() + QStringLiteral("AuravoxSet.ini");
    const QByteArray damaged = "[Auravox]\r\na=1\r\n\x01\x02\r\n";
    folder.Write(QStringLiteral("AuravoxSet.ini"), damaged);
    const QString copy = TIniFile32::DamagedCopyName(path);
    // Only writes to the copy's path fail, with ENOSPC, so the main file is never reached by the
    // injected failure.
    const TWriteFailureInjection failure(ENOSPC,
                                         [copy](const QString& file) { return file == copy; });
    TIniFile32 ini(path, false);
    ini.WriteInteger(Section, QStringLiteral("b"), 2);
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "the failed copy was not reported";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(copy)) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No space left on device"))) << e.what();
    }
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(folder.Read(QStringLiteral("AuravoxSet.ini")), damaged);
    EXPECT_FALSE(QFileInfo::exists(copy));
}
