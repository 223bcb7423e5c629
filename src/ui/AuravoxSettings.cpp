// Loading and saving the persisted options, the window position and the column widths.
#include "ui/Auravox.h"

#include "files/TextFiles.h"
#include "language/Lang.h"
#include "options/FormStorage.h"
#include "settings/IniFile32.h"
#include "settings/PathUtils.h"
#include "time/Clock.h"
#include "ui/journal/JournalPageController.h"
#include "ui/options/ColumnStorage.h"
#include "ui/schedule/BlockPageController.h"
#include "ui/schedule/TimeListsController.h"

#include <QComboBox>
#include <QDateEdit>
#include <QScreen>
#include <QTreeWidget>

#include <cstdlib>

namespace av {

namespace {

const QString Section = QStringLiteral("Auravox");

// Device names are kept beside the stored indexes: device order can change between runs
// (a USB device plugged in), the names do not.
const QString DevListName = QStringLiteral("DevList_DeviceName");
const QString PlayDeviceName = QStringLiteral("Combo_PlayDevice_DeviceName");

} // namespace

QList<std::pair<QString, QTreeWidget*>> TAuravox::ColumnViews() const {
    const auto view = [this](const char* name) {
        return findChild<QTreeWidget*>(QString::fromLatin1(name));
    };
    return {{QStringLiteral("LogView"), view("LogView")},
            {QStringLiteral("FileView"), view("FileView")},
            {QStringLiteral("HistoryView"), view("HistLogView")},
            {QStringLiteral("LogBlockView"), view("LogBlockView")}};
}

void TAuravox::LoadSettings() {
    bool loaded = true;
    try {
        LoadSettingsSteps();
    } catch (const std::exception& e) {
        loaded = false;
        ReportError(QString::fromUtf8(e.what()));
    }
    if (loaded)
        return;
    if (FPrompter->Show(LangText(QStringLiteral("LoadSettingsError")), TMsgKind::Warning,
                        TMsgButton::Yes | TMsgButton::No) != TMsgButton::Yes) {
        // Nothing is saved: the settings file stays as it was for a later look.
        if (FExit)
            FExit(1);
        else
            std::exit(1);
    }
}

void TAuravox::LoadSettingsSteps() {
    FOptions->SetDirEdit_Text(Settings().StorageFolder());
    FOptions->SetTmpDirEdit_Text(Settings().RecordTempFolder());
    for (const auto& [section, view] : ColumnViews()) {
        if (view)
            LoadColumns(Settings().ColumnsFile, section, view, true);
    }
    LoadEncoders();

    const TIniFile32 ini(Settings().SettingsFile, false);
    TFormStorage(*FOptions, Section).Load(ini);
    Settings().LoadArchiveLocale(ini);
    const int width = ini.ReadInteger(Section, QStringLiteral("FormWidth"), 0);
    const int height = ini.ReadInteger(Section, QStringLiteral("FormHeight"), 0);
    if (width >= minimumWidth() && height >= minimumHeight() && width <= 20000 && height <= 20000) {
        resize(width, height);
        move(ini.ReadInteger(Section, QStringLiteral("FormLeft"), x()),
             ini.ReadInteger(Section, QStringLiteral("FormTop"), y()));
    }
    if (ini.ReadBool(Section, QStringLiteral("FormMaximized"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
    if (auto* date = findChild<QDateEdit*>(QStringLiteral("Edit_Date")))
        date->setDate(ToQDate(Clock().Now()));

    RestoreDeviceByName(QStringLiteral("DevList"), ini.ReadString(Section, DevListName, {}));
    RestoreDeviceByName(QStringLiteral("Combo_PlayDevice"),
                        ini.ReadString(Section, PlayDeviceName, {}));
    auto* devices = findChild<QComboBox*>(QStringLiteral("DevList"));
    if (devices && devices->count() > 0 && devices->currentIndex() < 0)
        devices->setCurrentIndex(0);

    Settings().SetStorageFolder(FOptions->DirEdit_Text());
    FOptions->SetDirEdit_Text(Settings().StorageFolder());
    Settings().SetRecordTempFolder(FOptions->TmpDirEdit_Text());
    FOptions->SetTmpDirEdit_Text(Settings().RecordTempFolder());
    FJournalPage->LoadJournal();
    FTimeLists->LoadStopTimes();
    FTimeLists->LoadStartTimes();
    FBlockPage->LoadBlocks();
    RefreshStatus();
    FRecorder->ComputeNextStart();
    FRecorder->ComputeNextStop();
}

void TAuravox::RestoreDeviceByName(const QString& control, const QString& storedName) {
    auto* combo = findChild<QComboBox*>(control);
    if (!combo || storedName.isEmpty() || combo->currentText() == storedName)
        return;
    const int index = combo->findText(storedName, Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void TAuravox::SaveSettings() {
    try {
        SaveSettingsSteps();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
        FPrompter->Show(LangText(QStringLiteral("SaveSettingsError")), TMsgKind::Warning,
                        TMsgButton::Ok);
    }
}

void TAuravox::SaveSettingsSteps() {
    for (const auto& [section, view] : ColumnViews()) {
        if (view)
            SaveColumns(Settings().ColumnsFile, section, view);
    }
    TIniFile32 ini(Settings().SettingsFile, false);
    TFormStorage(*FOptions, Section).Save(ini);
    Settings().SaveArchiveLocale(ini);
    const QRect frame = normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.WriteInteger(Section, QStringLiteral("FormLeft"), frame.x());
    ini.WriteInteger(Section, QStringLiteral("FormTop"), frame.y());
    ini.WriteInteger(Section, QStringLiteral("FormWidth"), frame.width());
    ini.WriteInteger(Section, QStringLiteral("FormHeight"), frame.height());
    ini.WriteBool(Section, QStringLiteral("FormMaximized"), isMaximized());
    for (const auto& [control, key] :
         {std::pair{QStringLiteral("DevList"), DevListName},
          std::pair{QStringLiteral("Combo_PlayDevice"), PlayDeviceName}}) {
        if (auto* combo = findChild<QComboBox*>(control); combo && combo->currentIndex() >= 0)
            ini.WriteString(Section, key, combo->currentText());
    }
    if (!ini.Save())
        throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(Settings().SettingsFile));
    FTimeLists->SaveStopTimes();
    FTimeLists->SaveStartTimes();
}

} // namespace av
