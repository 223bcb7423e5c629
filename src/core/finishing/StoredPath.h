#pragma once

#include <QString>

namespace av {

// The path "folder/name.ext" with "-<number>" put before the extension ("name-2.ext"); a name
// without extension gets it at the end.
QString NumberedPath(const QString& path, int number);

// The path a finished record is stored under, held for one finishing. It is the wanted path
// when that is free, else the first free of its numbered forms (-1, -2 ...). A path is free
// when neither the file nor its description file (".inf") exists and no other finishing holds
// it, so a record never replaces another record's stored file, whatever its extension.
class TStoredPath {
public:
    explicit TStoredPath(const QString& wanted);
    ~TStoredPath();
    TStoredPath(const TStoredPath&) = delete;
    TStoredPath& operator=(const TStoredPath&) = delete;

    const QString& Path() const { return FPath; }

private:
    QString FPath;
    QString FKey; // the description file's path, which every extension of the name shares
};

} // namespace av
