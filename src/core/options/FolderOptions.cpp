/*
 * Copies the storage and recording-temp folders from the settings into the folder options, and
 * back into the settings only for option texts that are not empty.
 */
#include "options/FolderOptions.h"

#include "options/Options.h"
#include "settings/CommonSettings.h"

namespace av {

void ShowFoldersInOptions(const TSettings& settings, TOptions& options) {
    options.SetDirEdit_Text(settings.StorageFolder());
    options.SetTmpDirEdit_Text(settings.RecordTempFolder());
}

void TakeFoldersFromOptions(const TOptions& options, TSettings& settings) {
    if (!options.DirEdit_Text().isEmpty())
        settings.SetStorageFolder(options.DirEdit_Text());
    if (!options.TmpDirEdit_Text().isEmpty())
        settings.SetRecordTempFolder(options.TmpDirEdit_Text());
}

} // namespace av
