#pragma once

#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;
class QPushButton;

namespace av {

// The calendar that picks the journal's day: weeks start on Monday, Saturday and Sunday in
// red, buttons "OK" and the message "Cancel".
class TJournalDateDialog : public QDialog {
    Q_OBJECT

public:
    TJournalDateDialog(const QString& title, QDate shown, QWidget* parent = nullptr);

    QDate SelectedDate() const;
    QCalendarWidget* Calendar() const { return FCalendar; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

    // Runs the dialog with its top-left corner at the bottom-left corner of the anchor, titled
    // with the anchor's hint; the picked day, or nullopt when cancelled.
    static std::optional<QDate> Pick(QWidget* anchor, QDate shown);

private:
    QCalendarWidget* FCalendar;
    QPushButton* FOk;
    QPushButton* FCancel;
};

} // namespace av
