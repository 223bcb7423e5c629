#pragma once

#include "encoders/EncoderList.h"
#include "time/DateTime.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace av {

class TOptions;
class TSettings;
class TSPHMSTimePicker;

// "Выгрузка": a stretch of the archive, from one moment to another across records and days,
// into one file (WAV or a preset of the encoder list). The export runs on a worker thread while
// a progress bar shows how far it came; it can be cancelled, and the file's folder opened.
class TExportDialog : public QDialog {
    Q_OBJECT

public:
    TExportDialog(const TSettings& settings, const TOptions& options, TEncoderList encoders,
                  QWidget* parent = nullptr);
    ~TExportDialog() override;

    // The range shown when the dialog opens.
    void SetRange(TDateTime from, TDateTime to);
    TDateTime From() const;
    TDateTime To() const;
    // The chosen preset, empty for WAV.
    QString Preset() const;

    // Starts the export of the fields; the result shows in the dialog.
    void StartExport();
    bool Running() const { return FRunning; }
    // The last export's outcome as shown: the file made, or the reason it was not.
    QString ResultText() const;
    QString ExportedFile() const { return FExportedFile; }

Q_SIGNALS:
    // An export ended (made, failed or cancelled).
    void Finished();

protected:
    void reject() override;

private:
    void Browse();
    void ExportDone(const QString& file, const QString& text, bool made);
    void SetRunning(bool running);

    const TSettings& FSettings;
    const TOptions& FOptions;
    const TEncoderList FEncoders; // a copy: a reload of the list does not reach a running export
    QDateEdit* FFromDate;
    TSPHMSTimePicker* FFromTime;
    QDateEdit* FToDate;
    TSPHMSTimePicker* FToTime;
    QComboBox* FFormat;
    QLineEdit* FFile;
    QPushButton* FBrowse;
    QProgressBar* FProgress;
    QLabel* FResult;
    QPushButton* FStart;
    QPushButton* FShowFolder;
    QPushButton* FClose;
    std::shared_ptr<std::atomic<bool>> FCancel;
    bool FRunning = false;
    QString FExportedFile;
};

} // namespace av
