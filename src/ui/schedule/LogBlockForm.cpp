/*
 * Builds the modal block properties dialog and moves a TLogBlock's values into its fields and
 * back. Edit calls ShowBlock, runs the dialog, then WriteTo however it was closed, while OK passes
 * through Confirm, which refuses a zero duration. While "Текущее" is ticked, a 500 ms timer keeps
 * Edit_Time on the clock's time, and done stops that timer on every way of closing. The date row
 * is visible only for the date day entry, and its label shows the weekday of the chosen date.
 */
#include "ui/schedule/LogBlockForm.h"

#include "app/Prompt.h"
#include "language/Lang.h"
#include "schedule/BlockView.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "ui/language/Language.h"
#include "ui/widgets/TimePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace av {

namespace {

// Each caption gets an object name of its own and a buddy, so the label's shortcut moves the focus
// to the field it names.
QLabel* Caption(const char* name, const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

} // namespace

TLogBlockForm::TLogBlockForm(TPrompter& prompter, QWidget* owner)
    : QDialog(owner), FPrompter(prompter), FName(new QLineEdit(this)),
      FActive(new QCheckBox(QStringLiteral("Активен"), this)),
      FAutoDelete(new QCheckBox(QStringLiteral("Удалить настройку после записи блока"), this)),
      FDuration(new TSPHMSTimePicker(this)), FTime(new TSPHMSTimePicker(this)),
      FCurrentTime(new QCheckBox(QStringLiteral("Текущее"), this)), FDay(new QComboBox(this)),
      FDate(new QDateEdit(this)), FDateDay(new QLabel(this)),
      FOk(new QPushButton(QStringLiteral("OK"), this)),
      FCancel(new QPushButton(QStringLiteral("Отмена"), this)), FClockTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("LogBlockForm"));
    setWindowTitle(QStringLiteral("Свойства блока"));
    FName->setObjectName(QStringLiteral("Edit_Name"));
    FActive->setObjectName(QStringLiteral("Check_Active"));
    FAutoDelete->setObjectName(QStringLiteral("Check_AutoDelete"));
    FDuration->setObjectName(QStringLiteral("Edit_Duration"));
    FTime->setObjectName(QStringLiteral("Edit_Time"));
    FCurrentTime->setObjectName(QStringLiteral("Check_CurrentTime"));
    FDay->setObjectName(QStringLiteral("Combo_Day"));
    FDate->setObjectName(QStringLiteral("Edit_Date"));
    FDateDay->setObjectName(QStringLiteral("Label_DateDay"));
    FOk->setObjectName(QStringLiteral("Button_OK"));
    FCancel->setObjectName(QStringLiteral("Button_Cancel"));

    auto* form = new QFormLayout;
    form->addRow(Caption("Label_Name", QStringLiteral("Название"), FName, this), FName);
    form->addRow(Caption("Label_Duration", QStringLiteral("Длительность записи"), FDuration, this),
                 FDuration);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(FTime);
    timeRow->addWidget(FCurrentTime);
    timeRow->addStretch(1);
    form->addRow(Caption("Label_Time", QStringLiteral("Время начала записи"), FTime, this),
                 timeRow);
    form->addRow(Caption("Label_Day", QStringLiteral("День начала записи"), FDay, this), FDay);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(FDate);
    dateRow->addWidget(FDateDay);
    dateRow->addStretch(1);
    form->addRow(QString(), dateRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FActive);
    layout->addWidget(FAutoDelete);
    layout->addStretch(1);
    layout->addLayout(buttons);

    FDay->addItems(DayEntryTexts());
    FDay->setMaxVisibleItems(FDay->count()); // every entry without scrolling
    FDate->setCalendarPopup(true);
    FActive->setChecked(true);
    FOk->setDefault(true); // Enter
    FOk->setAutoDefault(true);
    // Without this, Cancel would become the default button while it has the focus.
    FCancel->setAutoDefault(false);

    connect(FOk, &QPushButton::clicked, this, &TLogBlockForm::Confirm);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FCurrentTime, &QCheckBox::toggled, this, &TLogBlockForm::FollowClock);
    // Only runs while FollowClock has started the timer; each tick puts the clock's current time
    // into Edit_Time.
    connect(FClockTimer, &QTimer::timeout, this, [this] { FTime->SetTime(TimeOf(Clock().Now())); });
    // Shows or hides the date row as soon as the day entry changes.
    connect(FDay, &QComboBox::currentIndexChanged, this, &TLogBlockForm::DayChosen);
    connect(FDate, &QDateEdit::dateChanged, this,
            [this](QDate date) { FDateDay->setText(WeekdayName(date.dayOfWeek())); });
    FClockTimer->setInterval(500);

    // currentIndexChanged fires only when the index actually changes, so DayChosen is called
    // directly to set the date row's visibility in every case.
    FDay->setCurrentIndex(DayEntryAny);
    DayChosen(DayEntryAny);
    // The date defaults to today; the weekday label is set by hand because dateChanged may not
    // fire if the editor already holds that date.
    FDate->setDate(ToQDate(Clock().Now()));
    FDateDay->setText(WeekdayName(FDate->date().dayOfWeek()));
    new TLanguage(this, QStringLiteral("LogBlockForm"));
    ApplyLanguageToWindow(this);
}

