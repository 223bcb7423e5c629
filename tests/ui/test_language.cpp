// Language files: the menu lists them, a choice translates the windows and the messages and is
// remembered, and the entries of a window section reach the right widgets.
#include "MainWindowFixture.h"
#include "app/Prompt.h"
#include "language/Lang.h"
#include "language/LanguageFiles.h"
#include "settings/IniFile32.h"
#include "ui/language/Language.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

using namespace av;

namespace {

const QByteArray English = "[Language]\r\n"
                           "Language=English\r\n"
                           "HelpFile=auravox_en.chm\r\n"
                           "[Auravox]\r\n"
                           "Auravox.Caption=Air check recorder\r\n"
                           "Auravox.Button_StartRecord.Caption=NEW ## RECORD\r\n"
                           "Auravox.Button_StartRecord.Hint=Start a record [ F5 ]\r\n"
                           "Auravox.InMonoBox.Items=Mono one\r\n"
                           "Auravox.FileView.Columns=Start;Stop;;Name;Format;Extra\r\n"
                           "Auravox.NoSuchButton.Caption=lost\r\n"
                           "Auravox.Button_StopRecord.Caption=\r\n"
                           "Auravox.Language.Section=Other\r\n"
                           "Auravox.MLanguage.Caption=Язык\r\n"
                           "[Messages]\r\n"
                           "NoSignal=NO SIGNAL\r\n"
                           "FileNotFound=File not found: ## %s.\r\n"
                           "BrandNewKey=new\r\n";

class LanguageTest : public TLanguageWindowTest {
protected:
    void SetUp() override {
        Program.Write(QStringLiteral("Language/Auravox_1_Unnamed.lng"),
                      "[Messages]\r\nNoSignal=unnamed\r\n");
        Program.Write(QStringLiteral("Language/Auravox_2_English.lng"), English);
        Program.Write(QStringLiteral("Language/Other_German.lng"),
                      "[Language]\r\nLanguage=Deutsch\r\n");
        TLanguageWindowTest::SetUp();
    }

    QList<QAction*> LanguageEntries() const {
        QList<QAction*> entries;
        for (QAction* action : Find<QMenu>(QStringLiteral("MLanguage"))->actions())
            if (!action->isSeparator())
                entries.append(action);
        return entries;
    }
};

} // namespace

TEST_F(LanguageTest, TheMenuOffersNamedFilesAndAChoiceTranslatesWindowsAndMessages) {
    const QList<QAction*> entries = LanguageEntries();
    ASSERT_EQ(entries.size(), 2) << "a file without a language name is not offered";
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Default (Russian)"));
    EXPECT_TRUE(entries[0]->isChecked());
    EXPECT_EQ(entries[1]->text(), QStringLiteral("English"));

    auto* start = Find<QPushButton>(QStringLiteral("Button_StartRecord"));
    auto* stop = Find<QPushButton>(QStringLiteral("Button_StopRecord"));
    auto* mono = Find<QComboBox>(QStringLiteral("InMonoBox"));
    mono->setCurrentIndex(1);
    const QString stereo = mono->itemText(1);
    const QString stopCaption = stop->text();
    entries[1]->trigger();

    EXPECT_EQ(FWindow->windowTitle(), QStringLiteral("Air check recorder"));
    EXPECT_EQ(start->text(), QStringLiteral("NEW\nRECORD"));
    EXPECT_EQ(start->toolTip(), QStringLiteral("Start a record [ F5 ]"));
    EXPECT_EQ(mono->itemText(0), QStringLiteral("Mono one"));
    EXPECT_EQ(mono->itemText(1), stereo) << "a line the value does not reach stays";
    EXPECT_EQ(mono->currentIndex(), 1);
    EXPECT_EQ(stop->text(), stopCaption) << "an empty value changes nothing";
    EXPECT_EQ(Find<QMenu>(QStringLiteral("MLanguage"))->title(), QStringLiteral("Язык"));
    auto* files = Find<QTreeWidget>(QStringLiteral("FileView"));
    EXPECT_EQ(files->headerItem()->text(0), QStringLiteral("Start"));
    EXPECT_EQ(files->headerItem()->text(2), QString()) << "two separators give an empty item";
    EXPECT_EQ(files->columnCount(), 5) << "extra items add no column";
    auto* language = FWindow->findChild<TLanguage*>();
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->Section, QStringLiteral("Auravox"))
        << "the component translates not itself";
    EXPECT_EQ(language->SavedLanguageName, QStringLiteral("English"));
    EXPECT_EQ(language->HelpFile, QStringLiteral("auravox_en.chm"));

    EXPECT_EQ(LangText(QStringLiteral("NoSignal")), QStringLiteral("NO SIGNAL"));
    EXPECT_EQ(LangFormat(QStringLiteral("FileNotFound"), {QStringLiteral("/a.mp3")}),
              QStringLiteral("File not found:\r\n/a.mp3."));
    EXPECT_EQ(LangText(QStringLiteral("BrandNewKey")), QStringLiteral("new"));
    EXPECT_EQ(LangText(QStringLiteral("Record")), QStringLiteral("ЗАПИСЬ"))
        << "keys the file does not name keep their texts";

    // The choice is stored as the file's full path, and saving the options keeps it.
    FWindow->SaveSettings();
    const TIniFile32 stored(FWindow->Settings().SettingsFile, false);
    EXPECT_EQ(stored.ReadString(QStringLiteral("Language"), QStringLiteral("Language"), {}),
              Program.Path() + QStringLiteral("Language/Auravox_2_English.lng"));
}

