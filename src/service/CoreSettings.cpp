// Loading and saving the persisted options and lists; the encoder list; a reload.
#include "service/AuravoxCore.h"

#include "app/RunMarker.h"
#include "encoders/EncoderSelection.h"
#include "files/TextFiles.h"
#include "language/Lang.h"
#include "options/FolderOptions.h"
#include "options/FormStorage.h"
#include "service/web/WebAccess.h"
#include "settings/IniFile32.h"

#include <cstdio>
#include <cstdlib>

namespace av {

namespace {

const QString Section = QStringLiteral("Auravox");

// The device name is kept beside the stored index: device order can change between runs (a USB
// device plugged in), the name does not.
const QString DevListName = QStringLiteral("DevList_DeviceName");
// The web access password's salted key; the password itself is never stored.
const QString WebPasswordHashName = QStringLiteral("WebPasswordHash");
const QString AutoRecordName = QStringLiteral("AutoRecord_Checked");

} // namespace

void TAuravoxCore::LoadSettings() {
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
        std::fprintf(stderr, "auravox: %s\n",
                     qUtf8Printable(LangText(QStringLiteral("LoadSettingsError"))));
        if (FExit)
            FExit(1);
        else
            std::exit(1);
    }
}

void TAuravoxCore::ReportDamagedSettings(const TSettingsDamage& damage) {
    const QString file = Settings().SettingsFile;
    // The next save rewrites the file from the options; TIniFile32 keeps the damaged file
    // before that (it may have done so already, when the option migration saved it).
    ReportErrorEvent(
        damage.Text(file) + u' ' +
        LangFormat(QStringLiteral("SettingsFileKept"), {TIniFile32::DamagedCopyName(file)}));
}

void TAuravoxCore::LoadEncoders() {
    FEncoderList.LoadFromFile(Settings().EncodersFile);
    // The stored choice is restored by the options after this; until then the list's own.
    Options().SetEncoderBox_ItemIndexSave(EncoderBoxFill(FEncoderList).ItemIndex);
    Q_EMIT EncodersLoaded();
}

void TAuravoxCore::LoadSettingsSteps(TSettingsDamage& damage) {
    ShowFoldersInOptions(Settings(), *FOptions);
    LoadEncoders();

    const TIniFile32 ini(Settings().SettingsFile, false);
    damage.UnreadableKeys = TFormStorage(*FOptions, Section).Load(ini);
    FOptions->SetWebPasswordHash(ini.ReadString(Section, WebPasswordHashName, {}));
    FRecorder->SetStoredDeviceName(ini.ReadString(Section, DevListName, {}));
    // No device chosen yet (a first start): the server's default one, now or when it comes.
    FRecorder->ChooseDefaultDeviceIfNone(false);
    ShowChosenDevice();
    // From here on a save writes what was read, never the defaults over it.
    FOptionsLoaded = true;
    if (FView.LoadView)
        FView.LoadView(ini, damage);
    damage.CheckLines(ini);
    // A locale chosen now is kept at once, so a restart under another locale reads the same
    // archive. A damaged file is left to the next save, which first keeps it aside as it was.
    if (Settings().LoadArchiveLocale(ini) && damage.IsEmpty()) {
        TIniFile32 stored(Settings().SettingsFile, false);
        Settings().SaveArchiveLocale(stored);
        if (!stored.Save())
            ReportErrorEvent(stored.LastError());
    }

    TakeFoldersFromOptions(*FOptions, Settings());
    ShowFoldersInOptions(Settings(), *FOptions);
    LoadJournal();
    // A damaged "AutoRecord" must not keep a recorder that was recording from starting again:
    // a folder with a run behind it (its marker, or records in the archive) takes "on".
    if (damage.UnreadableKeys.contains(AutoRecordName) &&
        (RunMarker().Unfinished() || RunMarker().EndedWithFinishingCutOff() ||
         FJournal.Count() > 0))
        FOptions->SetAutoRecord_Checked(true);
    FSchedule->LoadAll();
    FRecorder->ComputeNextStart();
    FRecorder->ComputeNextStop();
    Q_EMIT StateChanged();
}

void TAuravoxCore::ShowChosenDevice() {
    // DevList's index follows the recorder's choice, so the settings store what is recorded.
    const int chosen = FRecorder->ChosenDeviceIndex();
    if (chosen >= 0 && FOptions->DevList_ItemIndex() != chosen)
        FOptions->SetDevList_ItemIndex(chosen);
}

void TAuravoxCore::SaveSettings() {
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

bool TAuravoxCore::SaveSettingsSteps() {
    bool saved = true;
    TIniFile32 ini(Settings().SettingsFile, false);
    TFormStorage storage(*FOptions, Section);
    // Values that cannot be read are overwritten now; the file as it was is kept aside first.
    if (!storage.UnreadableKeys(ini).isEmpty())
        ini.MarkDamaged();
    storage.Save(ini);
    ini.WriteString(Section, WebPasswordHashName, FOptions->WebPasswordHash());
    Settings().SaveArchiveLocale(ini);
    const QList<TDSDevice> devices = FRecorder->Capture().Devices();
    const int device = FRecorder->ChosenDeviceIndex();
    if (device >= 0 && device < devices.size())
        ini.WriteString(Section, DevListName, devices[device].Name);
    if (FView.SaveView && !FView.SaveView(ini))
        saved = false;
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
    saved = FSchedule->SaveTimes(TScheduleLists::TSide::Stop) && saved;
    saved = FSchedule->SaveTimes(TScheduleLists::TSide::Start) && saved;
    return saved;
}

void TAuravoxCore::ReloadSettings() {
    WriteEvent(TEventKind::Info, LangText(QStringLiteral("SettingsReloaded")), false);
    TSettingsDamage damage;
    try {
        LoadEncoders();
        const TIniFile32 ini(Settings().SettingsFile, false);
        damage.UnreadableKeys = TFormStorage(*FOptions, Section).Load(ini);
        damage.CheckLines(ini);
        FOptions->SetWebPasswordHash(ini.ReadString(Section, WebPasswordHashName, {}));
        FRecorder->SetStoredDeviceName(ini.ReadString(Section, DevListName, {}));
        FRecorder->ChooseDefaultDeviceIfNone(true);
        ShowChosenDevice();
        FSchedule->LoadAll();
    } catch (const std::exception& e) {
        ReportErrorEvent(QString::fromUtf8(e.what()));
    }
    if (!damage.IsEmpty())
        ReportDamagedSettings(damage);
    FRecorder->ComputeNextStart();
    FRecorder->ComputeNextStop();
    // The certificate files may have been renewed on disk.
    FWeb->Restart();
    Q_EMIT StateChanged();
}

} // namespace av