void TLogBlockForm::ShowBlock(const TLogBlock& block) {
    FName->setText(block.Name);
    FActive->setChecked(block.Active);
    FAutoDelete->setChecked(block.AutoDelete);
    FDuration->SetTime(block.Duration);
    // The CurrentTime sentinel is never written into the picker, which keeps whatever time it held
    // until FollowClock overwrites it with the clock.
    const bool current = block.StartTime == TLogBlock::CurrentTime;
    if (!current)
        FTime->SetTime(block.StartTime);
    FCurrentTime->setChecked(current);
    // toggled fires only on a change of the check mark, so FollowClock is called directly to get
    // the picker's enabled state and the timer right even when the mark was already set.
    FollowClock(current);
    // A block without a date leaves the date editor as it was, which is today's date on a fresh
    // form.
    if (block.HasDate())
        FDate->setDate(ToQDate(static_cast<double>(block.DateDays())));
    // Set last, after the date, so the date row's visibility follows the block's day entry.
    FDay->setCurrentIndex(DayEntryOf(block));
}

void TLogBlockForm::WriteTo(TLogBlock& block) const {
    block.Name = FName->text();
    block.Active = FActive->isChecked();
    block.AutoDelete = FAutoDelete->isChecked();
    block.StartTime = FTime->Time();
    block.Duration = FDuration->Time();
    ApplyDayEntry(block, FDay->currentIndex(), ToDateTime(FDate->date()));
}

bool TLogBlockForm::Confirm() {
    // The form stays open and no value is written, so the operator can correct the duration.
    if (FDuration->TimeInt() == 0) {
        FPrompter.Show(LangText(QStringLiteral("ZeroDuration")), TMsgKind::Error, TMsgButton::Ok);
        return false;
    }
    accept();
    return true;
}

bool TLogBlockForm::Edit(TLogBlock& block) {
    ShowBlock(block);
    const bool accepted = exec() == QDialog::Accepted;
    // Values are written back on Cancel too; callers decide by the returned flag whether to keep
    // them.
    WriteTo(block);
    return accepted;
}

void TLogBlockForm::done(int result) {
    // done is reached by accept, reject and Esc alike, so the clock timer cannot keep running
    // after the dialog closes.
    FClockTimer->stop();
    QDialog::done(result);
}

void TLogBlockForm::FollowClock(bool follow) {
    FTime->setEnabled(!follow);
    if (follow) {
        FTime->SetTime(TimeOf(Clock().Now()));
        FClockTimer->start();
    } else {
        FClockTimer->stop();
    }
}

void TLogBlockForm::DayChosen(int entry) {
    const bool byDate = entry == DayEntryDate;
    FDate->setVisible(byDate);
    FDateDay->setVisible(byDate);
}

} // namespace av
