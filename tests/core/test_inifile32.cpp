/*
 * Checks TIniFile32 through its public methods over real files. Each test writes bytes or lines to
 * disk, opens the path with a second argument that turns auto-save on or off, and compares reads,
 * Lines(), Modified() and the bytes on disk with tables of expected results. The fixture gives
 * every test its own temporary folder, so files never carry over between tests. Sample feeds both
 * read tests with all lookup and number-parsing edge cases at once. The write, delete and save
 * tests build a small file for each case and compare whole line lists.
 */
#include "settings/IniFile32.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <random>

using av::TIniFile32;

namespace {

// Returns a marker text instead of failing when the file cannot be opened, so a comparison against
// expected bytes fails with a readable value.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// ASSERT_ macros in a void helper return only from this helper, so the calling test keeps running
// after a failed write and then fails on its own checks.
void WriteBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // write returns -1 on failure, or a shorter count, and either one fails here.
    ASSERT_EQ(file.write(data), data.size());
}

// Every line gets CR LF, the last one included, so {"a", "b"} becomes "a\r\nb\r\n".
QByteArray CrLf(const QStringList& lines) {
    QByteArray data;
    for (const QString& line : lines)
        data += line.toUtf8() + "\r\n";
    return data;
}

class IniFile32Test : public ::testing::Test {
protected:
    // QTemporaryDir creates its folder in its constructor; if that failed, every Path() below
    // would point nowhere.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // Names that contain slashes, such as "new/deeper/auto.ini", give paths in subfolders that do
    // not exist yet.
    QString Path(const QString& name = QStringLiteral("test.ini")) const {
        return FDir.filePath(name);
    }

    // Lines to a file (CR LF); no lines means no file at all.
    QString FileWith(const QStringList& lines, const QString& name = QStringLiteral("test.ini")) {
        const QString path = Path(name);
        // Removes the file of an earlier case in the same test so each case starts from exactly
        // the given lines; an empty list therefore tests a start with no file.
        QFile::remove(path);
        if (!lines.isEmpty())
            WriteBytes(path, CrLf(lines));
        return path;
    }

private:
    // Removed with all its contents when the fixture is destroyed after each test.
    QTemporaryDir FDir;
};

// "Main" is opened three times, as "[Main]", "[main]" and "[ Main ]", and the padded "   [Next]
// " sits between them, so one file covers duplicate headers, header case and header padding.
const QStringList Sample = {
    "; leading comment",
    "[Main]",
    "Name =  Alpha Beta  ",
    "name=lower",
    "Empty=",
    "Blank =   ",
    "Eq = a=b =c",
    "a line without equals",
    "  Padded key  =x",
    "Hex=0x1F",
    "HexUpper=0XfF",
    "HexMinusOne=0xFFFFFFFF",
    "HexWide=0x100000000",
    "HexBad=0x1G",
    "HexBare=0x",
    "Neg=-42",
    "Plus=+7",
    "IntMin=-2147483648",
    "IntMaxPlus=2147483648",
    "Int64Min=-9223372036854775808",
    "Huge=99999999999999999999",
    "Junk=12abc",
    "SpaceSign=- 5",
    "Exp=1e3",
    "Float=2.5",
    "Comma=2,500",
    "NaN=nan",
    "Yes=TRUE",
    "No=false",
    "One=1",
    "Zero=0",
    "Word=yes",
    "DupKey=first",
    "DupKey=second",
    "",
    "   [Next]   ",
    "AfterPaddedHeader=1",
    "[main]",
    "Name=from duplicate header",
    "OnlyInDuplicate=1",
    "[ Main ]",
    "Name=spaced header",
};

