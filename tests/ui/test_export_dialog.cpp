// The journal page's export: a recorded stretch, chosen by its row, written into one file.
#include "RecordingWindowFixture.h"
#include "audio/wave/WaveFileStream.h"
#include "language/Lang.h"
#include "options/Options.h"
#include "time/TimeFunctions.h"
#include "ui/journal/ExportDialog.h"
#include "ui/journal/JournalPageController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <cmath>

using namespace av;

namespace {

// A fixture built on the recording window test, whose Window, Record, WaitFor and Program folder
// these tests use.
class ExportDialogTest : public TRecordingWindowTest {
protected:
    // A record of three seconds stored as WAV, selected on the journal page.
    void StoreARecord() {
        // MP3 is turned off so the stopped record is kept as WAV, the format the dialog is
        // expected to list first.
        Window->Options().SetMP3Check_Checked(false);
        Window->Recorder().StartRecording(false);
        ASSERT_TRUE(Window->IsRecording());
        Record(3000);
        Window->Recorder().StopRecording(false);
        auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
        // Stopping finishes the file in the background, so the test waits until no finishing work
        // is left and the one row has appeared.
        ASSERT_TRUE(WaitFor([&] {
            return Window->FinishingCount().load() == 0 && files->topLevelItemCount() == 1;
        }));
        files->topLevelItem(0)->setSelected(true);
    }
};

// The dialog takes its range from the selected record, within one second either way.
TEST_F(ExportDialogTest, TheSelectedRecordsSpanIsExportedToTheSample) {
    StoreARecord();
    TExportDialog* dialog = Window->MakeExportDialog();
    const TJournalRecPtr record = Window->JournalPage()->SelectedRecords().value(0);
    ASSERT_TRUE(record);
    EXPECT_NEAR(DaysToSeconds(dialog->From()), DaysToSeconds(record->Start), 1.0);
    EXPECT_NEAR(DaysToSeconds(dialog->To()), DaysToSeconds(record->Stop), 1.0);
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("Combo_ExportFormat"))->itemText(0),
              QStringLiteral("WAV"));

    // One second from the middle of the record.
    const TDateTime from = record->Start + SecondsToDays(1);
    // The range starts one second after the start and lasts one second, inside the three-second
    // record.
    dialog->SetRange(from, from + SecondsToDays(1));
    const QString target = Program.Path() + QStringLiteral("export.wav");
    dialog->findChild<QLineEdit*>(QStringLiteral("Edit_ExportFile"))->setText(target);
    QSignalSpy finished(dialog, &TExportDialog::Finished);
    dialog->findChild<QPushButton*>(QStringLiteral("Button_ExportStart"))->click();
    // The export runs in the background: it is already running right after the click, and it ends
    // with Finished.
    EXPECT_TRUE(dialog->Running());
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; })) << "the export never ended";
    EXPECT_FALSE(dialog->Running());
    EXPECT_EQ(dialog->ExportedFile(), target) << dialog->ResultText().toStdString();
    EXPECT_TRUE(dialog->ResultText().startsWith(LangFormat(QStringLiteral("ExportDone"), {target})))
        << dialog->ResultText().toStdString();
    EXPECT_TRUE(
        dialog->findChild<QPushButton*>(QStringLiteral("Button_ExportShowFolder"))->isEnabled());
    TWaveFileStream wav(target, TWaveFileMode::OpenRead);
    wav.BeginRead();
    const TWaveFormatRecord format = wav.Format();
    // The exported data size equals one second at the format's byte rate.
    EXPECT_EQ(wav.GetDataSize(), static_cast<qint64>(format.AvgBytesPerSec))
        << "one second exactly";
    dialog->close();
}

// The range starts half a day (0.5 in day units) before the record and lasts one minute, so it
// holds no sound.
TEST_F(ExportDialogTest, ARangeWithoutSoundSaysSoAndMakesNoFile) {
    StoreARecord();
    TExportDialog* dialog = Window->MakeExportDialog();
    const TDateTime before = Window->JournalPage()->SelectedRecords().value(0)->Start - 0.5;
    dialog->SetRange(before, before + SecondsToDays(60));
    const QString target = Program.Path() + QStringLiteral("none.wav");
    dialog->findChild<QLineEdit*>(QStringLiteral("Edit_ExportFile"))->setText(target);
    QSignalSpy finished(dialog, &TExportDialog::Finished);
    // Starts the export directly instead of clicking the button.
    dialog->StartExport();
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    // No file is named, a result text explains why, and nothing is left at the target.
    EXPECT_TRUE(dialog->ExportedFile().isEmpty());
    EXPECT_FALSE(dialog->ResultText().isEmpty());
    EXPECT_FALSE(QFile::exists(target));
    dialog->close();
}

} // namespace
