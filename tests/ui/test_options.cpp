// The options object alone: its property list, defaults, generic access and change signal.
#include "options/Options.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace av;

TEST(Options, PropertiesComeInRestoreOrder) {
    const QList<TOptionProperty>& properties = TOptions::Properties();
    // Fifty properties are listed in the order settings are restored, and the spot checks below
    // pin positions that matter for that order, such as the two "Save" keys at 23 and 24 and the
    // one at 35.
    ASSERT_EQ(properties.size(), 50);
    EXPECT_EQ(properties.first().Name(), QStringLiteral("PageControl_ActivePage"));
    EXPECT_EQ(properties[3].Name(), QStringLiteral("InBitBox_ItemIndex"));
    EXPECT_EQ(properties[23].Name(), QStringLiteral("EncoderBox_ItemIndexSave"));
    EXPECT_EQ(properties[24].Name(), QStringLiteral("FormatBox_ItemIndexSave"));
    EXPECT_EQ(properties[26].Name(), QStringLiteral("InFreqBox_ItemIndex"));
    EXPECT_EQ(properties[35].Name(), QStringLiteral("LengthBox_ItemIndexSave"));
    EXPECT_EQ(properties[43].Name(), QStringLiteral("Check_DeleteRecordsOnNoSpace_Checked"));
    EXPECT_EQ(properties.last().Name(), QStringLiteral("Edit_WebKeyFile_Text"));
    // A property's Field need not equal its Name, because an alias like LengthBox_ItemIndexSave
    // points at another field. Every property must still land on a real field, or generic access
    // could not reach it.
    for (const TOptionProperty& property : properties)
        EXPECT_TRUE(TOptions::FieldNames().contains(property.Field))
            << property.Field.toStdString();
}

TEST(Options, StartWithTheirDefaults) {
    struct TCase {
        const char* Name;
        QVariant Default;
    };
    // Each case pairs a property name with the value a fresh object must hold. The QVariant types
    // matter, because EXPECT_EQ compares variants: -42.0 is a double while 30 is an int.
    const TCase cases[] = {
        {"PageControl_ActivePage", QStringLiteral("SheetRecord")},
        {"DaysCount_Value", 30},
        {"InBitBox_ItemIndex", 1},
        {"InMonoBox_ItemIndex", 0},
        {"DevList_ItemIndex", -1},
        {"LengthBox_ItemIndex", 6},
        {"LengthBox_ItemIndexSave", 6},
        {"MP3Check_Checked", true},
        {"Indicate_Checked", true},
        {"Led_PositionMin", -42.0},
        {"LogCount_Value", 30},
        {"AutoRecord_Checked", false},
        {"NoSignalDB_Value", -20},
        {"NoSignalSec_Value", 1},
        {"ProgIcon_ItemIndex", 0},
        {"NoSiglnalLPTDelay_Value", 100},
        {"InFreqBox_ItemIndex", 3},
        {"BufferLength_Position", 3},
        {"Led_PositionLow", -12.0},
        {"Led_PositionMid", -3.0},
        {"Panel_Indicator_Width", 650},
        {"Panel_Indicator_Height", 41},
        {"Group_RecordMode_ItemIndex", 0},
        {"Check_RoundTime_Checked", true},
        {"Check_AskOnExit_Checked", true},
        {"Combo_PlayDevice_ItemIndex", 0},
        {"Check_PlayNext_Checked", true},
        {"Edit_SaveFolder_Reserv_Value", 10},
        {"Edit_RecordFolder_Reserv_Value", 10},
        {"Check_DeleteRecordsOnNoSpace_Checked", false},
        {"TreeIndex", 0},
        {"LogBlocks_UseDate", false},
        {"LogBlocks_FewDays", true},
        {"LogBlocks_Day0", true},
        {"LogBlocks_Day7", true},
    };
    // Defaults are checked two ways: through a constructed object's generic Value and through the
    // static DefaultOf. The two lookups must agree for every case.
    const TOptions options;
    for (const TCase& c : cases) {
        const QString name = QLatin1String(c.Name);
        EXPECT_EQ(options.Value(name), c.Default) << c.Name;
        EXPECT_EQ(TOptions::DefaultOf(name), c.Default) << c.Name;
    }
    EXPECT_EQ(options.InFreqBox_ItemIndex(), 3);
    // DirEdit_Text starts empty. The threading test below relies on this, since its reader accepts
    // an empty string as untorn.
    EXPECT_EQ(options.DirEdit_Text(), QString());
}

