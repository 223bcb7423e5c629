/*
 * A calendar dialog where OK or activating a day accepts and Cancel rejects. Pick opens it just
 * below an anchor widget, runs it with exec and returns the selected day only when it was
 * accepted.
 */
#include "ui/journal/JournalDateDialog.h"

#include "language/Lang.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace av {

TJournalDateDialog::TJournalDateDialog(const QString& title, QDate shown, QWidget* parent)
    : QDialog(parent), FCalendar(new QCalendarWidget(this)),
      FOk(new QPushButton(QStringLiteral("OK"), this)),
      FCancel(new QPushButton(LangText(QStringLiteral("Cancel")), this)) {
    setObjectName(QStringLiteral("JournalDateDialog"));
    setWindowTitle(title);
    FCalendar->setObjectName(QStringLiteral("Calendar"));
    // Weeks run from Monday, and the calendar shows no week-number column.
    FCalendar->setFirstDayOfWeek(Qt::Monday);
    FCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QTextCharFormat weekend;
    weekend.setForeground(Qt::red);
    FCalendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    FCalendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    // The month and year buttons carry no hints.
    for (QToolButton* button : FCalendar->findChildren<QToolButton*>())
        button->setToolTip(QString());
    // An invalid date leaves the calendar on its own default selection, which is today.
    if (shown.isValid())
        FCalendar->setSelectedDate(shown);

    FOk->setObjectName(QStringLiteral("Button_Ok"));
    FOk->setDefault(true);
    FCancel->setObjectName(QStringLiteral("Button_Cancel"));
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a day or pressing Enter on it accepts at once.
    connect(FCalendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FCalendar);
    layout->addLayout(buttons);
}

QDate TJournalDateDialog::SelectedDate() const {
    return FCalendar->selectedDate();
}

std::optional<QDate> TJournalDateDialog::Pick(QWidget* anchor, QDate shown) {
    // The anchor's window is the parent, so the dialog stays above it. The anchor's tooltip
    // becomes the title.
    TJournalDateDialog dialog(anchor->toolTip(), shown, anchor->window());
    dialog.adjustSize();
    // Places the dialog's top-left corner at the anchor's bottom-left corner, in global
    // coordinates.
    dialog.move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    // Cancel, Escape or closing the window all give nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.SelectedDate();
}

} // namespace av