TEST_F(IniFile32Test, ReadsStringsByTheLookupRules) {
    // false turns auto-save off, so nothing here can touch the file.
    const TIniFile32 ini(FileWith(Sample), false);
    const QString def = QStringLiteral("<def>");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // "<def>" as the expected value means the lookup must fall back to the default.
    const Case cases[] = {
        {"Main", "Name", "Alpha Beta"}, // value trimmed
        {"MAIN", "Name", "Alpha Beta"}, // section name in any case
        {"Main", "name", "lower"},      // key case matters
        {"Main", "NAME", "<def>"},      //
        {"Main", "Empty", "<def>"},     // empty value
        {"Main", "Blank", "<def>"},     // blank value
        {"Main", "Eq", "a=b =c"},       // split at the first "="
        {"Main", "Padded key", "x"},    // key trimmed
        {"Main", "a line without equals", "<def>"},
        {"Main", "DupKey", "first"},            // first of repeated keys
        {"Main", "AfterPaddedHeader", "<def>"}, // a padded "[...]" ends the section
        {"Main", "OnlyInDuplicate", "<def>"},   // the first header is the section
        {"Main", "Missing", "<def>"},
        {"Missing", "Name", "<def>"},
        {" Main ", "Name", "spaced header"}, // the name is taken as given
        {"", "Name", "<def>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(c.section, c.key, def), QString::fromUtf8(c.expected));
    }
    // An empty value still counts as present, a line without "=" is no key, and keys under the
    // repeated "[main]" header are not seen at all.
    EXPECT_TRUE(ini.ValueExists("Main", "Empty")); // exists even though it reads as default
    EXPECT_FALSE(ini.ValueExists("Main", "a line without equals"));
    EXPECT_FALSE(ini.ValueExists("Main", "OnlyInDuplicate"));
    // Section names match in any case but only as a whole name, so "Mai" is no prefix match.
    EXPECT_TRUE(ini.SectionExists("mAiN"));
    EXPECT_FALSE(ini.SectionExists("Mai"));
    // Reads alone never set the modified flag.
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFile32Test, ReadsNumbersAndBooleans) {
    const TIniFile32 ini(FileWith(Sample), false);
    // Any D in the table below means the text must be rejected and the default returned.
    constexpr int D = 555;
    struct IntCase {
        const char* key;
        int asInt;
        qint64 asInt64;
    };
    // Hex fills the target width. 0xFFFFFFFF fits 32 bits, so ReadInteger gives -1 while ReadInt64
    // gives 4294967295. 0x100000000 needs 33 bits, so only ReadInt64 accepts it. IntMaxPlus and
    // Int64Min likewise pass only the 64-bit read.
    const IntCase ints[] = {
        {"Hex", 31, 31},
        {"HexUpper", 255, 255},
        {"HexMinusOne", -1, 0xFFFFFFFFLL}, // hex is a bit pattern of the target width
        {"HexWide", D, 0x100000000LL},
        {"HexBad", D, D},
        {"HexBare", D, D},
        {"Neg", -42, -42},
        {"Plus", 7, 7},
        {"IntMin", std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {"IntMaxPlus", D, 2147483648LL},
        {"Int64Min", D, std::numeric_limits<qint64>::min()},
        {"Huge", D, D},
        {"Junk", D, D},
        {"SpaceSign", D, D},
        {"Exp", D, D},
        {"Float", D, D},
        {"Name", D, D},
        {"Empty", D, D},
        {"Missing", D, D},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger("Main", c.key, D), c.asInt);
        EXPECT_EQ(ini.ReadInt64("Main", c.key, D), c.asInt64);
    }

    struct BoolCase {
        const char* key;
        int expected; // -1: the default
    };
    // Any nonzero number reads as true, including -42 and hex 0x1F, while the word "yes" is not
    // accepted and yields the default.
    const BoolCase bools[] = {{"Yes", 1}, {"No", 0},    {"One", 1},    {"Zero", 0},    {"Neg", 1},
                              {"Hex", 1}, {"Word", -1}, {"Empty", -1}, {"Missing", -1}};
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.key);
        // Each case is checked with both defaults, so a returned default cannot match the expected
        // value by chance.
        for (const bool def : {false, true})
            EXPECT_EQ(ini.ReadBool("Main", c.key, def), c.expected < 0 ? def : c.expected == 1);
    }

    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Float", -1), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Neg", -1), -42);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Exp", -1), 1000);
    // Only a dot separates decimals, so the grouping comma makes the whole value invalid.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Comma", -1), -1); // not 2500
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "NaN", -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Name", -1), -1);
}

