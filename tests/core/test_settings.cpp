/*
 * Tests how TSettings derives its folders and files from a TSettingsSources bundle and what it
 * does on disk while doing so. The bundle holds the executable path, the arguments, a title, the
 * common data root and a wait callback. The fixture builds a fake program folder with default INI
 * files under a temporary root. Each test constructs TSettings with chosen arguments and checks
 * the data folder, the defaults copied from Ini_Def, the sample-rate key migration, the scratch
 * folder cleanup, the /Delay wait and the error texts. It also covers the path and command-line
 * helpers.
 */
#include "Errors.h"
#include "settings/CommandLine.h"
#include "settings/CommonSettings.h"
#include "settings/IniFile32.h"
#include "settings/PathUtils.h"
#include "support/TestSupport.h"
#include "time/DateTime.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace av;

namespace {

// A program folder with its default INI files, and an all-users data location, in a
// temporary folder.
class SettingsTest : public ::testing::Test {
protected:
    // Every construction copies defaults from prog/Ini_Def. The readme is there to show that only
    // .ini files are copied, and the empty prog/auravox file is the executable named in Sources.
    void SetUp() override {
        Root.Write(QStringLiteral("prog/Ini_Def/StartTimes.ini"), "06:00:00\r\n");
        Root.Write(QStringLiteral("prog/Ini_Def/StopTimes.ini"), "");
        Root.Write(QStringLiteral("prog/Ini_Def/LogBlocks.ini"), "[LogBlocks]\r\n");
        Root.Write(QStringLiteral("prog/Ini_Def/readme.txt"), "not an ini file");
        Root.Write(QStringLiteral("prog/auravox"), "");
    }

    QString Prog() const { return Root.Path() + QStringLiteral("prog/"); }
    QString Common() const { return Root.Path() + QStringLiteral("common"); }

    TSettingsSources Sources(QStringList arguments = {}) {
        TSettingsSources s;
        s.ExecutablePath = Prog() + QStringLiteral("auravox");
        s.Arguments = std::move(arguments);
        s.Title = QStringLiteral("Auravox");
        s.CommonDataRoot = Common();
        // Records each requested wait instead of sleeping, so the /Delay cases check the values
        // passed without pausing the test.
        s.Wait = [this](int ms) { Waited.append(ms); };
        return s;
    }

    avtest::TTempFolder Root;
    QList<int> Waited;
};

} // namespace

// With an Ini folder created beside the executable, every folder is expected under the program
// folder rather than the common root. The three default .ini files are copied, the readme is not,
// and a new settings file holds only InFreqBox_ItemIndex=3.
TEST_F(SettingsTest, FirstStartOfPortableCopyFillsIniBesideTheProgram) {
    QDir().mkpath(Prog() + QStringLiteral("Ini"));
    TSettings settings(Sources());
    EXPECT_EQ(settings.AppFolder, Prog());
    EXPECT_EQ(settings.AppName, QStringLiteral("auravox"));
    EXPECT_EQ(settings.DataFolder, Prog());
    EXPECT_EQ(settings.IniFolder, Prog() + QStringLiteral("Ini/"));
    EXPECT_EQ(settings.SettingsFile, Prog() + QStringLiteral("Ini/AuravoxSet.ini"));
    EXPECT_EQ(settings.ColumnsFile, Prog() + QStringLiteral("Ini/auravox_Columns.ini"));
    EXPECT_EQ(settings.EncodersFile, Prog() + QStringLiteral("Encoders/Encoders.ini"));
    EXPECT_EQ(settings.StorageFolder(), Prog() + QStringLiteral("Log/"));
    EXPECT_EQ(settings.RecordTempFolder(), Prog() + QStringLiteral("TmpRec/"));
    for (const char* name : {"StartTimes.ini", "StopTimes.ini", "LogBlocks.ini"})
        EXPECT_TRUE(QFileInfo::exists(settings.IniFolder + QString::fromLatin1(name))) << name;
    EXPECT_FALSE(QFileInfo::exists(settings.IniFolder + QStringLiteral("readme.txt")));
    EXPECT_EQ(Root.Read(QStringLiteral("prog/Ini/AuravoxSet.ini")),
              QByteArray("[Auravox]\r\nInFreqBox_ItemIndex=3\r\n"));
    EXPECT_TRUE(Waited.isEmpty());
}

