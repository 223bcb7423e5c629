#pragma once

#include "schedule/LogBlock.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace av {

class TPrompter;
class TSPHMSTimePicker;

// The block properties dialog ("LogBlockForm"): name, active and auto-delete marks, start time
// (or the current time, following the clock), duration, and the day: every day, an exact date
// or a weekday. Enter is OK, Esc cancels. Duplicates are the caller's business: the caller
// opens the form again with the entered values when the block is refused.
class TLogBlockForm : public QDialog {
    Q_OBJECT

public:
    // Errors of the form (a zero duration) are shown through the prompter.
    explicit TLogBlockForm(TPrompter& prompter, QWidget* owner = nullptr);

    // Fills the fields from a block. A start time of TLogBlock::CurrentTime ticks "Текущее".
    void ShowBlock(const TLogBlock& block);
    // Writes the fields into a block: name, marks, start time, duration, date and day.
    void WriteTo(TLogBlock& block) const;
    // What OK does: a zero duration is refused with "ZeroDuration" and the form stays open;
    // otherwise the form closes with OK. True when it closed.
    bool Confirm();
    // Shows the block, runs the dialog and writes the values back into the block however it
    // was closed. True on OK.
    bool Edit(TLogBlock& block);

    QLineEdit* NameEdit() const { return FName; }
    QCheckBox* ActiveCheck() const { return FActive; }
    QCheckBox* AutoDeleteCheck() const { return FAutoDelete; }
    TSPHMSTimePicker* TimeEdit() const { return FTime; }
    TSPHMSTimePicker* DurationEdit() const { return FDuration; }
    QCheckBox* CurrentTimeCheck() const { return FCurrentTime; }
    QComboBox* DayCombo() const { return FDay; }
    QDateEdit* DateEdit() const { return FDate; }
    QLabel* DateDayLabel() const { return FDateDay; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

public Q_SLOTS:
    void done(int result) override;

private:
    // Edit_Time follows the clock while "Текущее" is ticked.
    void FollowClock(bool follow);
    void DayChosen(int entry);

    TPrompter& FPrompter;
    QLineEdit* FName;
    QCheckBox* FActive;
    QCheckBox* FAutoDelete;
    TSPHMSTimePicker* FDuration;
    TSPHMSTimePicker* FTime;
    QCheckBox* FCurrentTime;
    QComboBox* FDay;
    QDateEdit* FDate;
    QLabel* FDateDay;
    QPushButton* FOk;
    QPushButton* FCancel;
    QTimer* FClockTimer; // 500 ms while following the clock
};

} // namespace av
