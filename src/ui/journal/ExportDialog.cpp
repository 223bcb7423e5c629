/*
 * Collects a range from two date edits and time pickers, a format (WAV, whose item data is empty,
 * then one item per encoder format carrying the format name) and a target file. StartExport copies
 * these into a request and runs ExportArchiveRange on a new QThread. Progress and the result come
 * back to the dialog's thread as queued calls that check a QPointer first. FRunning gates starting
 * again and closing. A shared atomic flag carries a cancel request from the close button, Escape
 * or the destructor to the worker. ExportDone turns the fields back on and emits Finished.
 */
#include "ui/journal/ExportDialog.h"

#include "Errors.h"
#include "audio/export/ArchiveExport.h"
#include "language/Lang.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"
#include "ui/language/Language.h"
#include "ui/widgets/TimePicker.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace av {

namespace {

// Both widgets get equal stretch, so the date and the time share the row's width evenly.
QHBoxLayout* Row(QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}

} // namespace

TExportDialog::TExportDialog(const TSettings& settings, const TOptions& options,
                             TEncoderList encoders, QWidget* parent)
    : QDialog(parent), FSettings(settings), FOptions(options), FEncoders(std::move(encoders)),
      FFromDate(new QDateEdit(this)), FFromTime(new TSPHMSTimePicker(this)),
      FToDate(new QDateEdit(this)), FToTime(new TSPHMSTimePicker(this)),
      FFormat(new QComboBox(this)), FFile(new QLineEdit(this)),
      FBrowse(new QPushButton(QStringLiteral("..."), this)), FProgress(new QProgressBar(this)),
      FResult(new QLabel(this)), FStart(new QPushButton(QStringLiteral("Выгрузить"), this)),
      FShowFolder(new QPushButton(QStringLiteral("Открыть папку"), this)),
      FClose(new QPushButton(QStringLiteral("Закрыть"), this)) {
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Выгрузка отрезка"));
    FFromDate->setObjectName(QStringLiteral("Edit_ExportFromDate"));
    FFromTime->setObjectName(QStringLiteral("Edit_ExportFromTime"));
    FToDate->setObjectName(QStringLiteral("Edit_ExportToDate"));
    FToTime->setObjectName(QStringLiteral("Edit_ExportToTime"));
    for (QDateEdit* date : {FFromDate, FToDate})
        date->setCalendarPopup(true);
    FFormat->setObjectName(QStringLiteral("Combo_ExportFormat"));
    // Empty item data marks WAV, which is why Preset() returns an empty string for it.
    FFormat->addItem(QStringLiteral("WAV"), QString());
    for (const TEncoder& encoder : FEncoders) {
        for (const TEncoderFormat& format : encoder.Formats)
            FFormat->addItem(encoder.Description + QStringLiteral(": ") + format.Format,
                             format.Format);
    }
    FFile->setObjectName(QStringLiteral("Edit_ExportFile"));
    FBrowse->setObjectName(QStringLiteral("Button_ExportBrowse"));
    FProgress->setObjectName(QStringLiteral("ExportProgress"));
    // With a range of 0 to 1000, a fraction becomes a tenth-of-a-percent step: 0.4567 gives 456.
    FProgress->setRange(0, 1000);
    FProgress->setValue(0);
    FResult->setObjectName(QStringLiteral("Label_ExportResult"));
    FResult->setWordWrap(true);
    FResult->setTextFormat(Qt::PlainText);
    FStart->setObjectName(QStringLiteral("Button_ExportStart"));
    FStart->setDefault(true);
    FShowFolder->setObjectName(QStringLiteral("Button_ExportShowFolder"));
    // Stays disabled until an export has actually produced a file.
    FShowFolder->setEnabled(false);
    FClose->setObjectName(QStringLiteral("Button_ExportClose"));

    auto* fields = new QFormLayout;
    auto* fromLabel = new QLabel(QStringLiteral("С"), this);
    fromLabel->setObjectName(QStringLiteral("Label_ExportFrom"));
    auto* toLabel = new QLabel(QStringLiteral("По"), this);
    toLabel->setObjectName(QStringLiteral("Label_ExportTo"));
    auto* formatLabel = new QLabel(QStringLiteral("Формат"), this);
    formatLabel->setObjectName(QStringLiteral("Label_ExportFormat"));
    auto* fileLabel = new QLabel(QStringLiteral("Файл"), this);
    fileLabel->setObjectName(QStringLiteral("Label_ExportFile"));
    fields->addRow(fromLabel, Row(FFromDate, FFromTime));
    fields->addRow(toLabel, Row(FToDate, FToTime));
    fields->addRow(formatLabel, FFormat);
    auto* file = new QHBoxLayout;
    file->addWidget(FFile, 1);
    file->addWidget(FBrowse);
    fields->addRow(fileLabel, file);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FShowFolder);
    buttons->addStretch(1);
    buttons->addWidget(FStart);
    buttons->addWidget(FClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(FProgress);
    layout->addWidget(FResult);
    layout->addLayout(buttons);

    connect(FBrowse, &QPushButton::clicked, this, &TExportDialog::Browse);
    connect(FStart, &QPushButton::clicked, this, &TExportDialog::StartExport);
    connect(FClose, &QPushButton::clicked, this, &TExportDialog::reject);
    // Opens the folder holding the last file produced.
    connect(FShowFolder, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(FExportedFile).absolutePath()));
    });
    // An empty field is left alone. Otherwise the base name and folder are kept and only the
    // extension changes. "a.b.mp3" becomes "a.b.wav", and a bare "a.mp3" becomes "./a.wav" because
    // path() returns ".". When the preset lookup finds nothing, ".wav" is used.
    connect(FFormat, &QComboBox::currentIndexChanged, this, [this] {
        // The file's extension follows the format: a preset's own, or ".wav".
        const QString current = FFile->text();
        if (current.isEmpty())
            return;
        QString extension = QStringLiteral(".wav");
        if (const auto preset = FindEncoderPreset(FEncoders, Preset()))
            extension = preset->first->Extension;
        const QFileInfo info(current);
        FFile->setText(info.path() + u'/' + info.completeBaseName() + extension);
    });
    // The width is fixed at 460; the height comes from the layout's size hint.
    resize(460, sizeHint().height());
    new TLanguage(this, QStringLiteral("ExportDialog"));
    ApplyLanguageToWindow(this);
}

