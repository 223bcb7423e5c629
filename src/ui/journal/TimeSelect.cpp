/*
 * Builds the search-by-time dialog: a date edit with a calendar popup above a time picker, with Ok
 * and Cancel buttons. Its TLanguage section "TimeSelect" lets the current language file rename
 * captions. SelectDateTime splits a moment into its day and its time of day, shows the dialog
 * modally, and joins the two values again on Ok.
 */
#include "ui/journal/TimeSelect.h"

#include "ui/language/Language.h"
#include "ui/widgets/TimePicker.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace av {

TTimeSelect::TTimeSelect(QWidget* parent)
    : QDialog(parent), FDate(new QDateEdit(this)), FTime(new TSPHMSTimePicker(this)),
      FOk(new QPushButton(QStringLiteral("Ok"), this)),
      FCancel(new QPushButton(QStringLiteral("Отмена"), this)) {
    setObjectName(QStringLiteral("TimeSelect"));
    setWindowTitle(QStringLiteral("Поиск по времени"));
    FDate->setObjectName(QStringLiteral("Edit_Date"));
    FDate->setCalendarPopup(true);
    FTime->setObjectName(QStringLiteral("Edit_Time"));
    FTime->setToolTip(QStringLiteral("HH:MM:SS,MS"));
    FOk->setObjectName(QStringLiteral("OkBut"));
    FCancel->setObjectName(QStringLiteral("ExitBut"));
    // Enter anywhere presses the default button; Escape rejects a QDialog by itself.
    FOk->setDefault(true);
    // Ok is the default button, so Enter accepts the dialog.
    FOk->setAutoDefault(true);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(FDate);
    fields->addRow(FTime);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The TLanguage has to exist before ApplyLanguageToWindow, which looks for a direct TLanguage
    // child of the window.
    new TLanguage(this, QStringLiteral("TimeSelect"));
    ApplyLanguageToWindow(this);
}

void TTimeSelect::SetDateTime(TDateTime date, TDateTime time) {
    FDate->setDate(ToQDate(date));
    // Whole days are dropped, so only the time of day reaches the picker: 3.25 becomes 0.25, that
    // is 06:00.
    FTime->SetTime(time - std::floor(time));
}

TDateTime TTimeSelect::DateTime() const {
    // The picked date at midnight as a day number, plus the picked time as a fraction of a day.
    return ToDateTime(FDate->date()) + FTime->Time();
}

bool SelectDateTime(QWidget* parent, TDateTime shown, TDateTime& result) {
    TTimeSelect dialog(parent);
    // A moment of day D plus 0.5 opens on date D at 12:00.
    dialog.SetDateTime(DateOf(shown), shown - DateOf(shown));
    // Cancel, Escape or closing the dialog returns false and leaves result unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    result = dialog.DateTime();
    return true;
}

} // namespace av
