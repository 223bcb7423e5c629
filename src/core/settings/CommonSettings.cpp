/*
 * Works out where the program's resources, settings, scratch files and archive live, and keeps the
 * file paths built from them. TCommonSettings::Init waits for any requested delay, then finds the
 * program folder and picks the data folder, in that order, because later paths are built from
 * IniFolder. TSettings adds archive storage paths, guarded by a mutex, and claims the data folder
 * before emptying its scratch folder. It then migrates an old option and copies missing default
 * ini files. Month folders are matched across locale spellings, so one archive serves processes
 * that run under different locales.
 */
#include "settings/CommonSettings.h"

#include "Errors.h"
#include "language/Lang.h"
#include "language/LanguageFiles.h"
#include "settings/CommandLine.h"
#include "settings/DataFolderLock.h"
#include "settings/IniFile32.h"
#include "settings/PathUtils.h"
#include "time/LocaleFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace av {

namespace {

// The platform's number of the all-users application data folder, kept in the failure text.
constexpr int CommonAppDataId = 35;

// Sleeps in slices of at most 100 ms and processes events between them, so a long startup delay
// does not freeze the event loop; the last slice is cut to the time that remains.
void WaitHandlingEvents(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(100, ms - timer.elapsed())));
    }
}

// The title as a folder name: no "!", '"', "/", "?" or "\", no surrounding blanks.
QString TitleFolderName(QString title) {
    // "Rec?Tool!" becomes "RecTool".
    for (const QChar c : {u'!', u'"', u'/', u'?', u'\\'})
        title.remove(c);
    return title.trimmed();
}

// The program folder is the one that holds the resource folders: beside the executable in a
// build tree or portable copy, ../share/auravox/ when installed.
QString FindAppFolder(const QString& executableFolder) {
    // A folder that holds Ini_Def counts as the program folder; when neither candidate has one,
    // the executable's folder is used anyway.
    if (QFileInfo(executableFolder + QStringLiteral("Ini_Def")).isDir())
        return executableFolder;
    const QString installed =
        WithSlash(QDir::cleanPath(executableFolder + QStringLiteral("../share/auravox")));
    if (QFileInfo(installed + QStringLiteral("Ini_Def")).isDir())
        return installed;
    return executableFolder;
}

// The folder of a month in a year folder. A month already there under another locale's
// spelling is used rather than a second folder beside it, so processes running under other
// locales keep one archive.
QString MonthFolderIn(const QString& yearFolder, int month) {
    // The locale's own spelling wins whenever that folder exists. If none exists under any
    // spelling, the own-spelling path is returned without being created.
    const QString own = MonthName(month);
    if (QFileInfo(yearFolder + own).isDir())
        return yearFolder + own + u'/';
    const QStringList present = MonthFoldersIn(yearFolder, month);
    return present.isEmpty() ? yearFolder + own + u'/' : present.constFirst();
}

const QString SettingsSection = QStringLiteral("Auravox");
const QString ArchiveLocaleKey = QStringLiteral("ArchiveLocale");

} // namespace

