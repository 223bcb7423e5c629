#pragma once

#include "time/DateTime.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QPushButton;

namespace av {

class TSPHMSTimePicker;

// "Поиск по времени": a date and a time of day for finding the record that covers them.
// Enter presses "Ok", Escape "Отмена".
class TTimeSelect : public QDialog {
    Q_OBJECT

public:
    explicit TTimeSelect(QWidget* parent = nullptr);

    void SetDateTime(TDateTime date, TDateTime time);
    // The chosen day (time of day 0) plus the chosen time.
    TDateTime DateTime() const;

    QDateEdit* DateEdit() const { return FDate; }
    TSPHMSTimePicker* TimeEdit() const { return FTime; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

private:
    QDateEdit* FDate;
    TSPHMSTimePicker* FTime;
    QPushButton* FOk;
    QPushButton* FCancel;
};

// Shows the dialog modally on date + time; true on "Ok", with the chosen moment in result.
using TDateTimeSelector = std::function<bool(TDateTime shown, TDateTime& result)>;
bool SelectDateTime(QWidget* parent, TDateTime shown, TDateTime& result);

} // namespace av
