/*
 * These tests check that the options and window layout survive a trip through the settings files
 * and a fresh window. TMainWindowTest supplies the live window (FWindow), WriteSettings to put raw
 * bytes into the settings file, and Restart to build a new window over the same folders. Most
 * tests follow the same pattern: write or change values, save or restart, then read them back from
 * the new window or from the INI file with TIniFile32. The cases cover the full round trip,
 * duplicate keys, a damaged file, the separate column-widths file, the save button, and matching
 * the capture device by name.
 */
#include "MainWindowFixture.h"

#include "audio/capture/SyntheticCaptureBackend.h"
#include "options/Options.h"
#include "settings/IniFile32.h"

#include <QComboBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeWidget>

using namespace av;

namespace {

class PersistedOptionsTest : public TMainWindowTest {};

} // namespace

TEST_F(PersistedOptionsTest, EveryOptionSurvivesSaveAndLoad) {
    // Both folders sit inside the test's data directory, so the stored paths can be checked
    // against the restarted window's Settings.
    const QString storage = Data.Path() + QStringLiteral("Archive/");
    const QString recording = Data.Path() + QStringLiteral("Rec/");
    const QList<std::pair<const char*, QVariant>> values = {
        {"PageControl_ActivePage", QStringLiteral("SheetSettings")},
        {"DaysCount_Value", 45},
        {"DirEdit_Text", storage},
        {"InBitBox_ItemIndex", 0},
        {"InMonoBox_ItemIndex", 1},
        {"LengthBox_ItemIndex", 3},
        {"MP3Check_Checked", false},
        {"Indicate_Checked", false},
        {"Led_PositionMin", -48.5},
        {"LogCount_Value", 77},
        {"AutoRecord_Checked", true},
        {"NoSignal_Checked", true},
        {"NoSignalDB_Value", -33},
        {"NoSignalSec_Value", 17},
        {"NoSignalSound_Checked", true},
        {"ProgIcon_ItemIndex", 1},
        {"TmpDirEdit_Text", recording},
        {"MAutoCheckUpdates_Checked", true},
        {"NoSignalLPT_Checked", true},
        {"NoSignalLPTStart_ItemIndex", 3},
        {"NoSignalLPTStop_ItemIndex", 5},
        {"NoSiglnalLPTDelay_Value", 250},
        {"Check_ShowEncoder_Checked", true},
        {"InFreqBox_ItemIndex", 6},
        {"BufferLength_Position", 5},
        {"Led_PositionLow", -15.0},
        {"Led_PositionMid", -4.0},
        {"Check_IndicatorVert_Checked", true},
        {"Group_RecordMode_ItemIndex", 1},
        {"Check_RoundTime_Checked", false},
        {"Check_AskOnExit_Checked", false},
        {"Check_AllowCreateBlocks_Checked", true},
        {"Check_PlayNext_Checked", false},
        {"Check_AutoDeleteConfirm_Checked", true},
        {"Edit_SaveFolder_Reserv_Value", 500},
        {"Edit_RecordFolder_Reserv_Value", 700},
        {"Check_DeleteRecordsOnNoSpace_Checked", true},
        {"TreeIndex", 4},
        {"LogBlocks_UseDate", true},
        {"LogBlocks_Day0", false},
        {"LogBlocks_Day3", false},
        {"LogBlocks_Day6", false},
    };
    QMap<QString, QVariant> expected;
    for (const auto& [name, value] : values) {
        // Each chosen value must differ from the current default; otherwise the round trip would
        // pass even if nothing was saved.
        ASSERT_NE(Options().Value(QString::fromLatin1(name)), value) << name << " is its default";
        ASSERT_TRUE(Options().SetValue(QString::fromLatin1(name), value)) << name;
    }
    // The expected map is filled from all fields after the changes, so fields not listed are also
    // compared after the restart.
    for (const QString& field : TOptions::FieldNames())
        expected[field] = Options().Value(field);
    // A bound control may clamp or refuse a value. This loop proves every listed value was really
    // kept before anything is saved.
    for (const auto& [name, value] : values)
        ASSERT_EQ(expected[QString::fromLatin1(name)], value)
            << name << " was refused by its control";

    // The window is saved and then destroyed before Restart, so the new window can learn the
    // values only from the files on disk.
    FWindow->SaveSettings();
    FWindow.reset();
    const auto restarted = Restart();
    for (const QString& field : TOptions::FieldNames())
        EXPECT_EQ(restarted->Options().Value(field), expected[field]) << field.toStdString();
    // The two folder options feed the Settings object: DirEdit_Text becomes StorageFolder and
    // TmpDirEdit_Text becomes RecordTempFolder.
    EXPECT_EQ(restarted->Settings().StorageFolder(), storage);
    EXPECT_EQ(restarted->Settings().RecordTempFolder(), recording);
    // TreeIndex 4 must select the settings-tree item with this caption.
    EXPECT_EQ(restarted->findChild<QTreeWidget*>(QStringLiteral("Tree"))->currentItem()->text(0),
              QStringLiteral("Детектор сигнала"));
}

