#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace av {

class TDataFolderLock;
class TIniFile32;

// What a process does with its data folder: a recorder owns it for its run (locks it and empties
// its scratch folder); a reader (the export of a range) only reads the settings and the archive
// beside a running recorder.
enum class TDataFolderUse { Record, Read };

// What the settings are derived from. FromApplication() reads the running process; tests give
// their own program path, arguments and data location.
struct TSettingsSources {
    QString ExecutablePath; // absolute path of the running program
    QStringList Arguments;  // command-line arguments without the program path
    QString Title;          // the application title, "Auravox"
    // The all-users data location; unset means the system's generic data location.
    std::optional<QString> CommonDataRoot;
    // Waits the start delay in milliseconds; unset means waiting while handling events.
    std::function<void(int)> Wait;
    TDataFolderUse Use = TDataFolderUse::Record;

    static TSettingsSources FromApplication();
};

// General values: program identity, program folder, data folder and INI folder. The most
// derived class calls Init() from its constructor.
// The file that marks a scratch folder as made by this program.
inline constexpr char ScratchMarkerName[] = ".auravox-scratch";

class TCommonSettings {
public:
    explicit TCommonSettings(TSettingsSources sources);
    virtual ~TCommonSettings() = default;
    TCommonSettings(const TCommonSettings&) = delete;
    TCommonSettings& operator=(const TCommonSettings&) = delete;

    QString AppFolder;        // holds Ini_Def/, Language/, Encoders/
    QString AppName;          // executable name without extension
    QString AppTitle;         // "Auravox"
    QString Version;          // "major.minor.release.build"
    QString IniDefFolder;     // default INI files copied on first start
    QString CommonDataFolder; // all-users data folder + "Tessaro/" + title
    QString DataFolder;       // settings and scratch; see ChooseDataFolder
    QString IniFolder;        // DataFolder + "Ini/"
    QString TempFolder;       // DataFolder + "Temp/", emptied at every recorder's start when ours
    QString LanguageFolder;   // AppFolder + "Language/"
    QString ColumnsFile;      // IniFolder + AppName + "_Columns.ini"
    QString WhatsNewFile;     // AppFolder + "WhatsNew.txt"
    QString HomeUrl;          // the vendor's web site, asked for the version file
    QString HelpFile;         // AppFolder + AppName + ".chm"; the main window replaces it

    const TSettingsSources& Sources() const { return FSources; }

protected:
    virtual void Init();
    // Empties the scratch folder when this program made it (its marker file is there) and makes
    // it anew with the marker; a folder of that name made by someone else is left alone.
    static void PrepareScratchFolder(const QString& folder);

private:
    void ChooseDataFolder();

    TSettingsSources FSources;
};

// The month folders of a year folder ("<year>/") that spell the month in any locale, the archive
// locale's spelling first; each ends with "/".
QStringList MonthFoldersIn(const QString& yearFolder, int month);

// The recorder's own folders and files on top of the general values.
class TSettings : public TCommonSettings {
public:
    explicit TSettings(TSettingsSources sources);
    ~TSettings() override;

    QString ProductCaption; // "AURAVOX", shown by the about box
    QString SettingsFile;   // IniFolder + "AuravoxSet.ini"
    QString StopTimesFile;  // IniFolder + "StopTimes.ini"
    QString StartTimesFile; // IniFolder + "StartTimes.ini"
    QString LogBlocksFile;  // IniFolder + "LogBlocks.ini"
    QString EncodersFile;   // AppFolder + "Encoders/Encoders.ini"

    // The storage and recording folders change during a run (options loaded, folder picked)
    // while worker threads read them, so they are guarded. Values end with "/".
    QString StorageFolder() const;
    QString RecordTempFolder() const;
    void SetStorageFolder(const QString& folder);
    void SetRecordTempFolder(const QString& folder);

    // StorageFolder + "Record/yyyy/Month/dd/" of the moment. Month is the archive locale's
    // month name, unless the year already has that month's folder under another locale's
    // spelling, which is then used.
    QString RecordFolder(double moment) const;
    // StorageFolder + "TxtLog/yyyy/Month/" of the moment, Month chosen the same way.
    QString TxtLogFolder(double moment) const;
    // The day's existing event log files under every spelling of its month.
    QStringList LogFiles(double day) const;

    // "ArchiveLocale" of the section [Auravox]: the locale of the archive's folder names,
    // description files and event logs. Missing on the first start, when the process's locale
    // is chosen; true then, and the caller writes it to the settings file at once (it knows
    // whether the file must be kept aside as damaged first). Sets ArchiveLocale().
    bool LoadArchiveLocale(const TIniFile32& ini);
    void SaveArchiveLocale(TIniFile32& ini) const;

    // Copies every "*.ini" of IniDefFolder that IniFolder lacks. With reportFailures a failed
    // copy raises ESettingsError; without, it is passed over.
    void CopyDefaultIniFiles(bool reportFailures) const;

protected:
    void Init() override;

private:
    void MigrateOptions() const;
    QString YearFolder(const QString& tree, double moment) const;

    // A recorder's hold on the data folder, taken before anything in it is touched.
    void ClaimDataFolder();

    std::unique_ptr<TDataFolderLock> FLock; // held for the whole run by a recorder
    bool FSetsArchiveLocale = false;
    mutable QMutex FFolderLock;
    QString FStorageFolder;
    QString FRecordTempFolder;
};

} // namespace av
