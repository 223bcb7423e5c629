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

#include <algorithm>
#include <cstdlib>

namespace av {

namespace {

const QString Section = QStringLiteral("Auravox");

// Device names are kept beside the stored indexes: device order can change between runs
// (a USB device plugged in), the names do not.
const QString DevListName = QStringLiteral("DevList_DeviceName");
const QString PlayDeviceName = QStringLiteral("Combo_PlayDevice_DeviceName");

// The window's own keys beside the options.
const QStringList WindowKeys = {QStringLiteral("FormLeft"), QStringLiteral("FormTop"),
                                QStringLiteral("FormWidth"), QStringLiteral("FormHeight"),
                                QStringLiteral("FormMaximized")};

// A key with a text that is no whole number or yes/no value: both defaults come back.
bool IsUnreadable(const TIniFile32& ini, const QString& key) {
    if (ini.ReadString(Section, key, {}).isEmpty())
        return false;
    if (key == QStringLiteral("FormMaximized"))
        return ini.ReadBool(Section, key, false) != ini.ReadBool(Section, key, true);
    return ini.ReadInteger(Section, key, 0) != ini.ReadInteger(Section, key, 1);
}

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
    TSettingsDamage damage;
    try {
        LoadSettingsSteps(damage);
    } catch (const std::exception& e) {
        loaded = false;
        ReportError(QString::fromUtf8(e.what()));
    }
    // After the folders are known, so the event lands in the operator's event log.
    if (!damage.IsEmpty())
        ReportDamagedSettings(damage);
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

void TAuravox::ReportDamagedSettings(const TSettingsDamage& damage) {
    const QString file = Settings().SettingsFile;
    // The next save rewrites the file from the controls; TIniFile32 keeps the damaged file
    // before that (it may have done so already, when the option migration saved it).
    ReportErrorEvent(
        damage.Text(file) + u' ' +
        LangFormat(QStringLiteral("SettingsFileKept"), {TIniFile32::DamagedCopyName(file)}));
}

void TAuravox::ReportErrorEvent(const QString& text) {
    qWarning("%s", qUtf8Printable(text));
    try {
        WriteEvent(TEventKind::Error, text, false);
    } catch (const std::exception& e) {
        // The event log could not take it (the same full disk): the live list still shows it.
        qWarning("%s", e.what());
        AddEventLine(TEventList::Live, TEventLine{TEventKind::Error, Clock().Now(), text, false});
    }
}

void TAuravox::LoadSettingsSteps(TSettingsDamage& damage) {
    FOptions->SetDirEdit_Text(Settings().StorageFolder());
    FOptions->SetTmpDirEdit_Text(Settings().RecordTempFolder());
    for (const auto& [section, view] : ColumnViews()) {
        if (view)
            LoadColumns(Settings().ColumnsFile, section, view, true);
    }
    LoadEncoders();

    const TIniFile32 ini(Settings().SettingsFile, false);
    damage.UnreadableKeys = TFormStorage(*FOptions, Section).Load(ini);
    for (const QString& key : WindowKeys) {
        if (IsUnreadable(ini, key))
            damage.UnreadableKeys.append(key);
    }
    damage.CheckLines(ini);
    // A locale chosen now is kept at once, so a restart under another locale reads the same
    // archive. A damaged file is left to the next save, which first keeps it aside as it was.
    if (Settings().LoadArchiveLocale(ini) && damage.IsEmpty()) {
        TIniFile32 stored(Settings().SettingsFile, false);
        Settings().SaveArchiveLocale(stored);
        if (!stored.Save())
            ReportErrorEvent(stored.LastError());
    }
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
    bool saved = false;
    try {
        saved = SaveSettingsSteps();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    }
    if (!saved)
        FPrompter->Show(LangText(QStringLiteral("SaveSettingsError")), TMsgKind::Warning,
                        TMsgButton::Ok);
}

bool TAuravox::SaveSettingsSteps() {
    bool saved = true;
    try {
        for (const auto& [section, view] : ColumnViews()) {
            if (view)
                SaveColumns(Settings().ColumnsFile, section, view);
        }
    } catch (const EInOutError& e) {
        // One report: the other views go to the same file.
        ReportErrorEvent(e.Message());
        saved = false;
    }
    TIniFile32 ini(Settings().SettingsFile, false);
    TFormStorage storage(*FOptions, Section);
    // Values that cannot be read are overwritten now; the file as it was is kept aside first.
    if (!storage.UnreadableKeys(ini).isEmpty() ||
        std::any_of(WindowKeys.cbegin(), WindowKeys.cend(),
                    [&ini](const QString& key) { return IsUnreadable(ini, key); }))
        ini.MarkDamaged();
    storage.Save(ini);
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
    // Lines that could not be read are not written again.
    ini.DropUnreadableLines();
    try {
        ini.UpdateFile();
    } catch (const EInOutError& e) {
        ReportErrorEvent(e.Message());
        ReportError(e.Message());
        saved = false;
    }
    // The lists report their own failures; they are tried even when the settings failed.
    saved = FTimeLists->SaveStopTimes() && saved;
    saved = FTimeLists->SaveStartTimes() && saved;
    return saved;
}

} // namespace av