TEST_F(PersistedOptionsTest, LaterKeysWinAndWindowSizeIsRestored) {
    // Both keys name the same field, and the Save alias comes later in the file, so 5 wins over 2.
    // The combo then shows the entry at index 5.
    WriteSettings("[Auravox]\r\nLengthBox_ItemIndex=2\r\nLengthBox_ItemIndexSave=5\r\n"
                  "FormWidth=700\r\nFormHeight=600\r\n");
    const auto window = Restart();
    EXPECT_EQ(window->Options().LengthBox_ItemIndex(), 5);
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("LengthBox"))->currentText(),
              QStringLiteral("30 мин"));
    // FormWidth and FormHeight are applied to the restarted window's size.
    EXPECT_EQ(window->size(), QSize(700, 600));
}

TEST_F(PersistedOptionsTest, DamagedSettingsFileLoadsWithDefaults) {
    // Each line breaks one field in its own way: text in a number, a non-boolean, a fraction, an
    // overflowing double, an index beyond the list, and a tree index of 1000. DaysCount_Value=7 is
    // the only clean line and must still be read.
    QByteArray garbage = "[Auravox]\r\nInFreqBox_ItemIndex=abc\r\nMP3Check_Checked=maybe\r\n"
                         "LogCount_Value=12.6\r\nLed_PositionMin=-1e999\r\nDaysCount_Value=7\r\n"
                         "InBitBox_ItemIndex=99\r\nFormWidth=-5\r\nTreeIndex=1000\r\n";
    // A 3 MiB line and 20000 random bytes follow. Reading must get past them without failing the
    // load.
    garbage += QByteArray(3 * 1024 * 1024, 'x') + "\n";
    for (int i = 0; i < 20000; ++i)
        garbage += char(QRandomGenerator::global()->bounded(256));
    // The section header appears a second time. InMonoBox_ItemIndex stays 0 because only the first
    // section is read.
    garbage += "\r\n[Auravox]\r\nInMonoBox_ItemIndex=1\r\n";
    WriteSettings(garbage);
    const auto window = Restart();
    TOptions& options = window->Options();
    EXPECT_EQ(options.InFreqBox_ItemIndex(), 3);
    EXPECT_TRUE(options.MP3Check_Checked());
    // With 12.6 in the file, rounding gives 13 rather than truncating to 12.
    EXPECT_EQ(options.LogCount_Value(), 13) << "a fraction in a number field is rounded";
    EXPECT_EQ(options.Led_PositionMin(), -42.0);
    EXPECT_EQ(options.DaysCount_Value(), 7);
    EXPECT_EQ(options.InBitBox_ItemIndex(), 1) << "an index beyond the list leaves the default";
    EXPECT_EQ(options.InMonoBox_ItemIndex(), 0) << "a repeated section is not read";
    EXPECT_EQ(options.TreeIndex(), 0);
}

TEST_F(PersistedOptionsTest, ColumnWidthsFile) {
    // The columns file is written directly before the restart. Count sets the number of columns,
    // and WidthN sets the width of column N.
    TIniFile32 columns(FWindow->Settings().ColumnsFile, true);
    columns.WriteInteger(QStringLiteral("LogBlockView"), QStringLiteral("Count"), 3);
    columns.WriteInteger(QStringLiteral("LogView"), QStringLiteral("Width2"), 300);
    // Both key forms exist for column 2. The bracketed Width[2] value, 321, is the one applied.
    columns.WriteInteger(QStringLiteral("LogView"), QStringLiteral("Width[2]"), 321);
    columns.WriteInteger(QStringLiteral("LogView"), QStringLiteral("Width1"), 90);
    columns.WriteInteger(QStringLiteral("HistoryView"), QStringLiteral("Width1"), 77);
    const auto window = Restart();
    EXPECT_EQ(window->findChild<QTreeWidget*>(QStringLiteral("LogBlockView"))->columnCount(), 3);
    auto* log = window->findChild<QTreeWidget*>(QStringLiteral("LogView"));
    EXPECT_EQ(log->columnCount(), 3);
    EXPECT_EQ(log->columnWidth(2), 321) << "the older key form wins";
    EXPECT_EQ(log->columnWidth(1), 90);
    // The HistoryView section sizes the tree named HistLogView.
    EXPECT_EQ(window->findChild<QTreeWidget*>(QStringLiteral("HistLogView"))->columnWidth(1), 77);

    // After a change and a save, widths are written in the WidthN form, the bracketed key is gone,
    // and Count is written for each view.
    log->setColumnWidth(1, 111);
    window->SaveSettings();
    const TIniFile32 saved(window->Settings().ColumnsFile, false);
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("LogView"), QStringLiteral("Count"), -1), 3);
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("LogView"), QStringLiteral("Width1"), -1), 111);
    EXPECT_FALSE(saved.ValueExists(QStringLiteral("LogView"), QStringLiteral("Width[2]")));
    EXPECT_EQ(saved.ReadInteger(QStringLiteral("LogBlockView"), QStringLiteral("Count"), -1), 3);
}