QStringList MonthFoldersIn(const QString& yearFolder, int month) {
    QStringList folders;
    const QString own = MonthName(month);
    const QStringList names =
        QDir(yearFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // The own spelling is prepended and other spellings are appended in name order, so callers
    // that take the first entry prefer the current locale's folder.
    for (const QString& name : names) {
        if (name == own) {
            folders.prepend(yearFolder + name + u'/');
            continue;
        }
        if (MonthNumberOfName(name) == month)
            folders.append(yearFolder + name + u'/');
    }
    return folders;
}

TSettingsSources TSettingsSources::FromApplication() {
    TSettingsSources sources;
    sources.ExecutablePath = QCoreApplication::applicationFilePath();
    // Drops the first argument, the program path, so only real options are parsed.
    sources.Arguments = QCoreApplication::arguments().mid(1);
    sources.Title = QCoreApplication::applicationName();
    return sources;
}

TCommonSettings::TCommonSettings(TSettingsSources sources) : FSources(std::move(sources)) {
    // Callers may supply their own Wait, for example to skip the delay; otherwise the
    // event-processing wait is used.
    if (!FSources.Wait)
        FSources.Wait = WaitHandlingEvents;
}

void TCommonSettings::Init() {
    const int delay = TCommandLine(FSources.Arguments).DelayMs();
    // The delay runs before any folder is touched, so nothing is read until the wait is over.
    if (delay > 0)
        FSources.Wait(delay);

    const QFileInfo exe(FSources.ExecutablePath);
    AppFolder = FindAppFolder(WithSlash(exe.absolutePath()));
    AppName = exe.completeBaseName();
    AppTitle = FSources.Title;
    Version = QStringLiteral(AURAVOX_VERSION_TEXT);
    IniDefFolder = AppFolder + QStringLiteral("Ini_Def/");
    // Must run before ColumnsFile is built, because that path uses IniFolder, which
    // ChooseDataFolder sets.
    ChooseDataFolder();
    LanguageFolder = AppFolder + QStringLiteral("Language/");
    ColumnsFile = IniFolder + AppName + QStringLiteral("_Columns.ini");
    WhatsNewFile = AppFolder + QStringLiteral("WhatsNew.txt");
    HomeUrl = QStringLiteral("https://auravox.tessaro.example/");
    HelpFile = AppFolder + AppName + QStringLiteral(".chm");
}

void TCommonSettings::ChooseDataFolder() {
    // A CommonDataRoot given in the sources replaces the system location; an empty result aborts
    // startup with ESettingsError.
    const QString root =
        FSources.CommonDataRoot
            ? *FSources.CommonDataRoot
            : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (root.isEmpty())
        throw ESettingsError(
            QStringLiteral("Special folder path not found [%1]!").arg(CommonAppDataId));
    CommonDataFolder =
        WithSlash(root) + QStringLiteral("Tessaro/") + WithSlash(TitleFolderName(AppTitle));

    const auto data = TCommandLine(FSources.Arguments).Option(QStringLiteral("Data"));
    if (data) {
        // "/Data" takes precedence, and a relative value is resolved against AppFolder, not the
        // working directory.
        DataFolder = WithSlash(ResolvePath(AppFolder, *data));
    } else if (QFileInfo(AppFolder + QStringLiteral("Ini")).isDir()) {
        DataFolder = AppFolder;
    } else {
        DataFolder = CommonDataFolder + QStringLiteral("Data/");
        QDir().mkpath(DataFolder);
    }
    // The error-report window keeps its crash log in DataFolder.
    IniFolder = DataFolder + QStringLiteral("Ini/");
    TempFolder = DataFolder + QStringLiteral("Temp/");
}

void TCommonSettings::PrepareScratchFolder(const QString& folder) {
    const QString marker = folder + QString::fromLatin1(ScratchMarkerName);
    // Emptied only when this program made it: "/Data=$HOME" must not wipe the user's ~/Temp.
    if (QFileInfo(folder).isDir() && !QFileInfo::exists(marker))
        return;
    DeleteFolderTree(folder);
    if (QDir().mkpath(folder)) {
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly))
            file.write("Scratch files of Auravox; emptied at every start.\n");
    }
}

TSettings::TSettings(TSettingsSources sources) : TCommonSettings(std::move(sources)) {
    Init();
    // Init already copied defaults without reporting; this second pass copies only the files still
    // missing and throws when one cannot be copied.
    CopyDefaultIniFiles(true);
}

void TSettings::Init() {
    TCommonSettings::Init();
    ProductCaption = QStringLiteral("AURAVOX");
    // Defaults under DataFolder: an installed program folder is not writable.
    SetStorageFolder(DataFolder + QStringLiteral("Log/"));
    SetRecordTempFolder(DataFolder + QStringLiteral("TmpRec/"));
    SettingsFile = IniFolder + QStringLiteral("AuravoxSet.ini");
    StopTimesFile = IniFolder + QStringLiteral("StopTimes.ini");
    StartTimesFile = IniFolder + QStringLiteral("StartTimes.ini");
    EncodersFile = AppFolder + QStringLiteral("Encoders/Encoders.ini");
    LogBlocksFile = IniFolder + QStringLiteral("LogBlocks.ini");
    // The lock is claimed before the scratch folder is emptied; a folder already in use makes
    // ClaimDataFolder throw, so another running process's Temp is never wiped.
    if (Sources().Use == TDataFolderUse::Record) {
        ClaimDataFolder();
        PrepareScratchFolder(TempFolder);
    }
    // The Ini folder must exist before MigrateOptions opens the settings file inside it.
    EnsureFolderOf(SettingsFile);
    MigrateOptions();
    CopyDefaultIniFiles(false);
}

QString TSettings::StorageFolder() const {
    // Every read and write of the two folder strings takes FFolderLock, so a reader never sees a
    // string halfway through assignment.
    QMutexLocker lock(&FFolderLock);
    return FStorageFolder;
}

QString TSettings::RecordTempFolder() const {
    QMutexLocker lock(&FFolderLock);
    return FRecordTempFolder;
}

void TSettings::SetStorageFolder(const QString& folder) {
    QMutexLocker lock(&FFolderLock);
    FStorageFolder = WithSlash(folder);
}

