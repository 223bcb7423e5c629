// The information tab's figures: free space and recording time of both drives.
#include "ui/Auravox.h"

#include "encoders/EncoderSelection.h"
#include "language/Lang.h"
#include "storage/SpaceFigures.h"
#include "time/Clock.h"
#include "ui/widgets/SPComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace av {

namespace {

// Whole kilobytes come from integer division: 176400 bytes per second gives 176400 / 1024 = 172,
// shown as " (172 " followed by the translated unit and ")".
QString RateText(qint64 bytesPerSec) {
    return QStringLiteral(" (") + QString::number(bytesPerSec / 1024) + u' ' +
           LangText(QStringLiteral("KbSec")) + u')';
}

} // namespace

// Fills the record page's temporary-folder figures: the folder, the total and free space expressed
// through SpaceText at the raw PCM rate, and a format line.
void TAuravox::UpdateRecordInfo() {
    const TRecordPageControls& page = FControls.Record;
    const TRecordPanelControls& record = FControls.Settings.Record;
    // The rate comes from the stored option indexes, while the format text below is taken from the
    // boxes' visible captions.
    const qint64 rate =
        PcmBytesPerSec(Options().InFreqBox_ItemIndex(), Options().InBitBox_ItemIndex(),
                       Options().InMonoBox_ItemIndex());
    page.Label_RecFolder_Value->setText(Settings().RecordTempFolder());
    page.Label_RecSpace_Value->setText(SpaceText(StorageSpace().RecordTotalSpace(), rate));
    page.Label_RecFreeSpace_Value->setText(SpaceText(StorageSpace().RecordFreeSpace(), rate));
    page.Label_RecFormat_Value->setText(QStringLiteral("PCM  ") + record.InFreqBox->currentText() +
                                        u' ' + record.InBitBox->currentText() + u' ' +
                                        record.InMonoBox->currentText() + RateText(rate));
}

// Fills the save-folder figures. The folder is the one RecordFolder gives for the current time.
// With compression enabled, the space is reckoned at the chosen encoder and preset's rate.
// Otherwise the record figures are copied, because the files are then kept in the same PCM format.
void TAuravox::UpdateSaveInfo() {
    const TRecordPageControls& page = FControls.Record;
    const TRecordPanelControls& record = FControls.Settings.Record;
    page.Label_SaveFolder_Value->setText(Settings().RecordFolder(Clock().Now()));
    if (Options().MP3Check_Checked()) {
        // The encoder and preset are looked up by the saved item indexes in the core's encoder
        // list.
        const qint64 rate = EncodedBytesPerSec(SelectedFormat(FCore->EncoderList(),
                                                              Options().EncoderBox_ItemIndexSave(),
                                                              Options().FormatBox_ItemIndexSave()));
        page.Label_SaveSpace_Value->setText(SpaceText(StorageSpace().SaveTotalSpace(), rate));
        page.Label_SaveFreeSpace_Value->setText(SpaceText(StorageSpace().SaveFreeSpace(), rate));
        page.Label_SaveFormat_Value->setText(QStringLiteral("MP3  ") +
                                             record.EncoderBox->currentText() + u' ' +
                                             record.FormatBox->currentText() + RateText(rate));
        // Returning here keeps the PCM copies below from overwriting the encoded figures.
        return;
    }
    // These copies read the labels UpdateRecordInfo just wrote, so that call has to come first.
    page.Label_SaveSpace_Value->setText(page.Label_RecSpace_Value->text());
    page.Label_SaveFreeSpace_Value->setText(page.Label_RecFreeSpace_Value->text());
    page.Label_SaveFormat_Value->setText(page.Label_RecFormat_Value->text());
}

} // namespace av