// Without /Data the folder is Tessaro/Auravox/Data under the common root. A relative value
// resolves against the program folder, and an absolute one is kept, with quotes stripped and a
// slash added. The option name ignores case and accepts a backslash prefix and blanks around '='.
// When the option repeats, the last one wins, so "two" is chosen, not "one".
TEST_F(SettingsTest, DataFolderChoice) {
    const QString absolute = Root.Path() + QStringLiteral("elsewhere/my data");
    const struct {
        QStringList Arguments;
        QString Expected;
    } cases[] = {
        {{}, Common() + QStringLiteral("/Tessaro/Auravox/Data/")},
        {{QStringLiteral("/Data=Settings2")}, Prog() + QStringLiteral("Settings2/")},
        {{QStringLiteral("/Data=\"") + absolute + u'"'}, absolute + u'/'},
        {{QStringLiteral("\\data = ") + absolute + u'/'}, absolute + u'/'},
        {{QStringLiteral("/Data=one"), QStringLiteral("/DATA=two")},
         Prog() + QStringLiteral("two/")},
    };
    for (const auto& c : cases) {
        TSettings settings(Sources(c.Arguments));
        EXPECT_EQ(settings.DataFolder, c.Expected) << c.Arguments.join(u' ').toStdString();
        // Each chosen folder must exist afterwards and hold the copied defaults, so a missing data
        // folder is created.
        EXPECT_TRUE(QFileInfo::exists(settings.IniFolder + QStringLiteral("StartTimes.ini")));
        EXPECT_TRUE(QFileInfo(settings.DataFolder).isDir());
    }
}

TEST_F(SettingsTest, TitleBecomesAFolderNameWithoutReservedCharacters) {
    TSettingsSources s = Sources();
    s.Title = QStringLiteral(" Au!r\"a/v?o\\x ");
    TSettings settings(s);
    EXPECT_EQ(settings.CommonDataFolder, Common() + QStringLiteral("/Tessaro/Auravox/"));
}

TEST_F(SettingsTest, DelayOptionWaitsBeforeSetUp) {
    const struct {
        QStringList Arguments;
        QList<int> Expected;
    } cases[] = {
        {{QStringLiteral("\\delay=1500")}, {1500}},
        {{QStringLiteral("/DELAY=20"), QStringLiteral("/Delay=30")}, {30}},
        {{QStringLiteral("/Delay=abc")}, {}},
        {{QStringLiteral("/Delay=0")}, {}},
        {{QStringLiteral("/Delay=-100")}, {}},
        {{QStringLiteral("/Delay")}, {}},
        {{QStringLiteral("Delay=100")}, {}},
    };
    for (const auto& c : cases) {
        // Waited lives in the fixture and would collect across constructions, so it is cleared
        // before each case.
        Waited.clear();
        TSettings settings(Sources(c.Arguments));
        EXPECT_EQ(Waited, c.Expected) << c.Arguments.join(u' ').toStdString();
    }
}

// A file already in the data folder's Ini is not replaced by its default, while the missing ones
// are still copied.
TEST_F(SettingsTest, ExistingIniFilesAreKept) {
    Root.Write(QStringLiteral("common/Tessaro/Auravox/Data/Ini/StartTimes.ini"), "07:30\r\n");
    TSettings settings(Sources());
    EXPECT_EQ(Root.Read(QStringLiteral("common/Tessaro/Auravox/Data/Ini/StartTimes.ini")),
              QByteArray("07:30\r\n"));
    EXPECT_TRUE(QFileInfo::exists(settings.IniFolder + QStringLiteral("LogBlocks.ini")));
}

// Migration from the old InFrecBox key. With no old key, the default 3 is written. An old 0
// becomes 1, an old 1 becomes 3 and an old 4 stays 4. A value already under InFreqBox wins over
// the old key, even when it is 0.
TEST_F(SettingsTest, SampleRateKeyMigration) {
    const struct {
        const char* Before;
        int Expected;
    } cases[] = {
        {"", 3},
        {"[Auravox]\r\nInFrecBox_ItemIndex=0\r\n", 1},
        {"[Auravox]\r\nInFrecBox_ItemIndex=1\r\n", 3},
        {"[Auravox]\r\nInFrecBox_ItemIndex=4\r\n", 4},
        {"[Auravox]\r\nInFrecBox_ItemIndex=1\r\nInFreqBox_ItemIndex=5\r\n", 5},
        {"[Auravox]\r\nInFrecBox_ItemIndex=0\r\nInFreqBox_ItemIndex=0\r\n", 0},
    };
    for (const auto& c : cases) {
        // Removing the Ini folder keeps one case's settings file from reaching the next; the
        // following write recreates it with only this case's content.
        QDir(Prog() + QStringLiteral("Ini")).removeRecursively();
        Root.Write(QStringLiteral("prog/Ini/AuravoxSet.ini"), c.Before);
        TSettings settings(Sources());
        // The file is read back after TSettings has finished with it; -1 would show that the key
        // is missing.
        TIniFile32 ini(settings.SettingsFile, false);
        EXPECT_EQ(
            ini.ReadInteger(QStringLiteral("Auravox"), QStringLiteral("InFreqBox_ItemIndex"), -1),
            c.Expected)
            << c.Before;
    }
}

