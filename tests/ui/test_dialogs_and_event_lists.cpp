/*
 * Tests the event list helpers, the message dialog, the error report form, the termination signal
 * handler and the combo box's saved item. Event lists are three-column QTreeWidgets filled newest
 * on top, one line at a time by AddEventLine or from a whole day by FillEventList. Modal dialogs
 * are answered by queueing a click on a zero timer before the call that shows them, so the click
 * runs inside the dialog's own event loop. The signal tests raise a real signal and wait on a
 * QSignalSpy for the Qt signal it becomes.
 */
#include "app/TerminationSignals.h"
#include "language/Lang.h"
#include "support/TestSupport.h"
#include "time/TimeFunctions.h"
#include "ui/dialogs/ErrorReportForm.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/events/EventListView.h"
#include "ui/widgets/SPComboBox.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>

using namespace av;

namespace {

// Three columns: the icon sits in column 0, the time in column 1 and the text in column 2.
QTreeWidget* MakeList() {
    auto* list = new QTreeWidget;
    list->setColumnCount(3);
    return list;
}

// Every event falls on the same day at 10:00, so the second argument alone orders the events and
// shows in the time column: 59 gives 10:00:59.
TEventLine Event(TEventKind kind, const QString& text, int second = 0) {
    return {kind, EncodeDateTime(2017, 12, 11, 10, 0, second), text, false};
}

// Answers the next modal dialog by clicking the button with the given object name.
void ClickWhenShown(const QString& buttonName, QString* caption = nullptr,
                    QStringList* buttons = nullptr) {
    // The timer fires only once an event loop runs, which is the modal loop of the dialog shown
    // next, so this must be called before Show. A failing ASSERT inside the lambda leaves only the
    // lambda.
    QTimer::singleShot(0, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        if (caption)
            *caption = dialog->windowTitle();
        // Button captions are gathered in child order, which the test expects to be Yes, then No.
        if (buttons)
            for (auto* b : dialog->findChildren<QPushButton*>())
                buttons->append(b->text());
        auto* button = dialog->findChild<QPushButton*>(buttonName);
        ASSERT_NE(button, nullptr) << buttonName.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

} // namespace

// With a limit of 30, the 31st line pushes out the oldest, so event 0 is gone and event 1 is now
// the bottom row.
TEST(EventListView, NewestOnTopWithIconColourAndTrimming) {
    std::unique_ptr<QTreeWidget> list(MakeList());
    for (int i = 0; i < 31; ++i)
        AddEventLine(list.get(), Event(TEventKind::Info, QStringLiteral("event %1").arg(i), i), 30);
    ASSERT_EQ(list->topLevelItemCount(), 30);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("event 30"));
    EXPECT_EQ(list->topLevelItem(29)->text(2), QStringLiteral("event 1")) << "oldest pushed out";

    // A line break in the text becomes a single space. An error line gets a red background and an
    // icon in column 0, with no text there.
    AddEventLine(list.get(), Event(TEventKind::Error, QStringLiteral("two\r\nlines"), 59), 30);
    const QTreeWidgetItem* top = list->topLevelItem(0);
    EXPECT_EQ(top->text(0), QString());
    EXPECT_EQ(top->text(1), QStringLiteral("10:00:59"));
    EXPECT_EQ(top->text(2), QStringLiteral("two lines"));
    EXPECT_EQ(top->background(2).color(), QColor(0xFF, 0x88, 0x88));
    EXPECT_FALSE(top->icon(0).isNull());
    // The kind of a row can be read back from the list itself, not only seen from its icon.
    EXPECT_EQ(EventKindOfLine(list.get(), 0), TEventKind::Error);

    // Called without a limit. An event of kind None gets no icon and no background brush.
    AddEventLine(list.get(), Event(TEventKind::None, QStringLiteral("unknown")));
    EXPECT_TRUE(list->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(list->topLevelItem(0)->background(2).style(), Qt::NoBrush);
}

// Each of the nine icons must differ from the others in its 16 by 16 pixels, which are put into a
// set as raw bytes.
TEST(EventListView, NineDistinctIconsAndDayFileOrder) {
    ASSERT_EQ(EventIcons().size(), 9);
    QSet<QByteArray> images;
    for (const QIcon& icon : EventIcons()) {
        const QImage image = icon.pixmap(16, 16).toImage();
        images.insert(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(images.size(), 9);

    std::unique_ptr<QTreeWidget> list(MakeList());
    // The stale line proves that FillEventList replaces what the list held instead of adding to
    // it.
    AddEventLine(list.get(), Event(TEventKind::Info, QStringLiteral("stale")));
    // The day's events are given oldest first and shown newest first, so "last" ends up in row 0.
    FillEventList(list.get(), {Event(TEventKind::ProgStart, QStringLiteral("first"), 1),
                               Event(TEventKind::ProgStop, QStringLiteral("last"), 2)});
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("last"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("first"));
}

TEST(MessageDialog, CaptionsAndButtonsComeFromTheMessageTexts) {
    // Resets the message texts, so the captions and button texts are the table's own rather than
    // those of a language loaded by another test.
    MessageTable().Reset();
    QString caption;
    QStringList buttons;
    ClickWhenShown(QStringLiteral("Button_No"), &caption, &buttons);
    EXPECT_EQ(TMessageDialog::Show(nullptr, QStringLiteral("Продолжить?"), TMsgKind::Question,
                                   TMsgButton::Yes | TMsgButton::No),
              TMsgButton::No);
    EXPECT_EQ(caption, QStringLiteral("Вопрос"));
    EXPECT_EQ(buttons,
              QStringList({LangText(QStringLiteral("Yes")), LangText(QStringLiteral("No"))}));

    ClickWhenShown(QStringLiteral("Button_Ok"), &caption);
    EXPECT_EQ(TMessageDialog::Show(nullptr, QStringLiteral("x"), TMsgKind::Error, TMsgButton::Ok),
              TMsgButton::Ok);
    EXPECT_EQ(caption, QStringLiteral("Ошибка"));

    // Closing with Escape answers Cancel when offered, else No.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    // The dialog is closed without clicking a button. With only Yes and No offered, the answer is
    // No.
    EXPECT_EQ(TMessageDialog::Show(nullptr, QStringLiteral("x"), TMsgKind::Question,
                                   TMsgButton::Yes | TMsgButton::No),
              TMsgButton::No);
    // The prompter shows the same dialog and turns a click on Yes into true.
    TDialogPrompter prompter(nullptr);
    ClickWhenShown(QStringLiteral("Button_Yes"));
    EXPECT_TRUE(prompter.Ask(QStringLiteral("Sure?")));
}

// Report shows a form that does not block and adds the message and its details to the log file at
// the given path. A second report adds to the file instead of replacing it, and line breaks in the
// details are written as CRLF.
TEST(ErrorReportForm, ShowsTheMessageAndKeepsItInTheCrashLog) {
    avtest::TTempFolder root;
    const QString log = root.Path() + QStringLiteral("data/auravox_Errors.log");
    TErrorReportForm* form = TErrorReportForm::Report(nullptr, log, QStringLiteral("Disk on fire"),
                                                      QStringLiteral("at step 3\nof 4"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal()) << "an unattended recorder must not wait for the operator";
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label_Message"))->text(),
              QStringLiteral("Disk on fire"));
    EXPECT_EQ(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Details"))->toPlainText(),
              QStringLiteral("at step 3\nof 4"));
    form->close();
    // A report without details.
    TErrorReportForm::Report(nullptr, log, QStringLiteral("Second"))->close();
    const QString text = QString::fromUtf8(root.Read(QStringLiteral("data/auravox_Errors.log")));
    EXPECT_TRUE(text.contains(QStringLiteral("Disk on fire\r\nat step 3\r\nof 4\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Second\r\n")));
}

TEST(TerminationSignals, SigtermBecomesACloseRequest) {
    // Constructing the object installs the handling. Raising SIGTERM must become a CloseRequested
    // emission that carries the signal number.
    TTerminationSignals signals;
    QSignalSpy spy(&signals, &TTerminationSignals::CloseRequested);
    ::raise(SIGTERM);
    // wait runs the event loop for up to two seconds, which lets the queued emission arrive.
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy.first().first().toInt(), SIGTERM);
    ::raise(SIGINT);
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(signals.LastSignal(), SIGINT);
}

// Change fires only on the restoring calls, not on a plain index change. ItemID stores the current
// item as "index,text". SetItemID uses the text at its own index, else the first item with that
// text, else the index alone; when neither fits, the current item stays, which here is 0 from the
// case before.
TEST(SPComboBox, ItemIndexSaveAndItemIdFireTheChangeEvent) {
    TSPComboBox combo;
    combo.addItems({QStringLiteral("MP3 128"), QStringLiteral("MP3 192"), QStringLiteral("FLAC")});
    QSignalSpy changes(&combo, &TSPComboBox::Change);
    combo.setCurrentIndex(1);
    EXPECT_EQ(changes.count(), 0) << "a plain index change is silent";
    combo.SetItemIndexSave(1);
    EXPECT_EQ(changes.count(), 1) << "restoring fires even when the index stays";
    EXPECT_EQ(combo.ItemID(), QStringLiteral("1,MP3 192"));

    const struct {
        const char* Id;
        int Expected;
    } cases[] = {
        {"2,flac", 2},    // text at its index
        {"0,FLAC", 2},    // text moved: the first match
        {"1,Opus", 1},    // text gone: the index
        {"0", 0},         // no text
        {"9,nothing", 0}, // nothing fits: unchanged
    };
    for (const auto& c : cases) {
        combo.SetItemID(QString::fromLatin1(c.Id));
        EXPECT_EQ(combo.currentIndex(), c.Expected) << c.Id;
    }
    // With no items the index is -1, and no text follows it.
    combo.clear();
    EXPECT_EQ(combo.ItemID(), QStringLiteral("-1"));
}
