#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace av {

// The program's own INI reader and writer. The whole file is held in memory as lines.
// Section headers are matched without regard to case, keys with case. Text is UTF-8; lines are
// written with CR LF and read with LF or CR LF.
class TIniFile32 {
public:
    TIniFile32(const QString& fileName, bool autoSave);
    // Saves the file when it was changed and auto-save is off.
    ~TIniFile32();

    TIniFile32(const TIniFile32&) = delete;
    TIniFile32& operator=(const TIniFile32&) = delete;

    const QString& FileName() const { return FFileName; }
    bool AutoSave() const { return FAutoSave; }
    bool Modified() const { return FModified; }
    const QStringList& Lines() const { return FLines; }

    // A missing key or an empty value yields the default.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // "0x"/"0X" prefix reads hexadecimal; text that is not a number yields the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    qint64 ReadInt64(const QString& section, const QString& key, qint64 def) const;
    // "True"/"False" (any case) or a whole number (non-zero is true); anything else the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // A number with "." as the decimal separator; anything else the default.
    double ReadFloat(const QString& section, const QString& key, double def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, qint64 value);
    void WriteBool(const QString& section, const QString& key, bool value); // "True"/"False"
    void WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    void DeleteKey(const QString& section, const QString& key);
    // Removes the header and its lines; leaves an empty line unless it was the first section.
    void EraseSection(const QString& section);
    // Keys of a section in file order (duplicates kept).
    QStringList ReadSection(const QString& section) const;
    // Values of a section in file order, parallel to ReadSection.
    QStringList ReadSectionValues(const QString& section) const;
    // Section names in file order.
    QStringList ReadSections() const;

    // Drops the second of two consecutive empty lines, creates the folder, writes the lines
    // through WriteFileReplacing. Raises EInOutError naming the file and the system's reason
    // when it cannot be written; the file on disk then keeps its old content. A file that was
    // damaged when it was read (IsDamaged, MarkDamaged) is first copied as it was to
    // DamagedCopyName,
    // replacing an older copy; when that fails, the error names the copy and nothing is
    // written. A damaged content that this process wrote itself is not copied again.
    void UpdateFile();
    // The same, but false on failure; LastError() then holds the text.
    bool Save();
    const QString& LastError() const { return FLastError; }

    // Checks for a damaged file. Positions in Lines() of the lines no read can reach or that are
    // no text: lines that are neither blank, a section header nor a key line; lines before the
    // first header; headers no name can address (blanks around them) and repeated sections
    // with all their lines; repeated keys of a section (the first one is read); lines holding
    // bytes that were not UTF-8 or control characters.
    QList<qsizetype> UnreadableLines() const;
    // The file did not end with a line break: it may have been cut short.
    bool LastLineCut() const { return FLastLineCut; }
    // Unreadable lines or a cut end.
    bool IsDamaged() const;
    // The caller found values it cannot read: the file as read is kept aside like a damaged one
    // when it is overwritten.
    void MarkDamaged() { FKeepOriginal = true; }
    // Removes the unreadable lines, so that a save writes a clean file.
    void DropUnreadableLines();
    // Where a damaged file is kept before it is overwritten: the name + ".bad".
    static QString DamagedCopyName(const QString& fileName);

private:
    // Saves where no caller sees the result (release, auto-save); a failure is logged.
    void SaveUnattended();

    QString FFileName;
    bool FAutoSave;
    bool FModified = false;
    bool FLastLineCut = false;
    QStringList FLines;
    QString FLastError;
    QByteArray FOriginal;       // the file's bytes as read or last written
    bool FKeepOriginal = false; // they are damaged: kept aside before they are overwritten
};

} // namespace av