// The first construction creates prog/Temp with its marker. The second finds leftovers there and
// must empty the folder, nested folders included, down to the marker alone. Once the folder is
// replaced by one without the marker, its contents are kept and no marker is added.
TEST_F(SettingsTest, OurLeftoverTempFolderIsEmptiedAForeignOneKept) {
    Root.Write(QStringLiteral("prog/Ini/AuravoxSet.ini"), "");
    {
        TSettings first(Sources()); // makes the scratch folder, with its marker
    }
    Root.Write(QStringLiteral("prog/Temp/old.wav"), "RIFF");
    Root.Write(QStringLiteral("prog/Temp/sub/deeper/x.tmp"), "x");
    {
        // One recorder at a time holds the folder: this one goes before the next comes.
        TSettings settings(Sources());
        EXPECT_EQ(settings.TempFolder, Prog() + QStringLiteral("Temp/"));
        // Hidden entries are included, so no leftover escapes the check; the marker must be the
        // only entry.
        EXPECT_EQ(QDir(settings.TempFolder)
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QString::fromLatin1(ScratchMarkerName)});
    }

    // A "Temp" the program did not make (with /Data=$HOME, the user's own) is left alone.
    QDir(Prog() + QStringLiteral("Temp/")).removeRecursively();
    Root.Write(QStringLiteral("prog/Temp/letter.odt"), "mine");
    TSettings again(Sources());
    EXPECT_EQ(Root.Read(QStringLiteral("prog/Temp/letter.odt")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(again.TempFolder + QString::fromLatin1(ScratchMarkerName)));
}

// An empty CommonDataRoot makes construction throw ESettingsError with a fixed text. Then a file
// at data/Ini blocks the copy of defaults. The message must start with the quoted Ini_Def source,
// close the .ini path with a quote, a dot and a line break, and carry the system's error text
// after the break.
TEST_F(SettingsTest, FailuresCarryTheirTexts) {
    TSettingsSources noSpecialFolder = Sources();
    noSpecialFolder.CommonDataRoot = QString();
    try {
        TSettings settings(noSpecialFolder);
        FAIL() << "expected a failure";
    } catch (const ESettingsError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Special folder path not found [35]!"));
    }

    // The INI folder's place is taken by a file, so no default file can be copied.
    Root.Write(QStringLiteral("data/Ini"), "a file, not a folder");
    try {
        TSettings settings(
            Sources({QStringLiteral("/Data=") + Root.Path() + QStringLiteral("data")}));
        FAIL() << "expected a failure";
    } catch (const ESettingsError& e) {
        const QString text = e.Message();
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Copy \"") + Prog() + QStringLiteral("Ini_Def/")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(".ini\".\n"))) << text.toStdString();
        // indexOf gives the position of the line break, so a message ending right at the break
        // fails this size check.
        EXPECT_GT(text.size(), text.indexOf(u'\n') + 1) << "the system's error text is missing";
    }
}

// Record folders nest year, month name and two-digit day, while TxtLog folders stop at the month.
// SetStorageFolder adds the trailing slash.
TEST_F(SettingsTest, DayFoldersUseTheLocaleMonthName) {
    avtest::TLocaleGuard locale(QLocale(QLocale::Russian, QLocale::Russia));
    TSettings settings(Sources());
    settings.SetStorageFolder(QStringLiteral("/srv/Air"));
    EXPECT_EQ(settings.StorageFolder(), QStringLiteral("/srv/Air/"));
    const TDateTime moment = EncodeDateTime(2017, 12, 11, 23, 59, 59);
    EXPECT_EQ(settings.RecordFolder(moment), QStringLiteral("/srv/Air/Record/2017/Декабрь/11/"));
    EXPECT_EQ(settings.TxtLogFolder(moment), QStringLiteral("/srv/Air/TxtLog/2017/Декабрь/"));
    // This guard is set while settings still exists, so the month name is expected to follow the
    // locale at the call, not at construction.
    avtest::TLocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(settings.RecordFolder(EncodeDate(2018, 3, 5)),
              QStringLiteral("/srv/Air/Record/2018/March/05/"));
}