TEST_F(IniFile32Test, WritesPlaceLinesByTheRules) {
    struct Case {
        const char* name;
        QStringList before;
        const char* section;
        const char* key;
        QStringList after;
    };
    // Each row gives the file before, the section and key that receive "v", and the full line list
    // expected after the write.
    const Case cases[] = {
        {"no file: no leading empty line", {}, "S", "k", {"[S]", "k=v"}},
        {"missing section appended after an empty line",
         {"[A]", "a=1"},
         "S",
         "k",
         {"[A]", "a=1", "", "[S]", "k=v"}},
        {"existing key replaced in place",
         {"[A]", " k = old ", "x=1", "[B]", "k=b"},
         "A",
         "k",
         {"[A]", "k=v", "x=1", "[B]", "k=b"}},
        {"new key after the last line, before the blank separator",
         {"[A]", "a=1", "; note", "", "", "[B]", "b=1"},
         "A",
         "k",
         {"[A]", "a=1", "; note", "k=v", "", "", "[B]", "b=1"}},
        {"new key at the end of the last section",
         {"[A]", "a=1", "[B]", "b=1"},
         "B",
         "k",
         {"[A]", "a=1", "[B]", "b=1", "k=v"}},
        {"section matched in any case, key only in its own case",
         {"[a]", "K=1"},
         "A",
         "k",
         {"[a]", "K=1", "k=v"}},
        {"empty section directly followed by a header",
         {"[A]", "[B]"},
         "A",
         "k",
         {"[A]", "k=v", "[B]"}},
        {"repeated section: the first one is written",
         {"[A]", "x=1", "", "[A]", "k=old"},
         "A",
         "k",
         {"[A]", "x=1", "k=v", "", "[A]", "k=old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object over a freshly written file for every case, so earlier writes never leak
        // into the next row.
        TIniFile32 ini(FileWith(c.before), false);
        EXPECT_FALSE(ini.Modified());
        ini.WriteString(c.section, c.key, "v");
        // Any write sets the modified flag.
        EXPECT_TRUE(ini.Modified());
        EXPECT_EQ(ini.Lines(), c.after);
        // Reading back proves the write landed where lookup finds it; in the repeated-section row
        // the first "[A]" gets "v" while the later "k=old" stays hidden.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), "v");
    }
}

TEST_F(IniFile32Test, TypedWritesReadBack) {
    TIniFile32 ini(Path(), false);
    ini.WriteInteger("T", "big", std::numeric_limits<qint64>::min());
    ini.WriteInteger("T", "neg", -5);
    ini.WriteBool("T", "on", true);
    ini.WriteBool("T", "off", false);
    ini.WriteFloat("T", "tenth", 0.1);
    ini.WriteFloat("T", "third", 1.0 / 3);
    EXPECT_EQ(ini.Lines().mid(2, 3), QStringList({"neg=-5", "on=True", "off=False"}));
    // 0.1 is stored as its shortest text, not as a long run of digits.
    EXPECT_EQ(ini.ReadString("T", "tenth", ""), "0.1");
    EXPECT_EQ(ini.ReadInt64("T", "big", 0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(ini.ReadInteger("T", "neg", 0), -5);
    EXPECT_TRUE(ini.ReadBool("T", "on", false));
    EXPECT_FALSE(ini.ReadBool("T", "off", true));
    // Exact equality rather than EXPECT_DOUBLE_EQ, because the written text must carry enough
    // digits to give back the same double.
    EXPECT_EQ(ini.ReadFloat("T", "third", 0), 1.0 / 3); // exact round trip
}

TEST_F(IniFile32Test, DeleteAndEraseByTheRules) {
    struct Case {
        const char* name;
        QStringList before;
        std::function<void(TIniFile32&)> change;
        QStringList after;
        bool modified;
    };
    // erase and del build closures so each table row carries its own change to apply.
    const auto erase = [](const char* s) { return [s](TIniFile32& ini) { ini.EraseSection(s); }; };
    const auto del = [](const char* s, const char* k) {
        return [s, k](TIniFile32& ini) { ini.DeleteKey(s, k); };
    };
    // Three sections divided by single empty lines; e.g. erasing "B" takes "[B]" and "b=1" and
    // leaves two empty lines between "a=1" and "[C]".
    const QStringList three = {"[A]", "a=1", "", "[B]", "b=1", "", "[C]", "c=1"};
    const Case cases[] = {
        {"first section: nothing left in its place",
         three,
         erase("a"),
         {"[B]", "b=1", "", "[C]", "c=1"},
         true},
        {"later section: an empty line left",
         three,
         erase("B"),
         {"[A]", "a=1", "", "", "[C]", "c=1"},
         true},
        {"last section", three, erase("C"), {"[A]", "a=1", "", "[B]", "b=1", "", ""}, true},
        {"first section after a comment keeps a separator",
         {"; c", "[A]", "a=1", "[B]"},
         erase("A"),
         {"; c", "", "[B]"},
         true},
        {"repeated section: all copies erased",
         {"[A]", "a=1", "[B]", "b=1", "[a]", "a=2"},
         erase("A"),
         {"[B]", "b=1", ""},
         true},
        {"missing section: untouched", three, erase("D"), three, false},
        {"key deleted, every copy, only in that section",
         {"[A]", "k=1", "x=2", " k =3", "K=4", "[B]", "k=5"},
         del("a", "k"),
         {"[A]", "x=2", "K=4", "[B]", "k=5"},
         true},
        {"missing key: untouched", three, del("A", "b"), three, false},
        {"key of a missing section: untouched", three, del("D", "a"), three, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file and object, so the modified flag reflects only that row's
        // change.
        TIniFile32 ini(FileWith(c.before), false);
        c.change(ini);
        EXPECT_EQ(ini.Lines(), c.after);
        // A delete or erase that matches nothing must leave the flag false.
        EXPECT_EQ(ini.Modified(), c.modified);
    }
}

TEST_F(IniFile32Test, ListsKeysValuesAndSections) {
    // "=x" gives an empty key, "no key here" is skipped, "[a]" repeats A in another case, and the
    // padded "  [C]  " is no header, so only A and B are listed.
    const TIniFile32 ini(FileWith({"[A]", " k1 = v1 ", "no key here", "k2=", "k1=again", "=x",
                                   "[B]", "b=1", "[a]", "z=9", "  [C]  "}),
                         false);
    // Only the first "[A]" is read, so z=9 under "[a]" is absent, while repeated keys k1 are all
    // listed.
    EXPECT_EQ(ini.ReadSection("a"), QStringList({"k1", "k2", "k1", ""}));
    EXPECT_EQ(ini.ReadSectionValues("A"), QStringList({"v1", "", "again", "x"}));
    EXPECT_TRUE(ini.ReadSection("Missing").isEmpty());
    EXPECT_TRUE(ini.ReadSectionValues("Missing").isEmpty());
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));
}

TEST_F(IniFile32Test, ReadsLfAndCrLfAndSavesCrLfWithoutDoubleEmptyLines) {
    const QString path = Path();
    // Mixes LF and CR LF, has three empty lines in a row and ends without a line break.
    WriteBytes(path, "\xEF\xBB\xBF[A]\nk = 1\n\n\n\n[B]\r\nb=\xD0\x96\n\nc=2");
    TIniFile32 ini(path, false);
    // Loading keeps every empty line as it is, and the three leading bytes do not appear in the
    // first line.
    EXPECT_EQ(ini.Lines(), QStringList({"[A]", "k = 1", "", "", "", "[B]", "b=Ж", "", "c=2"}));
    EXPECT_EQ(ini.ReadString("a", "k", ""), "1");
    EXPECT_EQ(ini.ReadString("B", "b", ""), "Ж");
    EXPECT_EQ(ini.ReadString("B", "c", ""), "2");

    ASSERT_TRUE(ini.Save());
    // Saving ends every line with CR LF, the last one too, and collapses each run of empty lines
    // to one; Lines() afterwards shows the collapsed list as well.
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk = 1\r\n\r\n[B]\r\nb=\xD0\x96\r\n\r\nc=2\r\n");
    EXPECT_EQ(ini.Lines(), QStringList({"[A]", "k = 1", "", "[B]", "b=Ж", "", "c=2"}));
    // A successful Save clears the flag.
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFile32Test, LineBreaksInWrittenTextCannotForgeLines) {
    const QString path = Path();
    {
        // Auto-save is on, so the write reaches the file without an explicit Save.
        TIniFile32 ini(path, true);
        ini.WriteString("A", "k", "x\r\n[B]\ny=1");
    }
    const TIniFile32 reloaded(path, false);
    // Only the header and the key line remain, so no written line break survived into the file.
    EXPECT_EQ(reloaded.Lines().size(), 2);
    EXPECT_FALSE(reloaded.SectionExists("B"));
    // Each line break, CR LF included, becomes one blank.
    EXPECT_EQ(reloaded.ReadString("A", "k", ""), "x [B] y=1");
}

TEST_F(IniFile32Test, AutoSaveWritesAtOnceIntoNewFolders) {
    // Two folder levels that do not exist yet, which the save must create.
    const QString path = Path("new/deeper/auto.ini");
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
    {
        TIniFile32 ini(path, true);
        EXPECT_TRUE(ini.AutoSave());
        ini.WriteString("S", "k", "v");
        // In auto-save mode each change is on disk at once and the flag stays false.
        EXPECT_EQ(ReadBytes(path), "[S]\r\nk=v\r\n");
        EXPECT_FALSE(ini.Modified());
        ini.WriteInteger("S", "n", 2);
        EXPECT_EQ(ReadBytes(path), "[S]\r\nk=v\r\nn=2\r\n");
        ini.DeleteKey("S", "k");
        EXPECT_EQ(ReadBytes(path), "[S]\r\nn=2\r\n");
        ini.EraseSection("S");
        // Erasing the only section leaves a file of zero bytes.
        EXPECT_EQ(ReadBytes(path), "");

        // Nothing is pending, so releasing the object must not write again.
        WriteBytes(path, "external");
    }
    EXPECT_EQ(ReadBytes(path), "external");
}

TEST_F(IniFile32Test, ManualModeSavesOnReleaseOnlyWhenChanged) {
    // Ends with two empty lines that Save would collapse, so unchanged bytes prove the file was
    // not rewritten.
    const QByteArray original = "[A]\r\nk=1\r\n\r\n\r\n";
    const QString path = Path();
    WriteBytes(path, original);
    // The modification time is moved far back, so a rewrite still shows in the time even when the
    // bytes come out the same.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-400);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    {
        TIniFile32 ini(path, false);
        EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
        ini.DeleteKey("A", "missing");
        ini.EraseSection("missing");
        // Deleting a missing key and erasing a missing section mark nothing.
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    {
        TIniFile32 ini(path, false);
        ini.WriteInteger("A", "k", 2);
        EXPECT_EQ(ReadBytes(path), original); // not before release
    }
    // Written on destruction, with the trailing empty lines collapsed to one.
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk=2\r\n\r\n");

    // Even an unchanged value counts as a change.
    {
        TIniFile32 ini(path, false);
        ini.WriteInteger("A", "k", 2);
        EXPECT_TRUE(ini.Modified());
    }
    // The bytes match the previous run, so only the newer time shows that the rewrite happened.
    EXPECT_GT(QFileInfo(path).lastModified(), old);
}

TEST_F(IniFile32Test, SaveFailsWhenTheFolderCannotBeMade) {
    const QString blocker = Path("blocker");
    WriteBytes(blocker, "a file, not a folder");
    // The file "blocker" stands where a folder is needed, so the subfolder cannot be created.
    TIniFile32 ini(blocker + "/sub/x.ini", false);
    ini.WriteString("A", "k", "v");
    EXPECT_FALSE(ini.Save());
    // The change stays pending after a failed Save.
    EXPECT_TRUE(ini.Modified());
}

TEST_F(IniFile32Test, DamagedFileLoadsAndStaysUsable) {
    // A fixed seed makes the random bytes the same on every run.
    std::mt19937 random(20240611);
    QByteArray garbage;
    for (int i = 0; i < 300000; ++i)
        garbage += char(random() & 0xFF);
    static const char broken[] =
        "\n\xC3\x28\xE2\x82\n\xF0\x9F\x98\n[\n]\n[]\n=\n[=]\r\r\n\0\0[x\0]\n";
    // sizeof minus one drops only the literal's terminating NUL and keeps the NUL bytes inside it.
    garbage.append(broken, sizeof broken - 1); // with the NUL bytes
    // An 8 MB line of x whose value is 1024 opening brackets.
    garbage += QByteArray(8 * 1024 * 1024, 'x') + "=" + QByteArray(1024, '[') + "\n";
    // The leading line break keeps "[Good]" from joining the previous line.
    garbage += "\n[Good]\nkey=7\nbin=\xFF\xFE\n";

    const QString path = Path();
    WriteBytes(path, garbage);
    {
        TIniFile32 ini(path, false);
        EXPECT_EQ(ini.ReadInteger("Good", "key", 0), 7);
        // The value's bytes are not a number, so the default comes back.
        EXPECT_EQ(ini.ReadInteger("Good", "bin", -3), -3);
        EXPECT_EQ(ini.ReadString("Nowhere", "k", "d"), "d");
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Good", "bin", 1.5), 1.5);
        EXPECT_TRUE(ini.ReadSections().contains("Good"));
        (void)ini.ReadSection("");
        (void)ini.ReadSectionValues("x");
        // Erasing an empty section name in damaged data must not fail or throw.
        ini.EraseSection("");
        ini.DeleteKey("Good", "bin");
        ini.WriteInteger("Good", "other", 5);
    }
    // The object above was modified in manual mode, so its destruction saved the changes being
    // read here.
    const TIniFile32 reloaded(path, false);
    EXPECT_EQ(reloaded.ReadInteger("Good", "key", 0), 7);
    EXPECT_EQ(reloaded.ReadInteger("Good", "other", 0), 5);
    EXPECT_FALSE(reloaded.ValueExists("Good", "bin"));

    // Pure binary without a single line break.
    WriteBytes(path, QByteArray(1024 * 1024, '\xFF'));
    const TIniFile32 binary(path, false);
    // Without any line break the whole file is one line.
    EXPECT_EQ(binary.Lines().size(), 1);
    EXPECT_EQ(binary.ReadString("A", "b", "d"), "d");

    // A folder where the file should be reads as empty.
    ASSERT_TRUE(QDir().mkpath(Path("folder.ini")));
    // A folder at the file's path loads as no lines at all.
    const TIniFile32 folder(Path("folder.ini"), false);
    EXPECT_TRUE(folder.Lines().isEmpty());
}

} // namespace
