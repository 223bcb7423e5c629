/*
 * Checks the time picker widget from the outside. The fixture shows an HMS picker and a second
 * line edit in an active window, then drives them with real key clicks, mouse clicks and wheel
 * events. It reads back the shown text, the digit field holding the focus and that field's
 * selection. Keys go to whatever widget has the focus, so the picker's own focus moves decide
 * where each next key lands. The plain tests build pickers without a window to check value
 * conversion in each style, property notification, the locale's separator, colours when disabled
 * and the geometry taken from the font.
 */
#include "support/TestSupport.h"
#include "time/DateTime.h"
#include "time/LocaleFormat.h"
#include "ui/widgets/TimePicker.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace av;

namespace {

using TDigit = TSPTimePickerCustom::TDigit;

TDateTime Hms(int h, int m, int s) {
    return EncodeTime(h, m, s);
}

// A window with the picker and one other field, shown and active, so that focus and selection
// behave as for a person at the keyboard.
class TTimePickerTest : public ::testing::Test {
protected:
    // The picker and the other field are children of FWindow, so FWindow owns them and deletes
    // them. The test stops at once if the window never becomes active, since focus and selection
    // would not behave as for a person.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&FWindow);
        FPicker = new TSPHMSTimePicker(&FWindow);
        FOther = new QLineEdit(&FWindow);
        layout->addWidget(FPicker);
        layout->addWidget(FOther);
        FWindow.show();
        FWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
    }

