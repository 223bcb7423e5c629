/*
 * Tests the encoder side of the program: TEncoderList reading an ini-style file of [Encoder]
 * sections, the helpers that turn a parameter template into an argument list, the lookup of an
 * encoder's program and output path, and the helpers that fill and read the encoder and format
 * boxes. LoadList writes the given bytes to Encoders/Encoders.ini in a temporary folder and loads
 * that file, so every loaded encoder's Folder is that Encoders/ folder. Program lookup runs under
 * a PATH that TPathGuard sets to a temporary bin folder holding scripts made by MakeProgram.
 */
#include "encoders/CommandTemplate.h"
#include "encoders/EncoderList.h"
#include "encoders/EncoderSelection.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace av;

namespace {

// Loads an encoder list written with the given bytes.
TEncoderList LoadList(const avtest::TTempFolder& root, const QByteArray& content) {
    TEncoderList list;
    list.LoadFromFile(root.Write(QStringLiteral("Encoders/Encoders.ini"), content));
    return list;
}

// An encoder with only ParamOrder set, the template that BuildParams expands; every other field
// keeps its default.
TEncoder EncoderWith(const char* paramOrder) {
    TEncoder encoder;
    encoder.ParamOrder = QString::fromUtf8(paramOrder);
    return encoder;
}

// Restores PATH when the test ends.
class TPathGuard {
public:
    // The old value is read in the member initialiser before qputenv replaces it, and the
    // destructor writes it back. Copying is deleted so that only one object restores it.
    explicit TPathGuard(const QByteArray& path) : FPrevious(qgetenv("PATH")) {
        qputenv("PATH", path);
    }
    ~TPathGuard() { qputenv("PATH", FPrevious); }
    TPathGuard(const TPathGuard&) = delete;
    TPathGuard& operator=(const TPathGuard&) = delete;

private:
    QByteArray FPrevious;
};

QString MakeProgram(const avtest::TTempFolder& root, const QString& relative) {
    // A shell script that exits 0. The owner and user execute bits are added to its current
    // permissions so that it can be run as a program.
    const QString path = root.Write(relative, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

} // namespace

// Lines before the first [Encoder], and the [Settings] and [Other] sections with their keys,
// belong to no encoder. An encoder with no Format lines still counts. Items returns nullptr for an
// index past the end or below zero.
TEST(EncoderList, CommentsAndOtherSectionsBeforeTwoEncodersGiveTwo) {
    avtest::TTempFolder root;
    const TEncoderList list = LoadList(root, "; encoders of this station\r\n"
                                             "Description=before any encoder\r\n"
                                             "[Settings]\r\n"
                                             "Format=not a preset\r\n"
                                             "\r\n"
                                             "[Encoder]\r\n"
                                             "Description=First\r\n"
                                             "FileName=first\r\n"
                                             "[Other]\r\n"
                                             "[Encoder]\r\n"
                                             "Description=Second\r\n");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Description, QStringLiteral("First"));
    EXPECT_EQ(list.Items(0)->FileName, QStringLiteral("first"));
    EXPECT_TRUE(list.Items(0)->Formats.empty());
    EXPECT_EQ(list.Items(1)->Description, QStringLiteral("Second"));
    // Folder comes from where the file lies, not from anything written in it.
    EXPECT_EQ(list.Items(0)->Folder, root.Path() + QStringLiteral("Encoders/"));
    EXPECT_EQ(list.Items(1)->Folder, root.Path() + QStringLiteral("Encoders/"));
    EXPECT_EQ(list.Items(2), nullptr);
    EXPECT_EQ(list.Items(-1), nullptr);
}

// The header must be the whole line. A blank before or after it, a longer name or missing brackets
// leave the keys without an encoder.
TEST(EncoderList, OpeningLineMatchesInAnyCaseButOnlyAsTheWholeLine) {
    struct TCase {
        const char* Line;
        bool Opens;
    };
    const TCase cases[] = {
        {"[Encoder]", true},   {"[encoder]", true},   {"[ENCODER]", true}, {" [Encoder]", false},
        {"[Encoder] ", false}, {"[Encoders]", false}, {"Encoder", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        avtest::TTempFolder root;
        const TEncoderList list =
            LoadList(root, QByteArray(c.Line) + "\r\nDescription=X\r\nFormat=F\r\n");
        EXPECT_EQ(list.Count(), c.Opens ? 1 : 0);
    }
}

// Keys match in any case. Each Format line starts a new format, and the Switch and Bitrate lines
// after it set that format's values. A later Description replaces an earlier one, a Folder key is
// ignored, Switch keeps its blanks, a non-numeric Bitrate is 0, and Extension defaults to .mp3.
TEST(EncoderList, KeysAndValuesByTheLineRules) {
    avtest::TTempFolder root;
    const TEncoderList list = LoadList(root, "[Encoder]\r\n"
                                             "Description=Early name\r\n"
                                             "Bitrate=999\r\n"
                                             "Switch=--before-any-format\r\n"
                                             "FILENAME=enc\r\n"
                                             " ParamOrder=ignored: key has a blank\r\n"
                                             "ParamOrder =ignored too\r\n"
                                             "paramorder=[Param] [Source] [Dest]\r\n"
                                             "Folder=/etc/\r\n"
                                             "Format=Preset a=b\r\n"
                                             "Switch= -b 128  --cbr \r\n"
                                             "bitrate=128\r\n"
                                             "Format=Second\r\n"
                                             "Bitrate=fast\r\n"
                                             "Format\r\n"
                                             "Description=Late name\r\n");
    ASSERT_EQ(list.Count(), 1);
    const TEncoder& e = *list.Items(0);
    EXPECT_EQ(e.Description, QStringLiteral("Late name")); // after the formats, still the name
    EXPECT_EQ(e.FileName, QStringLiteral("enc"));
    EXPECT_EQ(e.ParamOrder, QStringLiteral("[Param] [Source] [Dest]"));
    EXPECT_EQ(e.Folder, root.Path() + QStringLiteral("Encoders/"));
    EXPECT_EQ(e.Extension, QStringLiteral(".mp3"));
    ASSERT_EQ(e.Formats.size(), 3u);
    EXPECT_EQ(e.Formats[0].Format, QStringLiteral("Preset a=b"));
    EXPECT_EQ(e.Formats[0].Switch, QStringLiteral(" -b 128  --cbr "));
    EXPECT_EQ(e.Formats[0].Bitrate, 128);
    EXPECT_EQ(e.Formats[1].Format, QStringLiteral("Second"));
    EXPECT_EQ(e.Formats[1].Bitrate, 0);
    // The second format has no Switch line and gets an empty one, carrying over neither the first
    // format's switch nor the one given before any format.
    EXPECT_EQ(e.Formats[1].Switch, QString());
    EXPECT_EQ(e.Formats[2].Format, QString()); // a line without "=" is a key with no value
}

// The UTF-8 byte order mark is skipped before the header. A lone CR, a lone LF and CRLF each end a
// line, and the last line needs no end. The last Description wins, and a bare one gives an empty
// name.
TEST(EncoderList, LineEndsByteOrderMarkAndRepeatedKeys) {
    avtest::TTempFolder root;
    const TEncoderList list = LoadList(root, "\xEF\xBB\xBF[Encoder]\rDescription=One\n"
                                             "Description=Один\r\n"
                                             "Format=A\rFormat=B\n"
                                             "[Encoder]\r\n"
                                             "Description=Two\r\n"
                                             "Description\r\n"
                                             "Format=C");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Description, QStringLiteral("Один"));
    ASSERT_EQ(list.Items(0)->Formats.size(), 2u);
    EXPECT_EQ(list.Items(0)->Formats[1].Format, QStringLiteral("B"));
    EXPECT_EQ(list.Items(1)->Description, QString());
    ASSERT_EQ(list.Items(1)->Formats.size(), 1u);
    EXPECT_EQ(list.Items(1)->Formats[0].Format, QStringLiteral("C"));
}

// Loading again first drops the previous encoders, so a missing file leaves the list empty rather
// than unchanged.
TEST(EncoderList, MissingFileLeavesTheListEmptyAndReloadClears) {
    avtest::TTempFolder root;
    TEncoderList list = LoadList(root, "[Encoder]\r\n[Encoder]\r\n");
    ASSERT_EQ(list.Count(), 2);
    list.LoadFromFile(root.Path() + QStringLiteral("missing.ini"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Items(0), nullptr);
}

// Leading spaces and a + or - sign are allowed, followed by ASCII decimal digits only. Trailing
// blanks, a tab, other prefixes, fractions and values past int range give 0, while 2147483647, the
// largest int, is kept.
TEST(EncoderList, BitrateIsAWholeDecimalNumberOrZero) {
    struct TCase {
        const char* Value;
        int Expected;
    };
    const TCase cases[] = {
        {"128", 128},
        {"  128", 128},
        {"128 ", 0},
        {"abc", 0},
        {"", 0},
        {"12a", 0},
        {"0x80", 0},
        {"$80", 0},
        {"+64", 64},
        {"-1", -1},
        {"1 28", 0},
        {"\t128", 0},
        {"99999999999", 0},
        {"2147483647", 2147483647},
        {"12.5", 0},
        {"\xD9\xA1", 0}, // an Arabic-Indic digit is not a decimal digit here
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(ReadBitrate(QString::fromUtf8(c.Value)), c.Expected);
    }
}

// The key matches in any case, blanks are trimmed and a missing dot is added. An empty value, a
// lone dot or a value such as ../x falls back to .mp3, as does a file with no Extension line.
TEST(EncoderList, ExtensionKeyNamesTheOutputExtension) {
    struct TCase {
        const char* Line; // nullptr: no Extension line
        const char* Expected;
    };
    const TCase cases[] = {
        {nullptr, ".mp3"},
        {"Extension=.opus", ".opus"},
        {"extension=flac", ".flac"},
        {"Extension=", ".mp3"},
        {"Extension=.", ".mp3"},
        {"Extension=../x", ".mp3"},
        {"Extension= .ogg ", ".ogg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line ? c.Line : "(none)");
        avtest::TTempFolder root;
        QByteArray content = "[Encoder]\r\nFormat=F\r\n";
        if (c.Line)
            content += QByteArray(c.Line) + "\r\n";
        const TEncoderList list = LoadList(root, content);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Items(0)->Extension, QString::fromUtf8(c.Expected));
    }
}

// Blanks and tabs separate arguments. Double quotes group text together with its blanks and are
// then removed, joining with the text next to them, so x"a b"y becomes xa by, and "" gives an
// empty argument.
TEST(EncoderCommand, SplitsAtBlanksAndGroupsByDoubleQuotes) {
    struct TCase {
        const char* Text;
        QStringList Expected;
    };
    const TCase cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  a   b  ", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y z", {"xa by", "z"}},
        {"\"\" a", {"", "a"}},
        {"a \"b c", {"a", "b c"}}, // an unclosed quote runs to the end
        {"-i \"file:[Source]\"", {"-i", "file:[Source]"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(SplitArguments(QString::fromUtf8(c.Text)), c.Expected);
    }
}

// The template is split first and placeholders are replaced inside each argument afterwards, so a
// name with blanks, quotes or placeholder text stays one argument and its [Dest] or [Source] is
// not expanded again. A [Param] standing alone expands to the switches split into separate
// arguments; quoted or inside other text, it is replaced by the whole switch text.
TEST(EncoderCommand, BuildParamsKeepsEveryFileNameOneArgument) {
    // File names that would break a command line built as text.
    const QString source = QStringLiteral("/rec/a b/\"x\" %s %1 [Dest] [Param] $(rm -rf).wav");
    const QString dest = QStringLiteral("/store/Декабрь/o [Source] ; ' \".mp3");
    const QString sw = QStringLiteral("-b 128  --cbr");
    struct TCase {
        const char* Template;
        QStringList Expected;
    };
    const TCase cases[] = {
        {"[Param] \"[Source]\" \"[Dest]\"", {"-b", "128", "--cbr", source, dest}},
        {"[Param] [Source] [Dest]", {"-b", "128", "--cbr", source, dest}},
        {"[Source] [Dest]", {source, dest}}, // no [Param]: the switches are not passed
        {"[Source] [Source] [Dest]", {source, source, dest}},
        {"[source] [Dest]", {"[source]", dest}}, // placeholders match with their case
        {"\"[Param]\" [Dest]", {sw, dest}},      // quoted: the switches as one argument
        {"--opt=[Param] -i \"file:[Source]\"", {"--opt=" + sw, "-i", "file:" + source}},
        {"-o[Dest].part", {"-o" + dest + ".part"}},
        {"\"-x y\" [Dest]", {"-x y", dest}},
        {"", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Template);
        EXPECT_EQ(EncoderWith(c.Template).BuildParams(source, dest, sw), c.Expected);
    }
}

// An empty or blank-only switch text adds no argument. Quoted switches keep their blank as one
// argument, by the same splitting rules as the template.
TEST(EncoderCommand, BlankOrQuotedSwitchesExpandIntoTheirOwnArguments) {
    const TEncoder encoder = EncoderWith("[Param] [Source] [Dest]");
    EXPECT_EQ(encoder.BuildParams(QStringLiteral("s"), QStringLiteral("d"), QString()),
              (QStringList{"s", "d"}));
    EXPECT_EQ(encoder.BuildParams(QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("  ")),
              (QStringList{"s", "d"}));
    EXPECT_EQ(encoder.BuildParams(QStringLiteral("s"), QStringLiteral("d"),
                                  QStringLiteral("--tt \"Air check\" -b 64")),
              (QStringList{"--tt", "Air check", "-b", "64", "s", "d"}));
}

// An argument with a blank is wrapped in double quotes and an empty one is written as ""; all
// other arguments stay bare.
TEST(EncoderCommand, CommandLineTextQuotesOnlyWhereNeeded) {
    EXPECT_EQ(CommandLineText(QStringLiteral("/usr/bin/lame"),
                              {QStringLiteral("-b"), QStringLiteral("/a b.wav"), QString()}),
              QStringLiteral("/usr/bin/lame -b \"/a b.wav\" \"\""));
}

// A bare name is looked up in the encoders folder first, then on PATH. A name with a slash is only
// taken relative to the folder, and an empty name gives the folder path, which does not count as
// an existing program.
TEST(EncoderProgram, FolderFirstThenPathForBareNames) {
    avtest::TTempFolder root;
    const QString local = MakeProgram(root, QStringLiteral("Encoders/myenc"));
    const QString onPath = MakeProgram(root, QStringLiteral("bin/myenc"));
    const QString onlyOnPath = MakeProgram(root, QStringLiteral("bin/pathenc"));
    MakeProgram(root, QStringLiteral("bin/sub/deep"));
    // PATH holds only the temporary bin folder, so no system program can match.
    const TPathGuard path((root.Path() + QStringLiteral("bin")).toLocal8Bit());

    struct TCase {
        const char* FileName;
        QString Expected;
        bool Exists;
    };
    const QString folder = root.Path() + QStringLiteral("Encoders/");
    const TCase cases[] = {
        {"myenc", local, true},                   // the encoders folder wins over PATH
        {"pathenc", onlyOnPath, true},            // a bare name missing there is looked up on PATH
        {"sub/deep", folder + "sub/deep", false}, // a path is never looked up on PATH
        {"nowhere", folder + "nowhere", false},
        {"", folder, false}, // the folder itself is no program
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FileName);
        TEncoder encoder;
        encoder.Folder = folder;
        encoder.FileName = QString::fromUtf8(c.FileName);
        EXPECT_EQ(encoder.ProgramPath(), c.Expected);
        EXPECT_EQ(encoder.ProgramExists(), c.Exists);
    }
    // The two myenc scripts are different files, so the first case shows which one was chosen.
    EXPECT_NE(onPath, local);
}

// The output is the destination folder, then the source name with only its last suffix removed,
// then Extension: a b.c.wav gives a b.c.opus. A default encoder uses .mp3.
TEST(EncoderProgram, OutputPathTakesTheEncodersExtension) {
    TEncoder encoder;
    EXPECT_EQ(encoder.OutputPath(QStringLiteral("/store/11/"),
                                 QStringLiteral("/tmp/rec/20171211-060708.wav")),
              QStringLiteral("/store/11/20171211-060708.mp3"));
    encoder.Extension = QStringLiteral(".opus");
    EXPECT_EQ(encoder.OutputPath(QStringLiteral("/s/"), QStringLiteral("/t/a b.c.wav")),
              QStringLiteral("/s/a b.c.opus"));
}

// The first encoder has 25 formats whose Bitrate equals their index, the second has three formats
// and the third has none.
TEST(EncoderSelection, BoxesAndSelectedItemsFollowTheIndexes) {
    avtest::TTempFolder root;
    QByteArray content = "[Encoder]\r\nDescription=Many\r\n";
    for (int i = 0; i < 25; ++i)
        content +=
            "Format=F" + QByteArray::number(i) + "\r\nBitrate=" + QByteArray::number(i) + "\r\n";
    content += "[Encoder]\r\nDescription=Three\r\nFormat=A\r\nFormat=B\r\nFormat=C\r\n"
               "[Encoder]\r\nDescription=None\r\n";
    const TEncoderList list = LoadList(root, content);

    // Encoder items are the Descriptions in file order. The first one is selected, or -1 is
    // returned when the list is empty.
    const TEncoderBoxFill encoders = EncoderBoxFill(list);
    EXPECT_EQ(encoders.Items, (QStringList{"Many", "Three", "None"}));
    EXPECT_EQ(encoders.ItemIndex, 0);
    EXPECT_EQ(EncoderBoxFill(TEncoderList()).ItemIndex, -1);

    const TFormatBoxFill many = FormatBoxFill(list, 0);
    EXPECT_EQ(many.Items.size(), 25);
    EXPECT_EQ(many.ItemIndex, 0);
    // 25 formats are shown 20 at a time, while 3 formats set the count to 3.
    EXPECT_EQ(many.DropDownCount, 20);
    const TFormatBoxFill three = FormatBoxFill(list, 1);
    EXPECT_EQ(three.Items, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(three.DropDownCount, 3);
    // An encoder without formats (2), an index one past the end (3) and a negative index all give
    // an empty box, no selection and no drop-down count.
    for (const int index : {2, 3, -1}) {
        SCOPED_TRACE(index);
        const TFormatBoxFill none = FormatBoxFill(list, index);
        EXPECT_TRUE(none.Items.isEmpty());
        EXPECT_EQ(none.ItemIndex, -1);
        EXPECT_FALSE(none.DropDownCount.has_value());
    }

    EXPECT_EQ(SelectedEncoder(list, 1)->Description, QStringLiteral("Three"));
    EXPECT_EQ(SelectedEncoder(list, 3), nullptr);
    EXPECT_EQ(SelectedEncoder(list, -1), nullptr);
    // Format 24 is the last of the 25, with Bitrate 24.
    EXPECT_EQ(SelectedFormat(list, 0, 24)->Bitrate, 24);
    EXPECT_EQ(SelectedFormat(list, 1, 2)->Format, QStringLiteral("C"));
    EXPECT_EQ(SelectedFormat(list, 1, 3), nullptr); // saved index beyond an edited file
    EXPECT_EQ(SelectedFormat(list, 1, -1), nullptr);
    EXPECT_EQ(SelectedFormat(list, 2, 0), nullptr); // encoder without formats
    EXPECT_EQ(SelectedFormat(list, 5, 0), nullptr);
    EXPECT_EQ(SelectedFormat(TEncoderList(), 0, 0), nullptr);
}