namespace {

// A stored choice: the next start comes up translated.
class StoredLanguageTest : public LanguageTest {
protected:
    void BeforeWindow() override {
        Data.Write(QStringLiteral("Tessaro/Auravox/Data/Ini/AuravoxSet.ini"),
                   "[Language]\r\nLanguage=Language/Auravox_2_English.lng\r\n");
    }
};

} // namespace

TEST_F(StoredLanguageTest, AStoredChoiceRelativeToTheProgramTranslatesAtStart) {
    EXPECT_EQ(FWindow->windowTitle(), QStringLiteral("Air check recorder"));
    EXPECT_EQ(LangText(QStringLiteral("NoSignal")), QStringLiteral("NO SIGNAL"));
    EXPECT_TRUE(LanguageEntries()[1]->isChecked());
    EXPECT_FALSE(LanguageEntries()[0]->isChecked());
}

TEST_F(StoredLanguageTest, BackToTheBuiltInTextsAsksAndRestarts) {
    auto prompter = std::make_unique<avtest::TScriptedPrompter>();
    prompter->Answers = {TMsgButton::No, TMsgButton::Yes};
    avtest::TScriptedPrompter* asked = prompter.get();
    FWindow->SetPrompter(std::move(prompter));
    LanguageEntries()[0]->trigger();
    EXPECT_EQ(asked->Texts, QStringList{LangText(QStringLiteral("NeedRestart"))});
    EXPECT_FALSE(FWindow->RestartRequested());
    EXPECT_TRUE(LanguageEntries()[1]->isChecked()) << "No keeps the language in use";

    LanguageEntries()[0]->trigger();
    EXPECT_TRUE(FWindow->RestartRequested());
    const TIniFile32 stored(FWindow->Settings().SettingsFile, false);
    EXPECT_EQ(stored.ReadString(QStringLiteral("Language"), QStringLiteral("Language"),
                                QStringLiteral("unset")),
              QStringLiteral("unset"))
        << "the empty choice reads as no value";
}

TEST(LanguageFiles, ItemsAndLineBreaks) {
    const struct {
        const char* Value;
        QStringList Items;
    } cases[] = {
        {"a;b;", {"a", "b"}},
        {"a;;b", {"a", "", "b"}},
        {" a ; b ;  ", {"a", "b"}},
        {"a;b; c", {"a", "b", "c"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitItems(QString::fromUtf8(c.Value), QStringLiteral(";")), c.Items) << c.Value;
    EXPECT_EQ(DecodeLineBreaks(QStringLiteral("one ## two ## three"), QStringLiteral(" ## "),
                               QStringLiteral("\n")),
              QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(
        DecodeLineBreaks(QStringLiteral("a##b"), QStringLiteral(" ## "), QStringLiteral("\n")),
        QStringLiteral("a##b"));
}