// The worker holds its own copy of the shared flag, so the flag outlives the dialog and the worker
// still sees the request.
TExportDialog::~TExportDialog() {
    // A running export stops and leaves no file; its thread ends by itself.
    if (FCancel)
        FCancel->store(true);
}

// The whole part of a TDateTime is the day and the fraction is the time of day. A value ending in
// .75 therefore sets the date edit to that day and the time picker to 18:00.
void TExportDialog::SetRange(TDateTime from, TDateTime to) {
    FFromDate->setDate(ToQDate(from));
    FFromTime->SetTime(from - std::floor(from));
    FToDate->setDate(ToQDate(to));
    FToTime->SetTime(to - std::floor(to));
    if (FFile->text().isEmpty()) {
        // A name of the range's start in the user's home.
        FFile->setText(QDir::homePath() + QStringLiteral("/Auravox-") +
                       FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), from) +
                       QStringLiteral(".wav"));
    }
}

// Joins the date edit's day and the time picker's fraction back into one value. To does the same
// for the end of the range.
TDateTime TExportDialog::From() const {
    return ToDateTime(FFromDate->date()) + FFromTime->Time();
}

TDateTime TExportDialog::To() const {
    return ToDateTime(FToDate->date()) + FToTime->Time();
}

QString TExportDialog::Preset() const {
    return FFormat->currentData().toString();
}

QString TExportDialog::ResultText() const {
    return FResult->text();
}

// A cancelled file dialog returns an empty name, and the field then keeps its text.
void TExportDialog::Browse() {
    const QString file = QFileDialog::getSaveFileName(this, windowTitle(), FFile->text());
    if (!file.isEmpty())
        FFile->setText(file);
}

