/*
 * The main window around the recorder's core object. The constructor creates the core, builds the
 * menus, the three pages and the indicator area, and binds option controls to the core's options.
 * It then creates and connects the journal, playback, export, signal, schedule and menu parts in a
 * fixed order. The destructor stops the core's jobs and its signals, then deletes the controllers
 * and controls before the core.
 */
#include "ui/Auravox.h"

#include "audio/monitor/LptOutputs.h"
#include "audio/playback/FileDuration.h"
#include "language/Lang.h"
#include "time/Clock.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/journal/JournalPageController.h"
#include "ui/journal/PlaybackController.h"
#include "ui/language/Language.h"
#include "ui/mainwindow/IndicatorArea.h"
#include "ui/mainwindow/SettingsPage.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/mainwindow/TopBar.h"
#include "ui/mainwindow/TrayControl.h"
#include "ui/options/OptionBinder.h"
#include "ui/schedule/BlockPageController.h"
#include "ui/schedule/TimeListsController.h"
#include "ui/widgets/DirectoryEdit.h"

#include "settings/PathUtils.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace av {

// Options() in FBinder's initializer reads FCore. This works because FCore is declared before
// FBinder and so is built first.
TAuravox::TAuravox(TSettingsSources sources, std::unique_ptr<TCaptureBackend> backend,
                   QWidget* parent)
    : QMainWindow(parent),
      FCore(std::make_unique<TAuravoxCore>(std::move(sources), std::move(backend))),
      FTopBar(new TTopBar), FPageControl(new QTabWidget), FSettingsPage(new TSettingsPage),
      FStatusBar(new TStatusBar(this)), FBinder(new TOptionBinder(Options(), this)) {
    setObjectName(QStringLiteral("Auravox"));
    setWindowTitle(QStringLiteral("Auravox"));

    FControls.Menu = ui::CreateMainMenu(this);
    BuildLanguageMenu();

    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FControls.Record = ui::CreateRecordPage(FPageControl);
    FPageControl->addTab(FControls.Record.SheetRecord, QStringLiteral("Запись"));
    FControls.Journal = ui::CreateJournalPage(FPageControl);
    FPageControl->addTab(FControls.Journal.SheetLog, QStringLiteral("Журнал"));
    FControls.Settings = FSettingsPage->Controls();
    FPageControl->addTab(FSettingsPage, QStringLiteral("Настройки"));
    FIndicatorArea = new TIndicatorArea(Options(), FPageControl);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Panel_Client"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FTopBar);
    layout->addWidget(FIndicatorArea, 1);
    setCentralWidget(client);
    setStatusBar(FStatusBar);

    // "Wait" stays in the top bar and the status bar until the core reports a state.
    FTopBar->ShowState(LangText(QStringLiteral("Wait")), false);
    FTopBar->ShowClock(Clock().Now());
    FStatusBar->Panel(0)->setText(LangText(QStringLiteral("Wait")));

    // Binding runs after all three pages exist, so the binder can reach every control they hold.
    BindOptions();

    FCore->Prompter().SetTarget(std::make_unique<TDialogPrompter>(this));
    FCore->SetSoundLengthReader(DecodedSoundLength);
    FPlayTimer = new QTimer(this);
    FPlayTimer->setObjectName(QStringLiteral("PlayTimer"));
    FPlayTimer->setInterval(100);
    CreateJournalPart();
    CreatePlaybackPart();
    CreateExportPart();
    CreateSignalPanel();
    ConnectRecordControls();
    CreateScheduleEditors();
    ConnectCore();
    ConnectGeneralControls();
    ConnectUpdateCheck();
    ConnectAboutMenu();
    setWindowIcon(ProgramIcon());

    setMinimumSize(400, 350);
    // 650 x 568 is the client area; the menu bar lies outside it.
    resize(650, 568 + menuBar()->sizeHint().height());
    ApplyLanguageToWindow(this);
}

TAuravox::~TAuravox() {
    // Background jobs may still hand their results to the window: they end first.
    FCore->WaitForJobs();
    // No news of the core reaches the window while it comes apart.
    FCore->disconnect(this);
    // The controllers and controls go before the core whose lists and options they show.
    delete FPlayback;
    delete FJournalPage;
    delete FTimeLists;
    delete FBlockPage;
    delete FBinder;
    // The client widget holds the top bar and the indicator area. Taking and deleting it here
    // makes sure they go before FCore.reset.
    delete takeCentralWidget();
    FCore.reset();
}

void TAuravox::ConnectGeneralControls() {
    const TSettingsControls& settings = FControls.Settings;
    // The storage folder's edit (true) and the temporary folder's edit (false) each get their own
    // lambda, which tells ChangeFolder which of the two was picked.
    for (const bool storage : {false, true}) {
        TDirectoryEdit* edit = storage ? settings.Folder.DirEdit : settings.Folder.TmpDirEdit;
        connect(edit, &TDirectoryEdit::FolderPicked, this,
                [this, storage](const QString& folder) { FCore->ChangeFolder(storage, folder); });
    }
    connect(settings.SaveSett, &QPushButton::clicked, this, &TAuravox::SaveSettings);
    FTray = new TTrayControl(this, Options());
}

void TAuravox::BindOptions() {
    // The indicator area keeps the panel size itself: only one of the two is shown at a time.
    const QStringList missing = FBinder->BindAll(
        this, {QStringLiteral("Panel_Indicator_Width"), QStringLiteral("Panel_Indicator_Height")});
    // A renamed control leaves its option unedited, though still stored: the program keeps
    // recording, and says which options lost their control.
    if (!missing.isEmpty())
        qCritical("Options without a control: %s", qPrintable(missing.join(u',')));

    const TBlockPageControls& blocks = FControls.Settings.Mode.Blocks;
    // These options are bound by hand to the named property of a control.
    FBinder->Bind(QStringLiteral("TreeIndex"), FSettingsPage->Tree(), QStringLiteral("ItemIndex"));
    FBinder->Bind(QStringLiteral("WebPasswordHash"), FControls.Settings.Web.Edit_WebPassword,
                  QStringLiteral("Hash"));
    FBinder->Bind(QStringLiteral("LogBlocks_UseDate"), blocks.Button_UseDate,
                  QStringLiteral("Checked"));
    FBinder->Bind(QStringLiteral("LogBlocks_FewDays"), blocks.Button_FewDays,
                  QStringLiteral("Checked"));
    // One option per day button: LogBlocks_Day0, LogBlocks_Day1 and so on, as many as Button_Day
    // holds.
    for (std::size_t day = 0; day < blocks.Button_Day.size(); ++day)
        FBinder->Bind(QStringLiteral("LogBlocks_Day%1").arg(day), blocks.Button_Day[day],
                      QStringLiteral("Checked"));
}

} // namespace av
