#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace av {

// A line of a schedule file that could not be used: its number (from 1) and its text.
struct TUnreadableLine {
    int Number = 0;
    QString Text;
};

// A schedule file as it was read: its bytes, kept aside as DamagedCopyName before a save
// replaces a damaged file, and its lines that could not be used.
struct TScheduleFileRead {
    QString FileName;
    QByteArray Bytes;
    QList<TUnreadableLine> Unreadable;

    bool Damaged() const { return !Unreadable.isEmpty(); }
    // One text per unreadable line ("ScheduleLineUnreadable": the file, the line's number, its
    // text cut to 80 characters) followed by where the file is kept ("SettingsFileKept").
    QStringList Reports() const;
};

// Reads a schedule file: its bytes into read (Unreadable cleared) and its lines; a lone CR, a
// LF or CR LF each end a line, so that a damaged line break costs no line after it. A missing
// file gives no lines.
QStringList ReadScheduleLines(const QString& path, TScheduleFileRead& read);

// Replaces a schedule file with the lines, each ended by CR LF, in UTF-8. The folder is created
// when missing. Written through WriteFileReplacing: when the file cannot be written (a full
// disk) the old file stays as it was and EInOutError names the file and the system's reason.
// A file read as damaged (read) is first kept as it was (KeepDamagedOriginal); once written it
// counts as read clean.
void WriteScheduleLines(const QString& path, const QStringList& lines,
                        TScheduleFileRead* read = nullptr);
// The same; false instead of the error.
bool SaveScheduleLines(const QString& path, const QStringList& lines);

} // namespace av