TEST(Options, StoredValuesAreFields) {
    // Eleven stored values exist, and each is reached only by its own field name, never through an
    // alias.
    EXPECT_EQ(TOptions::StoredValueNames().size(), 11);
    for (const QString& name : TOptions::StoredValueNames())
        EXPECT_EQ(TOptions::FieldOf(name), name) << name.toStdString();
}

TEST(Options, SetterSignalsOnlyRealChanges) {
    TOptions options;
    QSignalSpy changes(&options, &TOptions::Changed);
    // The second call sets the same value 4 again and must not emit Changed. The one signal
    // received carries the field name as its first argument.
    options.SetInFreqBox_ItemIndex(4);
    options.SetInFreqBox_ItemIndex(4);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toString(), QStringLiteral("InFreqBox_ItemIndex"));
}

TEST(Options, GenericAccessConvertsAndIgnoresCase) {
    TOptions options;
    // The lowercase name still finds InFreqBox_ItemIndex, and the text "5" is converted to an int
    // field. The next two calls convert "False" to a bool and "-24.5" to a double.
    EXPECT_TRUE(options.SetValue(QStringLiteral("infreqbox_itemindex"), QStringLiteral("5")));
    EXPECT_EQ(options.InFreqBox_ItemIndex(), 5);
    EXPECT_TRUE(options.SetValue(QStringLiteral("MP3Check_Checked"), QStringLiteral("False")));
    EXPECT_FALSE(options.MP3Check_Checked());
    EXPECT_TRUE(options.SetValue(QStringLiteral("Led_PositionMin"), QStringLiteral("-24.5")));
    EXPECT_DOUBLE_EQ(options.Led_PositionMin(), -24.5);
    // Text that cannot be converted is refused. SetValue returns false and DaysCount_Value keeps
    // its default of 30.
    EXPECT_FALSE(options.SetValue(QStringLiteral("DaysCount_Value"), QStringLiteral("many")));
    EXPECT_EQ(options.DaysCount_Value(), 30);
    // An unknown name is refused, and reading it gives an invalid QVariant rather than a default.
    EXPECT_FALSE(options.SetValue(QStringLiteral("NoSuchControl_Value"), 1));
    EXPECT_FALSE(options.Value(QStringLiteral("NoSuchControl_Value")).isValid());
}

TEST(Options, SecondLengthBoxKeyIsTheSameField) {
    TOptions options;
    QSignalSpy changes(&options, &TOptions::Changed);
    // Writing through the alias changes the real field. Changed reports the field name,
    // LengthBox_ItemIndex, and not the key that was used.
    options.SetValue(QStringLiteral("LengthBox_ItemIndexSave"), 2);
    EXPECT_EQ(options.LengthBox_ItemIndex(), 2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toString(), QStringLiteral("LengthBox_ItemIndex"));
    EXPECT_EQ(TOptions::FieldOf(QStringLiteral("LengthBox_ItemIndexSave")),
              QStringLiteral("LengthBox_ItemIndex"));
}

TEST(Options, ResetToDefaultsRestoresEveryField) {
    TOptions options;
    options.SetDirEdit_Text(QStringLiteral("/srv/air/"));
    options.SetCheck_PlayNext_Checked(false);
    options.SetLogBlocks_Day4(false);
    // One field of each kind was changed: a string, a bool and one of the day flags.
    // ResetToDefaults has to bring back every field, not just those listed in the property table.
    options.ResetToDefaults();
    EXPECT_EQ(options.DirEdit_Text(), QString());
    EXPECT_TRUE(options.Check_PlayNext_Checked());
    EXPECT_TRUE(options.LogBlocks_Day4());
}

TEST(Options, ReadsAndWritesFromManyThreads) {
    TOptions options;
    std::atomic<bool> torn{false};
    // The writer alternates between two strings of different lengths 20000 times. Without locking,
    // a concurrent read could see a mix of the two.
    QThread* writer = QThread::create([&] {
        for (int i = 0; i < 20000; ++i)
            options.SetDirEdit_Text(i % 2 ? QStringLiteral("/a/") : QStringLiteral("/bbbbbbbb/"));
    });
    QThread* reader = QThread::create([&] {
        for (int i = 0; i < 20000; ++i) {
            const QString text = options.DirEdit_Text();
            // Any text other than the two written values, or the empty default seen before the
            // first write, counts as a torn read.
            if (!text.isEmpty() && text != u"/a/" && text != u"/bbbbbbbb/")
                torn = true;
        }
    });
    writer->start();
    reader->start();
    writer->wait();
    reader->wait();
    delete writer;
    delete reader;
    EXPECT_FALSE(torn);
}
