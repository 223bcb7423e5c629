// The information tab's figures: free space and recording time of both drives.
#include "ui/Auravox.h"

#include "encoders/EncoderSelection.h"
#include "language/Lang.h"
#include "storage/SpaceFigures.h"
#include "time/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace av {

namespace {

QString ComboText(const QWidget* window, const char* name) {
    const auto* box = window->findChild<QComboBox*>(QString::fromLatin1(name));
    return box ? box->currentText() : QString();
}

void SetLabel(const QWidget* window, const char* name, const QString& text) {
    if (auto* label = window->findChild<QLabel*>(QString::fromLatin1(name)))
        label->setText(text);
}

QString LabelText(const QWidget* window, const char* name) {
    const auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

QString RateText(qint64 bytesPerSec) {
    return QStringLiteral(" (") + QString::number(bytesPerSec / 1024) + u' ' +
           LangText(QStringLiteral("KbSec")) + u')';
}

} // namespace

void TAuravox::UpdateRecordInfo() {
    const qint64 rate =
        PcmBytesPerSec(Options().InFreqBox_ItemIndex(), Options().InBitBox_ItemIndex(),
                       Options().InMonoBox_ItemIndex());
    SetLabel(this, "Label_RecFolder_Value", Settings().RecordTempFolder());
    SetLabel(this, "Label_RecSpace_Value", SpaceText(StorageSpace().RecordTotalSpace(), rate));
    SetLabel(this, "Label_RecFreeSpace_Value", SpaceText(StorageSpace().RecordFreeSpace(), rate));
    SetLabel(this, "Label_RecFormat_Value",
             QStringLiteral("PCM  ") + ComboText(this, "InFreqBox") + u' ' +
                 ComboText(this, "InBitBox") + u' ' + ComboText(this, "InMonoBox") +
                 RateText(rate));
}

void TAuravox::UpdateSaveInfo() {
    SetLabel(this, "Label_SaveFolder_Value", Settings().RecordFolder(Clock().Now()));
    if (Options().MP3Check_Checked()) {
        const qint64 rate = EncodedBytesPerSec(SelectedFormat(FCore->EncoderList(),
                                                              Options().EncoderBox_ItemIndexSave(),
                                                              Options().FormatBox_ItemIndexSave()));
        SetLabel(this, "Label_SaveSpace_Value", SpaceText(StorageSpace().SaveTotalSpace(), rate));
        SetLabel(this, "Label_SaveFreeSpace_Value",
                 SpaceText(StorageSpace().SaveFreeSpace(), rate));
        SetLabel(this, "Label_SaveFormat_Value",
                 QStringLiteral("MP3  ") + ComboText(this, "EncoderBox") + u' ' +
                     ComboText(this, "FormatBox") + RateText(rate));
        return;
    }
    SetLabel(this, "Label_SaveSpace_Value", LabelText(this, "Label_RecSpace_Value"));
    SetLabel(this, "Label_SaveFreeSpace_Value", LabelText(this, "Label_RecFreeSpace_Value"));
    SetLabel(this, "Label_SaveFormat_Value", LabelText(this, "Label_RecFormat_Value"));
}

} // namespace av
