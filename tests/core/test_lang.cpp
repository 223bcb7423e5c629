/*
 * Checks the message table behind LangText, LangFormat, FillPlaceholders and DayName. A lookup
 * ignores key case and falls back to the key itself. Placeholders are filled in order, and day
 * numbers 0 to 7 map to built-in names. Set edits existing lines in place or appends new ones.
 * Tests on the shared MessageTable() call Reset first, so overrides made by other tests do not
 * leak in.
 */
#include "language/Lang.h"

#include <gtest/gtest.h>

using namespace av;

TEST(Lang, LookupFallsBackToTheKey) {
    MessageTable().Reset();
    EXPECT_EQ(LangText(QStringLiteral("NoSignal")), QStringLiteral("НЕТ СИГНАЛА"));
    EXPECT_EQ(LangText(QStringLiteral("nosignal")), QStringLiteral("НЕТ СИГНАЛА"));
    EXPECT_EQ(LangText(QStringLiteral("Question")), QStringLiteral("Вопрос"));
    EXPECT_EQ(LangText(QStringLiteral("NoSuchKey")), QStringLiteral("NoSuchKey"));
}

TEST(Lang, FormatFillsPlaceholdersInOrder) {
    MessageTable().Reset();
    EXPECT_EQ(LangFormat(QStringLiteral("SignalFound"), {QStringLiteral("00:01:05")}),
              QStringLiteral("Cигнал найден! Время отсутсвия сигнала: 00:01:05."));
    // The cases show the rules: %% gives one %, and a %s with no argument left becomes empty.
    // Other % sequences and a lone trailing % stay as written, and argument text is not scanned
    // again.
    const struct {
        const char* Pattern;
        std::initializer_list<QString> Arguments;
        const char* Expected;
    } cases[] = {
        {"%s and %s", {QStringLiteral("a"), QStringLiteral("b")}, "a and b"},
        {"100%% of %s", {QStringLiteral("x")}, "100% of x"},
        {"%s, %s", {QStringLiteral("only")}, "only, "},
        {"%d stays; %s", {QStringLiteral("a%sb")}, "%d stays; a%sb"},
        {"trailing %", {}, "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillPlaceholders(QString::fromUtf8(c.Pattern), c.Arguments),
                  QString::fromUtf8(c.Expected))
            << c.Pattern;
}

TEST(Lang, DayNames) {
    MessageTable().Reset();
    EXPECT_EQ(DayName(0), LangText(QStringLiteral("AnyDay")));
    EXPECT_EQ(DayName(1), LangText(QStringLiteral("Monday")));
    EXPECT_EQ(DayName(7), LangText(QStringLiteral("Sunday")));
    EXPECT_NE(DayName(1), QStringLiteral("Monday")) << "built-in Russian name expected";
    EXPECT_EQ(DayName(-1), QString());
    EXPECT_EQ(DayName(8), QString());
}

TEST(Lang, TableOverridesKeepOrderAndAddNewKeysAtTheEnd) {
    TMessageTable table;
    const QStringList before = table.Lines();
    table.Set(QStringLiteral("NOSIGNAL"), QStringLiteral("NO SIGNAL"));
    table.Set(QStringLiteral("Extra"), QStringLiteral("extra text"));
    const QStringList after = table.Lines();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.last(), QStringLiteral("Extra=extra text"));
    // Setting NOSIGNAL changed the existing line but kept its spelling NoSignal, so keys match
    // without regard to case.
    EXPECT_TRUE(after.contains(QStringLiteral("NoSignal=NO SIGNAL")));
    EXPECT_EQ(table.Find(QStringLiteral("nosignal")), QStringLiteral("NO SIGNAL"));
    table.Reset();
    EXPECT_EQ(table.Lines(), before);
}
