#pragma once

#include <QDialog>

namespace av {

// Shows an unexpected error: its message and, on request, its details. It does not block:
// a recorder running unattended goes on while the window waits for the operator.
class TErrorReportForm : public QDialog {
    Q_OBJECT

public:
    TErrorReportForm(const QString& message, const QString& details, QWidget* parent = nullptr);

    // Appends the error to the crash log file and shows a form for it.
    static TErrorReportForm* Report(QWidget* parent, const QString& logFile, const QString& message,
                                    const QString& details = {});
};

} // namespace av