TEST_F(PersistedOptionsTest, SaveButtonWritesAtOnce) {
    // The option is changed in memory only, so finding 12 in the file proves the click saved at
    // once. The file also holds unchanged defaults, such as InFreqBox_ItemIndex 3, and booleans
    // written as "True".
    Options().SetDaysCount_Value(12);
    QTest::mouseClick(Find<QPushButton>(QStringLiteral("SaveSett")), Qt::LeftButton);
    const TIniFile32 ini(FWindow->Settings().SettingsFile, false);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Auravox"), QStringLiteral("DaysCount_Value"), -1),
              12);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Auravox"), QStringLiteral("MP3Check_Checked"), {}),
              QStringLiteral("True"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Auravox"), QStringLiteral("InFreqBox_ItemIndex"), -1),
              3);
}

TEST_F(PersistedOptionsTest, CaptureDeviceFollowsItsStoredName) {
    // A window over the same folders whose sound service lists these devices, in this order.
    const auto windowWith = [this](const QStringList& names) {
        // Each synthetic device gets its name plus a lowercase copy as its second member. The
        // backend runs at manual pace, so no capture advances on its own.
        QList<TDSDevice> devices;
        for (const QString& name : names)
            devices.append(TDSDevice{name, name.toLower()});
        return Restart(std::make_unique<TSyntheticCaptureBackend>(
            TSyntheticCaptureBackend::TPace::Manual, devices));
    };
    const auto box = [](TAuravox& window) {
        return window.findChild<QComboBox*>(QStringLiteral("DevList"));
    };
    // A stored index beyond the list selects the first device.
    WriteSettings("[Auravox]\r\nDevList_ItemIndex=7\r\n");
    // Index 7 is beyond a list of two devices. The first device is selected, and the option itself
    // is rewritten to 0.
    auto window = windowWith({QStringLiteral("Default"), QStringLiteral("USB Mic")});
    EXPECT_EQ(box(*window)->currentIndex(), 0);
    EXPECT_EQ(window->Options().DevList_ItemIndex(), 0);

    // The device moved in the list: its name finds it again.
    WriteSettings("[Auravox]\r\nDevList_ItemIndex=1\r\nDevList_DeviceName=USB Mic\r\n");
    window = windowWith(
        {QStringLiteral("Default"), QStringLiteral("Line In"), QStringLiteral("USB Mic")});
    // The stored name outranks the stored index: index 1 is now "Line In", but "USB Mic" at index
    // 2 is chosen and the option follows it to 2.
    EXPECT_EQ(box(*window)->currentText(), QStringLiteral("USB Mic"));
    EXPECT_EQ(window->Options().DevList_ItemIndex(), 2);
    // A stored name that no device has is waited for: no other device is shown as chosen.
    WriteSettings("[Auravox]\r\nDevList_ItemIndex=1\r\nDevList_DeviceName=Gone\r\n");
    // LoadSettings reruns on the live window. With a name that matches no device, both the combo
    // and the recorder are left with no choice (-1).
    window->LoadSettings();
    EXPECT_EQ(box(*window)->currentIndex(), -1);
    EXPECT_EQ(window->Recorder().ChosenDeviceIndex(), -1);
    // The operator's own choice then counts.
    box(*window)->setCurrentIndex(1);
    window->SaveSettings();
    const TIniFile32 ini(window->Settings().SettingsFile, false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Auravox"), QStringLiteral("DevList_DeviceName"), {}),
              QStringLiteral("Line In"));
}
