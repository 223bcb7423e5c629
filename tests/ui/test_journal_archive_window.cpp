// The window's side of a journal that keeps damaged records and an archive of several locales:
// the Error event for a description put aside, the day's events under two month spellings,
// and the archive locale in the settings page and the settings file.
#include "MainWindowFixture.h"

#include "eventlog/EventLog.h"
#include "journal/JournalRecList.h"
#include "language/Lang.h"
#include "settings/CommonSettings.h"
#include "settings/IniFile32.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "ui/journal/JournalPageController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QShowEvent>
#include <QTreeWidget>

using namespace av;

namespace {

const TDateTime Day = EncodeDate(2026, 12, 11);

class JournalArchiveWindowTest : public TMainWindowTest {
protected:
    QString Write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QStringList Texts(const char* view) const {
        QStringList texts;
        auto* tree = Find<QTreeWidget>(QString::fromLatin1(view));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts.append(tree->topLevelItem(i)->text(2));
        return texts;
    }
    QStringList Starts() const {
        QStringList texts;
        auto* tree = Find<QTreeWidget>(QStringLiteral("FileView"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts.append(tree->topLevelItem(i)->text(0) + u'-' + tree->topLevelItem(i)->text(2));
        return texts;
    }

    avtest::TLocaleGuard FRussian{QLocale(QLocale::Russian, QLocale::Russia)};
    TScopedTestClock FClock{Day + EncodeTime(12, 0, 0)};
};

TEST_F(JournalArchiveWindowTest, ADamagedDescriptionIsReportedOnceAndItsSoundListed) {
    const QString folder = FWindow->Settings().RecordFolder(Day);
    Write(folder + QStringLiteral("20261211-093000.mp3"), "ID3");
    const QString inf = Write(folder + QStringLiteral("20261211-093000.inf"),
                              "FileName=20261211-093000.mp3\r\nStart=??\r\n");
    FWindow->JournalPage()->LoadJournal();
    FWindow->JournalPage()->SetJournalDate(Day);
    EXPECT_EQ(Starts(), QStringList{QStringLiteral("09:30:00-00:00:00")});

    const QStringList errors = avtest::EventTexts(FWindow->EventLog(), Day, TEventKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
              LangFormat(QStringLiteral("DescriptionDamaged"), {inf + QStringLiteral(".bad")}));
    EXPECT_TRUE(QFileInfo::exists(inf + QStringLiteral(".bad")));

    FWindow->JournalPage()->LoadJournal();
    EXPECT_EQ(avtest::EventTexts(FWindow->EventLog(), Day, TEventKind::Error).size(), 1);
    EXPECT_EQ(FWindow->Journal().Count(), 1);
}

TEST_F(JournalArchiveWindowTest, TheDaysEventsOfEveryMonthSpellingAreShown) {
    // Another process, under C, wrote its own month folder before this one existed.
    Write(FWindow->Settings().StorageFolder() + QStringLiteral("TxtLog/2026/December/20261211.log"),
          "MessTime=08:00:00\r\nMessType=ProgStart\r\nMessText=service\r\n");
    FClock->Set(Day + EncodeTime(9, 0, 0));
    FWindow->EventLog().WriteEvent(TEventKind::Info, QStringLiteral("desktop"), false);
    // The month folder already there is joined rather than a second one made.
    EXPECT_EQ(FWindow->EventLog().LogFilesOf(Day).size(), 1);
    FWindow->JournalPage()->SetJournalDate(Day);
    EXPECT_EQ(Texts("HistLogView"), (QStringList{"desktop", "service"}));

    // Two spellings side by side are one day.
    Write(FWindow->Settings().StorageFolder() + QStringLiteral("TxtLog/2026/Декабрь/20261211.log"),
          "MessTime=10:00:00\r\nMessType=Info\r\nMessText=later\r\n");
    FWindow->JournalPage()->RefreshJournal();
    EXPECT_EQ(Texts("HistLogView"), (QStringList{"later", "desktop", "service"}));
}

TEST_F(JournalArchiveWindowTest, TheArchiveLocaleIsChosenOnceStoredAndChangeable) {
    FWindow->SetPrompter(std::make_unique<avtest::TScriptedPrompter>(TMsgButton::Yes));
    auto* combo = Find<QComboBox>(QStringLiteral("Combo_ArchiveLocale"));
    ASSERT_NE(combo, nullptr);
    auto* caption = Find<QLabel>(QStringLiteral("Label_Combo_ArchiveLocale"));
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->text().isEmpty());

    FWindow->LoadSettings();
    const TIniFile32 first(FWindow->Settings().SettingsFile, false);
    EXPECT_EQ(first.ReadString(QStringLiteral("Auravox"), QStringLiteral("ArchiveLocale"), {}),
              QStringLiteral("ru_RU"));

    {
        // Another environment does not move the archive.
        const avtest::TLocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
        FWindow->LoadSettings();
        EXPECT_EQ(MonthName(12), QStringLiteral("Декабрь"));
        // The settings page comes into view.
        QShowEvent shown;
        QCoreApplication::sendEvent(combo, &shown);
        EXPECT_EQ(combo->currentData().toString(), QStringLiteral("ru_RU"));

        const int german = combo->findData(QStringLiteral("de_DE"));
        ASSERT_GE(german, 0);
        combo->setCurrentIndex(german);
        Q_EMIT combo->activated(german);
        EXPECT_EQ(MonthName(12), QStringLiteral("Dezember"));
        FWindow->SaveSettings();
    }
    const TIniFile32 saved(FWindow->Settings().SettingsFile, false);
    EXPECT_EQ(saved.ReadString(QStringLiteral("Auravox"), QStringLiteral("ArchiveLocale"), {}),
              QStringLiteral("de_DE"));
}

} // namespace