// A relative path is joined to the base folder, or to the folder of a file base, as the last case
// shows. An empty path or a bare slash gives the base, and an absolute path replaces it. The . and
// .. parts are collapsed, and a trailing slash is kept only where given.
TEST(PathUtils, ResolvePath) {
    const struct {
        const char* Base;
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"/opt/prog/", "Settings2", "/opt/prog/Settings2"},
        {"/opt/prog/", "Settings2/", "/opt/prog/Settings2/"},
        {"/opt/prog/", "", "/opt/prog/"},
        {"/opt/prog/", "/", "/opt/prog/"},
        {"/opt/prog/", "/srv/shared", "/srv/shared"},
        {"/opt/prog/", "../data/./x/", "/opt/data/x/"},
        {"/opt/prog/auravox", "lang/ru.lng", "/opt/prog/lang/ru.lng"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(QString::fromUtf8(c.Base), QString::fromUtf8(c.Path)),
                  QString::fromUtf8(c.Expected))
            << c.Base << " + " << c.Path;
}

// A path ending in a slash is created as a folder; otherwise only its parent is created, never the
// file. An empty path succeeds, while a regular file in the way makes creation fail.
// DeleteFolderTree removes a folder with its contents and returns false when the folder is already
// gone.
TEST(PathUtils, EnsureFolderOfAndDeleteFolderTree) {
    avtest::TTempFolder root;
    EXPECT_TRUE(EnsureFolderOf(QString()));
    EXPECT_TRUE(EnsureFolderOf(root.Path() + QStringLiteral("a/b/c/")));
    EXPECT_TRUE(QFileInfo(root.Path() + QStringLiteral("a/b/c")).isDir());
    EXPECT_TRUE(EnsureFolderOf(root.Path() + QStringLiteral("d/e/file.wav")));
    EXPECT_TRUE(QFileInfo(root.Path() + QStringLiteral("d/e")).isDir());
    EXPECT_FALSE(QFileInfo::exists(root.Path() + QStringLiteral("d/e/file.wav")));
    // Without a trailing slash only the parent a/ is needed, and it exists already.
    EXPECT_TRUE(EnsureFolderOf(root.Path() + QStringLiteral("a/b"))); // an existing folder
    const QString file = root.Write(QStringLiteral("blocker"), "x");
    EXPECT_FALSE(EnsureFolderOf(file + QStringLiteral("/sub/")));

    root.Write(QStringLiteral("tree/one.txt"), "1");
    root.Write(QStringLiteral("tree/sub/two.txt"), "2");
    EXPECT_TRUE(DeleteFolderTree(root.Path() + QStringLiteral("tree/")));
    EXPECT_FALSE(QFileInfo::exists(root.Path() + QStringLiteral("tree")));
    EXPECT_FALSE(DeleteFolderTree(root.Path() + QStringLiteral("tree/")));
}

TEST(CommandLine, OptionsAndHelp) {
    const TCommandLine line({QStringLiteral("restart"), QStringLiteral(" /data = \"/x y/\" "),
                             QStringLiteral("-Data=ignored"), QStringLiteral("/Delay"),
                             QStringLiteral("/Datafile=nope")});
    EXPECT_EQ(line.Option(QStringLiteral("Data")), QStringLiteral("/x y/"));
    // A quote inside the value belongs to the folder's name.
    EXPECT_EQ(TCommandLine({QStringLiteral("/Data=/srv/a\"b")}).Option(QStringLiteral("Data")),
              QStringLiteral("/srv/a\"b"));
    // A lone quote is not a pair, so it stays as the value.
    EXPECT_EQ(TCommandLine({QStringLiteral("/Data=\"")}).Option(QStringLiteral("Data")),
              QStringLiteral("\""));
    EXPECT_EQ(line.Option(QStringLiteral("Delay")), QString());
    EXPECT_EQ(line.Option(QStringLiteral("Other")), std::nullopt);
    EXPECT_TRUE(line.HasArgument(QStringLiteral("restart")));
    // /Delay without a value gives no delay, the same as when the option is absent.
    EXPECT_EQ(line.DelayMs(), 0);
    EXPECT_TRUE(TCommandLine::HelpText().contains(QStringLiteral("/Data=")));
    EXPECT_TRUE(TCommandLine::HelpText().contains(QStringLiteral("/Delay=")));
}
