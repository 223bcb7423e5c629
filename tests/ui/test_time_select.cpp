// The search-by-time dialog: the moment it is shown with, what it gives back, Enter and Escape.
#include "support/TestSupport.h"
#include "ui/journal/TimeSelect.h"
#include "ui/widgets/TimePicker.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace av;

// SetDateTime takes the date and the time of day separately, and DateTime() gives back one value
// that equals EncodeDateTime of the same parts, while the date field shows only the date half.
TEST(TimeSelect, ShowsAndGivesBackDateAndTime) {
    TTimeSelect dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Поиск по времени"));
    EXPECT_EQ(dialog.TimeEdit()->objectName(), QStringLiteral("Edit_Time"));
    EXPECT_EQ(dialog.TimeEdit()->toolTip(), QStringLiteral("HH:MM:SS,MS"));
    dialog.SetDateTime(EncodeDate(2026, 12, 13), EncodeTime(10, 30, 15, 0));
    EXPECT_EQ(dialog.DateEdit()->date(), QDate(2026, 12, 13));
    EXPECT_DOUBLE_EQ(dialog.DateTime(), EncodeDateTime(2026, 12, 13, 10, 30, 15));
}

TEST(TimeSelect, EnterAcceptsAndEscapeCancels) {
    for (const bool enter : {true, false}) {
        QWidget parent;
        TDateTime result = -1;
        // SelectDateTime runs the dialog modally and blocks, so the keys come from a zero-delay
        // timer that fires inside the dialog's event loop; it finds the dialog as the active modal
        // widget, sets the time to 07:00 and then presses Return or Escape.
        QTimer::singleShot(0, [enter] {
            auto* dialog = qobject_cast<TTimeSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->TimeEdit()->SetTime(EncodeTime(7, 0, 0, 0));
            QTest::keyClick(dialog->DateEdit(), enter ? Qt::Key_Return : Qt::Key_Escape);
        });
        const bool ok = SelectDateTime(&parent, EncodeDateTime(2026, 12, 13, 9, 0, 0), result);
        EXPECT_EQ(ok, enter);
        // On Return, result keeps the date it was shown with (13 Dec 2026) and takes the new 07:00
        // time; on Escape, result keeps its starting -1.
        EXPECT_DOUBLE_EQ(result, enter ? EncodeDateTime(2026, 12, 13, 7, 0, 0) : -1.0);
    }
}
