#pragma once

#include <QString>

namespace av {

// Folder values end with "/". Adds it when missing (an empty text stays empty).
QString WithSlash(const QString& folder);

// The folder part of a path up to and including its last "/".
QString FolderOf(const QString& path);

// An absolute path (it begins with "/") is returned unchanged; an empty path or "/" alone
// gives the folder of the base; any other path is taken relative to the folder of the base.
QString ResolvePath(const QString& base, const QString& path);

// Creates the folder meant by the path (the path itself when it ends with "/" or is an existing
// folder, else its folder part) with all missing parents. True when it exists afterwards; an
// empty path counts as success.
bool EnsureFolderOf(const QString& path);

// Deletes the folder with all its files and subfolders. True when the folder existed.
bool DeleteFolderTree(const QString& folder);

} // namespace av
