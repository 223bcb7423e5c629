#include "ui/Auravox.h"

#include "app/TerminationSignals.h"
#include "audio/monitor/Beeper.h"
#include "audio/monitor/LptOutputs.h"
#include "audio/monitor/SignalMonitor.h"
#include "language/Lang.h"
#include "time/Clock.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/journal/JournalPageController.h"
#include "ui/language/Language.h"
#include "ui/mainwindow/IndicatorArea.h"
#include "ui/mainwindow/JournalPage.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/RecordPage.h"
#include "ui/mainwindow/SettingsPage.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/mainwindow/TopBar.h"
#include "ui/mainwindow/TrayControl.h"
#include "ui/options/OptionBinder.h"
#include "ui/widgets/DirectoryEdit.h"

#include "settings/PathUtils.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace av {

TAuravox::TAuravox(TSettingsSources sources, std::unique_ptr<TCaptureBackend> backend,
                   QWidget* parent)
    : QMainWindow(parent), FSettings(std::make_unique<TSettings>(std::move(sources))),
      FOptions(new TOptions(this)), FTopBar(new TTopBar), FPageControl(new QTabWidget),
      FSettingsPage(new TSettingsPage), FStatusBar(new TStatusBar(this)),
      FBinder(new TOptionBinder(*FOptions, this)) {
    setObjectName(QStringLiteral("Auravox"));
    setWindowTitle(QStringLiteral("Auravox"));
    // The folder fields show the settings' folders until stored ones are loaded.
    FOptions->SetDirEdit_Text(Settings().StorageFolder());
    FOptions->SetTmpDirEdit_Text(Settings().RecordTempFolder());

    ui::CreateMainMenu(this);
    BuildLanguageMenu();

    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FPageControl->addTab(ui::CreateRecordPage(FPageControl), QStringLiteral("Запись"));
    FPageControl->addTab(ui::CreateJournalPage(FPageControl), QStringLiteral("Журнал"));
    FPageControl->addTab(FSettingsPage, QStringLiteral("Настройки"));
    FIndicatorArea = new TIndicatorArea(*FOptions, FPageControl);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Panel_Client"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FTopBar);
    layout->addWidget(FIndicatorArea, 1);
    setCentralWidget(client);
    setStatusBar(FStatusBar);

    FTopBar->ShowState(LangText(QStringLiteral("Wait")), false);
    FTopBar->ShowClock(Clock().Now());
    FStatusBar->Panel(0)->setText(LangText(QStringLiteral("Wait")));

    BindOptions();

    FPrompter = std::make_unique<TPrompterProxy>();
    FPrompter->SetTarget(std::make_unique<TDialogPrompter>(this));
    // Event lines reach the lists through the main thread's queue; the writer never waits.
    FEventLog =
        std::make_unique<TEventLog>(Settings(), [this](TEventList list, const TEventLine& line) {
            QMetaObject::invokeMethod(
                this, [this, list, line] { AddEventLine(list, line); }, Qt::QueuedConnection);
        });
    CreateTimers();
    CreateStoragePart();
    CreateSpacePart();
    CreatePlaybackPart();
    CreateSignalMonitor();
    CreateRecorder(std::move(backend));
    CreateScheduleEditors();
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
    // Background jobs use the window's members (journal, event log, options): they end first.
    FJobs.WaitForAll();
    // The capture stops first, so no chunk arrives while the window comes apart.
    FRecorder.reset();
    // The controls go before the options they are bound to.
    delete FBinder;
    delete takeCentralWidget();
}

void TAuravox::ConnectGeneralControls() {
    // The settings follow the folder options, also when they are loaded.
    connect(FOptions, &TOptions::Changed, this, [this](const QString& name) {
        if (name == QStringLiteral("DirEdit_Text") && !FOptions->DirEdit_Text().isEmpty())
            Settings().SetStorageFolder(FOptions->DirEdit_Text());
        else if (name == QStringLiteral("TmpDirEdit_Text") &&
                 !FOptions->TmpDirEdit_Text().isEmpty())
            Settings().SetRecordTempFolder(FOptions->TmpDirEdit_Text());
    });
    for (const bool storage : {false, true}) {
        auto* edit = findChild<TDirectoryEdit*>(storage ? QStringLiteral("DirEdit")
                                                        : QStringLiteral("TmpDirEdit"));
        connect(edit, &TDirectoryEdit::FolderPicked, this,
                [this, storage](const QString& folder) { FolderPicked(storage, folder); });
    }
    connect(findChild<QPushButton*>(QStringLiteral("SaveSett")), &QPushButton::clicked, this,
            &TAuravox::SaveSettings);
    FTray = new TTrayControl(this, *FOptions);
    FTerminationSignals = new TTerminationSignals(this);
    connect(FTerminationSignals, &TTerminationSignals::CloseRequested, this,
            &TAuravox::CloseWithoutQuestion);
}

void TAuravox::FolderPicked(bool storage, const QString& folder) {
    if (IsRecording()) {
        if (!FPrompter->Ask(LangText(QStringLiteral("StopRecordQuestion"))))
            return;
        FRecorder->StopRecording(false);
    }
    if (storage) {
        FOptions->SetDirEdit_Text(WithSlash(folder));
        FJournalPage->LoadJournal();
        FJournalPage->RefreshJournal();
    } else {
        FOptions->SetTmpDirEdit_Text(WithSlash(folder));
    }
    // The operator's choice is where the folders belong from now on.
    FStorageSpace->NoteFolders();
}

void TAuravox::BindOptions() {
    // The indicator area keeps the panel size itself: only one of the two is shown at a time.
    const QStringList missing = FBinder->BindAll(
        this, {QStringLiteral("Panel_Indicator_Width"), QStringLiteral("Panel_Indicator_Height")});
    if (!missing.isEmpty())
        qWarning("Options without a control: %s", qPrintable(missing.join(u',')));

    FBinder->Bind(QStringLiteral("TreeIndex"), FSettingsPage->Tree(), QStringLiteral("ItemIndex"));
    FBinder->Bind(QStringLiteral("LogBlocks_UseDate"),
                  findChild<QObject*>(QStringLiteral("Button_UseDate")), QStringLiteral("Checked"));
    FBinder->Bind(QStringLiteral("LogBlocks_FewDays"),
                  findChild<QObject*>(QStringLiteral("Button_FewDays")), QStringLiteral("Checked"));
    for (int day = 0; day <= 7; ++day)
        FBinder->Bind(QStringLiteral("LogBlocks_Day%1").arg(day),
                      findChild<QObject*>(QStringLiteral("Button_Day%1").arg(day)),
                      QStringLiteral("Checked"));
}

} // namespace av
