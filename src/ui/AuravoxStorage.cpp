// The journal page, the encoder boxes and the encoder's live output in the window.
#include "ui/Auravox.h"

#include "encoders/EncoderSelection.h"
#include "ui/journal/JournalPageController.h"
#include "ui/widgets/SPComboBox.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace av {

void TAuravox::CreateJournalPart() {
    FJournalPage = new TJournalPageController(FControls.Journal, Journal(), Settings(), EventLog(),
                                              Prompter(), this);
    FJournalPage->SetErrorReporter([this](const QString& message) { ReportError(message); });
    // Restoring or choosing an encoder refills its presets.
    TSPComboBox* encoders = FControls.Settings.Record.EncoderBox;
    connect(encoders, &TSPComboBox::Change, this, &TAuravox::EncoderBoxChange);
    connect(encoders, &QComboBox::currentIndexChanged, this, &TAuravox::EncoderBoxChange);
}

void TAuravox::FillEncoderBoxes() {
    QComboBox* box = FControls.Settings.Record.EncoderBox;
    const TEncoderBoxFill fill = EncoderBoxFill(FCore->EncoderList());
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(fill.Items);
    box->setCurrentIndex(fill.ItemIndex);
    Options().SetEncoderBox_ItemIndexSave(fill.ItemIndex);
    EncoderBoxChange();
}

void TAuravox::EncoderBoxChange() {
    QComboBox* box = FControls.Settings.Record.FormatBox;
    const TFormatBoxFill fill =
        FormatBoxFill(FCore->EncoderList(), Options().EncoderBox_ItemIndexSave());
    box->clear();
    box->addItems(fill.Items);
    if (fill.DropDownCount)
        box->setMaxVisibleItems(*fill.DropDownCount);
    // Another encoder's presets start at its first: keeping the old position would silently
    // change the bitrate. A stored format is restored after the encoder, so it still wins.
    box->setCurrentIndex(fill.ItemIndex);
}

void TAuravox::ShowEncoderOutput(const QString& line) {
    // Linux has no console window to show: the encoder's live output goes to a small window.
    if (!FEncoderOutput) {
        FEncoderOutput = new QPlainTextEdit(this);
        FEncoderOutput->setObjectName(QStringLiteral("EncoderOutput"));
        FEncoderOutput->setWindowFlag(Qt::Tool);
        FEncoderOutput->setWindowTitle(QStringLiteral("Auravox"));
        FEncoderOutput->setReadOnly(true);
        FEncoderOutput->setMaximumBlockCount(2000);
        FEncoderOutput->resize(560, 240);
    }
    FEncoderOutput->appendPlainText(line);
    FEncoderOutput->show();
}

} // namespace av