void TSettings::SetRecordTempFolder(const QString& folder) {
    QMutexLocker lock(&FFolderLock);
    FRecordTempFolder = WithSlash(folder);
}

QString TSettings::RecordFolder(double moment) const {
    // Builds the storage folder, then "Record/", the year, the month folder in whatever spelling
    // already exists, and finally the two-digit day.
    return MonthFolderIn(YearFolder(QStringLiteral("Record/"), moment), ToQDate(moment).month()) +
           FormatDateTime(QStringLiteral("dd"), moment) + u'/';
}

QString TSettings::TxtLogFolder(double moment) const {
    return MonthFolderIn(YearFolder(QStringLiteral("TxtLog/"), moment), ToQDate(moment).month());
}

QString TSettings::YearFolder(const QString& tree, double moment) const {
    return WithSlash(StorageFolder()) + tree + FormatDateTime(QStringLiteral("yyyy"), moment) +
           u'/';
}

QStringList TSettings::LogFiles(double day) const {
    QStringList files;
    const QString name = FormatDateTime(QStringLiteral("yyyymmdd"), day) + QStringLiteral(".log");
    // Collects the day's file from every month spelling that has one, own spelling first, so logs
    // written under another locale are found too.
    for (const QString& month :
         MonthFoldersIn(YearFolder(QStringLiteral("TxtLog/"), day), ToQDate(day).month()))
        if (QFileInfo(month + name).isFile())
            files.append(month + name);
    return files;
}

bool TSettings::LoadArchiveLocale(const TIniFile32& ini) {
    QString name = ini.ReadString(SettingsSection, ArchiveLocaleKey, QString()).trimmed();
    // First start: the process's locale is chosen, and kept from now on.
    const bool chosen = name.isEmpty();
    // An empty stored value means a first start, so the process's locale is used; returning true
    // tells the caller to store it.
    if (chosen)
        name = QLocale().name();
    SetArchiveLocale(QLocale(name));
    // Marks this object as the one that set the shared archive locale, so only it resets the
    // locale in the destructor.
    FSetsArchiveLocale = true;
    return chosen;
}

void TSettings::SaveArchiveLocale(TIniFile32& ini) const {
    ini.WriteString(SettingsSection, ArchiveLocaleKey, ArchiveLocale().name());
}

void TSettings::ClaimDataFolder() {
    try {
        FLock = std::make_unique<TDataFolderLock>(DataFolder);
    } catch (const EDataFolderInUse& e) {
        // The refusal is the run's only word: in the operator's language.
        LoadChosenLanguageMessages(*this);
        throw EDataFolderInUse(DataFolderInUseText(e.Folder(), e.Holder()), e.Folder(),
                               e.Holder());
    }
    // When a previous lock was taken over, its pid and host are written to stderr, since no window
    // may exist yet.
    if (const auto& previous = FLock->TakenOver())
        std::fprintf(stderr, "auravox: %s\n",
                     qUtf8Printable(LangFormat(QStringLiteral("DataFolderLockTakenOver"),
                                               {DataFolder, QString::number(previous->Pid),
                                                previous->Host})));
}

TSettings::~TSettings() {
    // The locale belongs to this run's settings; the next settings object chooses afresh.
    if (FSetsArchiveLocale)
        SetArchiveLocale(std::nullopt);
}

void TSettings::CopyDefaultIniFiles(bool reportFailures) const {
    const QDir source(IniDefFolder);
    const QStringList names =
        source.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString target = IniFolder + name;
        // Existing files are never overwritten, so the user's settings survive every start.
        if (QFileInfo::exists(target))
            continue;
        EnsureFolderOf(target);
        QFile file(source.filePath(name));
        if (!file.copy(target) && reportFailures)
            throw ESettingsError(
                QStringLiteral("Copy \"%1\".\n%2").arg(source.filePath(name), file.errorString()));
    }
}

void TSettings::MigrateOptions() const {
    // The sample-rate list once had a misspelt key and fewer entries; carry the choice over.
    TIniFile32 ini(SettingsFile, false);
    const QString section = QStringLiteral("Auravox");
    // Once the new key exists, migration is skipped, so it runs at most once per settings file.
    if (ini.ValueExists(section, QStringLiteral("InFreqBox_ItemIndex")))
        return;
    int index = ini.ReadInteger(section, QStringLiteral("InFrecBox_ItemIndex"), 1);
    // Traced through: a stored 0 becomes 1, a stored 1 becomes 3, any other value is kept, and a
    // missing old key gives 1.
    if (index == 0)
        index = 1;
    else if (index == 1)
        index = 3;
    ini.WriteInteger(section, QStringLiteral("InFreqBox_ItemIndex"), index);
}

} // namespace av