    QLineEdit* Digit(TDigit digit) const { return FPicker->DigitField(digit); }
    // The digit field that has the focus, -1 when none.
    int FocusedDigit() const {
        // Compares every digit field with the window's focus widget, including those hidden in
        // this style. The index follows TDigit's order, so it can be compared with the
        // enumerators.
        for (int i = 0; i < TSPTimePickerCustom::DigitCount; ++i) {
            if (FWindow.focusWidget() == Digit(static_cast<TDigit>(i)))
                return i;
        }
        return -1;
    }
    // Types each character into whatever field has the focus, as a person would.
    void Type(const QString& keys) {
        // The focus widget is fetched again for each character, so each key lands wherever the
        // picker moved the focus after the previous digit.
        for (const QChar c : keys)
            QTest::keyClicks(FWindow.focusWidget(), QString(c));
    }
    void Focus(TDigit digit) {
        // processEvents lets the focus change be handled before the test goes on.
        Digit(digit)->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    // The picker and the other field belong to this window through Qt parenting.
    QWidget FWindow;
    TSPHMSTimePicker* FPicker = nullptr;
    QLineEdit* FOther = nullptr;
};

TEST_F(TTimePickerTest, StartsAtMidnightInHmsStyle) {
    EXPECT_EQ(FPicker->Style(), TTimePickerStyle::tpsHMS);
    EXPECT_EQ(FPicker->TimeStr(), QStringLiteral("00:00:00"));
    EXPECT_EQ(FPicker->Time(), 0.0);
    EXPECT_TRUE(FPicker->ShowButtons());
    // The tenths digit is hidden in HMS style.
    EXPECT_FALSE(Digit(TSPTimePickerCustom::Z1)->isVisible());
}

TEST_F(TTimePickerTest, TypedDigitsFollowTheLimitsAndAdvance) {
    struct TCase {
        const char* Name;
        TDateTime Start;
        const char* Keys; // typed from the first digit on
        const char* Shown;
        int FocusAfter;
    };
    // Each row starts from its time with the first hours digit focused. A digit above its place's
    // limit is lowered to that limit: 7 after a 2 in the hours becomes 3, 9 in the first minutes
    // or seconds digit becomes 5, and 3 in the first hours digit becomes 2. Typing 2 first also
    // lowers an existing second hours digit, so 19 becomes 23. The focus then moves one digit
    // right, and from the sixth back to the first.
    const TCase cases[] = {
        {"2 then 7 in the hours gives 23", 0, "27", "23:00:00", TSPTimePickerCustom::M1},
        {"9 in the first minutes digit gives 5", 0, "009", "00:50:00", TSPTimePickerCustom::M2},
        {"9 in the first seconds digit gives 5", 0, "00009", "00:00:50", TSPTimePickerCustom::S2},
        {"3 in the first hours digit gives 2", Hms(1, 0, 0), "3", "21:00:00",
         TSPTimePickerCustom::H2},
        {"a first digit of 2 lowers a second digit above 3", Hms(19, 0, 0), "2", "23:00:00",
         TSPTimePickerCustom::H2},
        {"a letter counts as 0", Hms(11, 11, 11), "a", "01:11:11", TSPTimePickerCustom::H2},
        {"six digits fill the field and wrap", 0, "123456", "12:34:56", TSPTimePickerCustom::H1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same picker serves every row, so each round resets the time and the focus.
        FPicker->SetTime(c.Start);
        FPicker->FocusFirstDigit();
        Type(QString::fromLatin1(c.Keys));
        EXPECT_EQ(FPicker->TimeStr(), QString::fromLatin1(c.Shown));
        EXPECT_EQ(FocusedDigit(), c.FocusAfter);
    }
}

TEST_F(TTimePickerTest, TypingSixDigitsFiresChangeForEachAndEndChangeOnce) {
    QSignalSpy change(FPicker, &TSPTimePickerCustom::OnChange);
    QSignalSpy endChange(FPicker, &TSPTimePickerCustom::OnEndChange);
    QSignalSpy timeChanged(FPicker, &TSPTimePickerCustom::TimeChanged);
    FPicker->FocusFirstDigit();
    // OnEndChange waits for the field's last digit: none after five digits, one after the sixth.
    Type(QStringLiteral("12345"));
    EXPECT_EQ(endChange.count(), 0);
    Type(QStringLiteral("6"));
    EXPECT_EQ(change.count(), 6);
    EXPECT_EQ(endChange.count(), 1);
    // Each typed digit changed the value, so TimeChanged fires six times, as OnChange does.
    EXPECT_EQ(timeChanged.count(), 6);
    // 12*3600 + 34*60 + 56 = 45296 seconds.
    EXPECT_EQ(FPicker->TimeInt(), 12 * 3600 + 34 * 60 + 56);
    EXPECT_EQ(FocusedDigit(), TSPTimePickerCustom::H1);
    EXPECT_EQ(Digit(TSPTimePickerCustom::H1)->selectedText(), QStringLiteral("1"))
        << "the next digit typed replaces the first one";
}

TEST_F(TTimePickerTest, BackspaceEmptiesTheDigitToZeroAndMovesOn) {
    FPicker->SetTime(Hms(9, 59, 59));
    Focus(TSPTimePickerCustom::M1);
    // Backspace turns the focused digit into 0 and moves on as typing does: 59 minutes become 09,
    // and the focus goes to the second minutes digit.
    QTest::keyClick(FWindow.focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(FPicker->TimeStr(), QStringLiteral("09:09:59"));
    EXPECT_EQ(FocusedDigit(), TSPTimePickerCustom::M2);
}

TEST_F(TTimePickerTest, StepsCarryWithinTheFocusedGroupAndStopAtItsEnds) {
    enum class How { Button, Key, Wheel };
    struct TCase {
        const char* Name;
        TDateTime Start;
        TDigit Focused;
        bool Up;
        const char* Shown;
        TDigit Selected; // the digit stepped last
    };
    // In these rows a step moves the focused group's two-digit value by one, whichever of its
    // digits has the focus. It carries between the group's two digits but never into the next
    // group, and it stops at 23, 59 or 00. The digit left selected is the group's first digit when
    // that changed and its second digit otherwise, while the focus stays where it was.
    const TCase cases[] = {
        {"minutes 19 up", Hms(0, 19, 0), TSPTimePickerCustom::M1, true, "00:20:00",
         TSPTimePickerCustom::M1},
        {"minutes 59 up stays", Hms(0, 59, 0), TSPTimePickerCustom::M2, true, "00:59:00",
         TSPTimePickerCustom::M2},
        {"hours 23 up stays", Hms(23, 0, 0), TSPTimePickerCustom::H1, true, "23:00:00",
         TSPTimePickerCustom::H2},
        {"hours 09 up", Hms(9, 0, 0), TSPTimePickerCustom::H2, true, "10:00:00",
         TSPTimePickerCustom::H1},
        {"seconds 41 up, no carry into minutes", Hms(0, 0, 41), TSPTimePickerCustom::S1, true,
         "00:00:42", TSPTimePickerCustom::S2},
        {"minutes 10 down", Hms(0, 10, 0), TSPTimePickerCustom::M2, false, "00:09:00",
         TSPTimePickerCustom::M1},
        {"seconds 00 down stays", Hms(5, 5, 0), TSPTimePickerCustom::S2, false, "05:05:00",
         TSPTimePickerCustom::S2},
        {"hours 20 down", Hms(20, 0, 0), TSPTimePickerCustom::H1, false, "19:00:00",
         TSPTimePickerCustom::H1},
    };
    // Each row runs three ways: the picker's buttons, the arrow keys and the mouse wheel. The
    // trace shows the way as 0, 1 or 2.
    for (const How how : {How::Button, How::Key, How::Wheel}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << " by " << static_cast<int>(how));
            FPicker->SetTime(c.Start);
            Focus(c.Focused);
            switch (how) {
            case How::Button:
                QTest::mouseClick(c.Up ? FPicker->UpButton() : FPicker->DownButton(),
                                  Qt::LeftButton);
                break;
            case How::Key:
                QTest::keyClick(FWindow.focusWidget(), c.Up ? Qt::Key_Up : Qt::Key_Down);
                break;
            case How::Wheel: {
                // Away from the user is up; sent to the digit, it reaches the picker.
                const QPoint at(2, 2);
                // 120 is one notch of a standard wheel in Qt's angle units. The position is a
                // point just inside the digit field, and no pixel delta is given.
                QWheelEvent wheel(at, Digit(c.Focused)->mapToGlobal(at), QPoint(),
                                  QPoint(0, c.Up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(Digit(c.Focused), &wheel);
                break;
            }
            }
            EXPECT_EQ(FPicker->TimeStr(), QString::fromLatin1(c.Shown));
            EXPECT_EQ(FocusedDigit(), c.Focused) << "a step keeps the focus";
            // The whole text of that digit is selected, so the next key replaces it.
            EXPECT_EQ(Digit(c.Selected)->selectedText(), Digit(c.Selected)->text());
        }
    }
}

TEST_F(TTimePickerTest, StepWithoutFocusTakesTheFirstDigit) {
    FOther->setFocus();
    QApplication::processEvents();
    FPicker->StepUp();
    EXPECT_EQ(FocusedDigit(), TSPTimePickerCustom::H1);
    // Starting from midnight with no digit focused, the step focuses the first hours digit and
    // shows 10:00:00. In the table above, a step with the hours focused moves them by one.
    EXPECT_EQ(FPicker->TimeStr(), QStringLiteral("10:00:00"));
}

TEST_F(TTimePickerTest, StepsFireChangeOnlyWhenADigitChanged) {
    FPicker->SetTime(Hms(0, 58, 0));
    Focus(TSPTimePickerCustom::M2);
    QSignalSpy change(FPicker, &TSPTimePickerCustom::OnChange);
    // 58 goes to 59, and the second step stops at the limit, so OnChange fires for the first step
    // only.
    FPicker->StepUp();
    FPicker->StepUp();
    EXPECT_EQ(FPicker->TimeStr(), QStringLiteral("00:59:00"));
    EXPECT_EQ(change.count(), 1);
}

TEST_F(TTimePickerTest, ArrowKeysWalkTheDigitsRoundAndEveryKeyIsForwarded) {
    QSignalSpy keys(FPicker, &TSPTimePickerCustom::OnKeyDown);
    Focus(TSPTimePickerCustom::H1);
    // Left from the first digit wraps to S2, the last visible one, and Right from S2 wraps back to
    // H1.
    QTest::keyClick(FWindow.focusWidget(), Qt::Key_Left);
    EXPECT_EQ(FocusedDigit(), TSPTimePickerCustom::S2);
    QTest::keyClick(FWindow.focusWidget(), Qt::Key_Right);
    EXPECT_EQ(FocusedDigit(), TSPTimePickerCustom::H1);
    QTest::keyClick(FWindow.focusWidget(), Qt::Key_Right);
    EXPECT_EQ(FocusedDigit(), TSPTimePickerCustom::H2);
    QTest::keyClick(FWindow.focusWidget(), Qt::Key_Return);
    // All four keys, arrows and Return alike, are passed on through OnKeyDown, with the key code
    // as the signal's first argument.
    ASSERT_EQ(keys.count(), 4);
    EXPECT_EQ(keys[0][0].toInt(), Qt::Key_Left);
    EXPECT_EQ(keys[3][0].toInt(), Qt::Key_Return);
    EXPECT_EQ(FPicker->TimeStr(), QStringLiteral("00:00:00")) << "no key but digits changes it";
}

TEST_F(TTimePickerTest, AClickedDigitIsSelectedWhole) {
    FPicker->SetTime(Hms(12, 34, 56));
    // A click selects the whole digit, so the 7 typed next replaces the 4 of the minutes.
    QTest::mouseClick(Digit(TSPTimePickerCustom::M2), Qt::LeftButton);
    EXPECT_EQ(FocusedDigit(), TSPTimePickerCustom::M2);
    EXPECT_EQ(Digit(TSPTimePickerCustom::M2)->selectedText(), QStringLiteral("4"));
    Type(QStringLiteral("7"));
    EXPECT_EQ(FPicker->TimeStr(), QStringLiteral("12:37:56"));
}

TEST_F(TTimePickerTest, EnteringTheControlFocusesItsFirstDigit) {
    FOther->setFocus();
    QApplication::processEvents();
    // Focus given to the picker itself with the tab reason is passed on to the first hours digit.
    FPicker->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(FocusedDigit(), TSPTimePickerCustom::H1);
    FOther->setFocus();
    QApplication::processEvents();
    // Backtab from the other field comes back into the picker and still lands on H1, not on the
    // last digit.
    QTest::keyClick(FOther, Qt::Key_Backtab);
    EXPECT_EQ(FocusedDigit(), TSPTimePickerCustom::H1) << "from behind too";
}

TEST(TimePicker, ValueSetAndReadInEveryForm) {
    struct TCase {
        const char* Name;
        TTimePickerStyle Style;
        std::function<void(TSPTimePickerCustom&)> Set;
        const char* TimeStr;
        int TimeInt;
    };
    // TDateTime holds a day fraction, so 1.5 keeps only the 0.5, which is 43200 s or 12:00:00. A
    // negative value and text that is no time both give 0. HM drops the seconds and MS drops the
    // hours, so 01:05:30 becomes 05:30, or 330 s. In HMSZ, 450 ms shows as .400, and a time under
    // an hour is shown without its hours. TimeInt stays in whole seconds, 3723 for 01:02:03.
    const TCase cases[] = {
        {"negative time counts as 0", TTimePickerStyle::tpsHMS,
         [](TSPTimePickerCustom& p) { p.SetTime(-1); }, "00:00:00", 0},
        {"whole days are dropped", TTimePickerStyle::tpsHMS,
         [](TSPTimePickerCustom& p) { p.SetTime(1.5); }, "12:00:00", 43200},
        {"seconds", TTimePickerStyle::tpsHMS, [](TSPTimePickerCustom& p) { p.SetTimeInt(45296); },
         "12:34:56", 45296},
        {"text", TTimePickerStyle::tpsHMS,
         [](TSPTimePickerCustom& p) { p.SetTimeStr(QStringLiteral("23:59:59")); }, "23:59:59",
         86399},
        {"text that is no time", TTimePickerStyle::tpsHMS,
         [](TSPTimePickerCustom& p) { p.SetTimeStr(QStringLiteral("12:3x")); }, "00:00:00", 0},
        {"hours and minutes from 7:05", TTimePickerStyle::tpsHM,
         [](TSPTimePickerCustom& p) { p.SetTimeStr(QStringLiteral("7:05")); }, "07:05",
         7 * 3600 + 5 * 60},
        {"hours and minutes drop the seconds", TTimePickerStyle::tpsHM,
         [](TSPTimePickerCustom& p) { p.SetTime(EncodeTime(7, 5, 30)); }, "07:05",
         7 * 3600 + 5 * 60},
        {"minutes and seconds drop the hours", TTimePickerStyle::tpsMS,
         [](TSPTimePickerCustom& p) { p.SetTime(EncodeTime(1, 5, 30)); }, "05:30", 330},
        {"minutes and seconds from text", TTimePickerStyle::tpsMS,
         [](TSPTimePickerCustom& p) { p.SetTimeStr(QStringLiteral("5:30")); }, "05:30", 330},
        {"tenths", TTimePickerStyle::tpsHMSZ,
         [](TSPTimePickerCustom& p) { p.SetTime(EncodeTime(1, 2, 3, 450)); }, "01:02:03.400", 3723},
        {"tenths below an hour", TTimePickerStyle::tpsHMSZ,
         [](TSPTimePickerCustom& p) { p.SetTimeStr(QStringLiteral("00:05:07.9")); }, "05:07.900",
         307},
    };
    // Pins an English locale for the rows below, so the expected texts hold whatever the machine's
    // locale is.
    const avtest::TLocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSPTimePickerCustom picker(nullptr, c.Style);
        c.Set(picker);
        EXPECT_EQ(picker.TimeStr(), QString::fromLatin1(c.TimeStr));
        EXPECT_EQ(picker.TimeInt(), c.TimeInt);
        // The value and its text read back the same.
        TSPTimePickerCustom copy(nullptr, c.Style);
        copy.SetTimeStr(picker.TimeStr());
        // For the tenths row this passes only if the value read back is the one shown, .400 rather
        // than .450.
        EXPECT_DOUBLE_EQ(copy.Time(), picker.Time());
    }
}

TEST(TimePicker, PropertiesNotifyOnceForAChange) {
    TSPHMSTimePicker picker;
    QSignalSpy changed(&picker, &TSPTimePickerCustom::TimeChanged);
    QSignalSpy userChange(&picker, &TSPTimePickerCustom::OnChange);
    // setProperty returns true because TimeStr is a declared property of the picker.
    EXPECT_TRUE(picker.setProperty("TimeStr", QStringLiteral("08:00:00")));
    EXPECT_EQ(changed.count(), 1);
    picker.setProperty("TimeInt", 8 * 3600);
    // 8 * 3600 is the 08:00:00 already set, so no second signal is sent.
    EXPECT_EQ(changed.count(), 1) << "the same value is no change";
    picker.setProperty("Time", EncodeTime(8, 0, 1));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(picker.property("TimeInt").toInt(), 8 * 3600 + 1);
    // Values set in code emit TimeChanged but never OnChange.
    EXPECT_EQ(userChange.count(), 0) << "OnChange is for typing and steps";
}

TEST(TimePicker, SeparatorIsTheLocales) {
    const avtest::TLocaleGuard finnish(QLocale(QLocale::Finnish, QLocale::Finland));
    // Stops the test unless this locale's short time format uses '.', since the checks below
    // depend on it.
    ASSERT_EQ(QLocale().timeFormat(QLocale::ShortFormat).contains(u'.'), true);
    TSPHMSTimePicker picker;
    picker.SetTime(EncodeTime(6, 7, 8));
    EXPECT_EQ(picker.TimeStr(), QStringLiteral("06.07.08"));
    picker.SetTimeStr(QStringLiteral("09.10.11"));
    EXPECT_EQ(picker.TimeInt(), 9 * 3600 + 10 * 60 + 11);
}

TEST(TimePicker, DisabledFieldsTakeTheButtonFaceColour) {
    TSPHMSTimePicker picker;
    // SetBgColor colours both the digits' Base and the inner panel's Window.
    picker.SetBgColor(Qt::yellow);
    QLineEdit* digit = picker.DigitField(TSPTimePickerCustom::M1);
    EXPECT_EQ(digit->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(picker.InnerPanel()->palette().color(QPalette::Window), QColor(Qt::yellow));
    picker.setEnabled(false);
    // When disabled, the digits take the picker's Button colour, and they and the buttons are all
    // disabled. Enabling again brings the yellow back.
    EXPECT_EQ(digit->palette().color(QPalette::Base), picker.palette().color(QPalette::Button));
    EXPECT_FALSE(picker.UpButton()->isEnabled());
    EXPECT_FALSE(digit->isEnabled());
    picker.setEnabled(true);
    EXPECT_EQ(digit->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_TRUE(picker.DownButton()->isEnabled());
}

TEST(TimePicker, LayoutFollowsTheFont) {
    // Checked at 9 and 20 points to show that the sizes follow the font rather than being fixed.
    for (const int points : {9, 20}) {
        SCOPED_TRACE(points);
        TSPHMSTimePicker picker;
        QFont font = picker.font();
        font.setPointSize(points);
        picker.setFont(font);
        const QFontMetrics fm(font);
        const int w = fm.horizontalAdvance(QLatin1Char('0'));
        // The gap g added to each digit field is 15% of a zero's width, at least 1. For w = 7 it
        // is int(1.05) = 1; for w = 15 it is int(2.25) = 2.
        const int g = std::max(1, static_cast<int>(0.15 * w));
        const QRect h1 = picker.DigitField(TSPTimePickerCustom::H1)->geometry();
        EXPECT_EQ(h1.topLeft(), QPoint(2, 2));
        EXPECT_EQ(h1.size(), QSize(w + g, fm.height()));
        const QRect m1 = picker.DigitField(TSPTimePickerCustom::M1)->geometry();
        // M1 starts after two hour fields less one gap, plus the separator. With w = 7 and g = 1
        // that is 2 + 16 - 1 plus the separator's width.
        EXPECT_EQ(m1.left(), 2 + 2 * (w + g) - g + fm.horizontalAdvance(TimeSeparator()));
        const QRect panel = picker.InnerPanel()->geometry();
        // The inner panel is the font height plus 4 high, and its width reaches 2 pixels past S2's
        // right edge.
        EXPECT_EQ(panel.height(), fm.height() + 4);
        EXPECT_EQ(panel.width(),
                  picker.DigitField(TSPTimePickerCustom::S2)->geometry().right() + 3);
        const QRect up = picker.UpButton()->geometry();
        const QRect down = picker.DownButton()->geometry();
        EXPECT_EQ(up.left(), panel.right() + 1);
        // The up button takes half the panel's height plus one, and the down button fills the rest
        // below it. For a panel 20 high, up is 11 high and max(16, int(16.5)) = 16 wide.
        EXPECT_EQ(up.height(), panel.height() / 2 + 1);
        EXPECT_EQ(up.width(), std::max(16, static_cast<int>(1.5 * up.height())));
        EXPECT_EQ(down.top(), up.bottom() + 1);
        EXPECT_EQ(down.bottom(), panel.bottom());
        EXPECT_EQ(down.width(), up.width());
        // The picker is 2 pixels taller than the panel, and its width is the up button's right
        // edge plus 2.
        EXPECT_EQ(picker.height(), panel.height() + 2);
        EXPECT_EQ(picker.width(), up.right() + 2);

        // Without buttons the width is measured from the panel instead.
        picker.SetShowButtons(false);
        EXPECT_TRUE(picker.UpButton()->isHidden());
        EXPECT_EQ(picker.width(), panel.right() + 2);
    }
}

} // namespace