// Every input, Start included, is disabled while an export runs. Close stays enabled and its
// caption switches between Cancel and the normal close text.
void TExportDialog::SetRunning(bool running) {
    FRunning = running;
    for (QWidget* field : std::initializer_list<QWidget*>{FFromDate, FFromTime, FToDate, FToTime,
                                                          FFormat, FFile, FBrowse, FStart})
        field->setEnabled(!running);
    // While it runs, the close button cancels.
    FClose->setText(running ? LangText(QStringLiteral("Cancel"))
                            : LangText(QStringLiteral("ExportClose")));
}

// Ignores a second start while one is running. The previous result, progress and folder button are
// cleared first. Each export gets a fresh flag, so a cancel sent to an earlier export cannot stop
// this one.
void TExportDialog::StartExport() {
    if (FRunning)
        return;
    TArchiveExportRequest request;
    request.From = From();
    request.To = To();
    request.TargetFile = FFile->text().trimmed();
    request.Preset = Preset();
    FExportedFile.clear();
    FShowFolder->setEnabled(false);
    FProgress->setValue(0);
    FResult->setText(QString());
    FCancel = std::make_shared<std::atomic<bool>>(false);
    SetRunning(true);

    // The thread holds only copies and the cancel flag; the dialog may go while it runs.
    QPointer<TExportDialog> self(this);
    const auto cancel = FCancel;
    const TSettings& settings = FSettings;
    const TOptions& options = FOptions;
    const TEncoderList encoders = FEncoders;
    // The worker receives the dialog through the QPointer, the request and encoder list by value,
    // and settings and options by reference.
    QThread* thread = QThread::create([self, cancel, request, &settings, &options, encoders] {
        QString text;
        QString file;
        bool made = false;
        try {
            const TRangeExportResult result = ExportArchiveRange(
                settings, options, encoders, request,
                [self](double fraction) {
                    // The callback runs on the worker thread, so it posts the progress update to
                    // the dialog's thread. The update is skipped once the dialog is gone.
                    QMetaObject::invokeMethod(
                        self.data(),
                        [self, fraction] {
                            if (self)
                                self->FProgress->setValue(static_cast<int>(fraction * 1000));
                        },
                        Qt::QueuedConnection);
                },
                cancel.get());
            // A cancelled export produces only a message, and made stays false.
            if (result.Cancelled) {
                text = LangText(QStringLiteral("ExportCancelled"));
            } else {
                made = true;
                file = result.File;
                // The result text is the done line with the file name, then one line per gap with
                // its start and end, then the problems, one per line.
                QStringList lines{LangFormat(QStringLiteral("ExportDone"), {result.File})};
                for (const TExportGap& gap : result.Gaps)
                    lines.append(
                        LangFormat(QStringLiteral("ExportGap"),
                                   {ExportMomentText(gap.From), ExportMomentText(gap.To)}));
                lines.append(result.Problems);
                text = lines.join(u'\n');
            }
        } catch (const EAuravoxError& e) {
            text = e.Message();
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        }
        // The outcome is posted back to the dialog's thread. If the dialog was destroyed, nothing
        // happens.
        QMetaObject::invokeMethod(
            self.data(),
            [self, file, text, made] {
                if (self)
                    self->ExportDone(file, text, made);
            },
            Qt::QueuedConnection);
    });
    // Nothing else owns the thread object, so it deletes itself once its function returns.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Runs on the dialog's thread for every outcome. The bar jumps to full only when a file was made,
// and the folder button follows made.
void TExportDialog::ExportDone(const QString& file, const QString& text, bool made) {
    SetRunning(false);
    FCancel.reset();
    FExportedFile = file;
    FShowFolder->setEnabled(made);
    if (made)
        FProgress->setValue(FProgress->maximum());
    FResult->setText(text);
    Q_EMIT Finished();
}

// Escape and the Close button both arrive here. While an export runs, they only raise the cancel
// flag.
void TExportDialog::reject() {
    if (FRunning) {
        // Cancel first; the dialog stays until the export has ended and cleaned up.
        if (FCancel)
            FCancel->store(true);
        return;
    }
    QDialog::reject();
}

} // namespace av
