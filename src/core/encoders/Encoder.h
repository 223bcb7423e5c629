#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace av {

// Output extension of an encoder whose list entry names none.
inline constexpr char16_t DefaultEncoderExtension[] = u".mp3";

// One preset of an encoder.
struct TEncoderFormat {
    QString Format;  // name shown in FormatBox and stored as the record's "Format"
    int Bitrate = 0; // kbit/s (1 kbit = 1024 bits), for capacity estimates; 0 when unknown
    QString Switch;  // switches of this preset; may hold several arguments
};

// One encoder program with its presets, in the order of the encoder list file.
struct TEncoder {
    QString Description; // name shown in EncoderBox and stored as the record's "Encoder"
    QString FileName;    // program, relative to Folder, or a bare name looked up on PATH
    QString Folder;      // folder of the encoder list file, ending with "/"; never read from a key
    QString ParamOrder;  // argument template with "[Source]", "[Dest]" and "[Param]"
    QString Extension = QString::fromUtf16(DefaultEncoderExtension); // of the output, with "."
    std::vector<TEncoderFormat> Formats;

    // The argument vector for one run. ParamOrder is split into arguments first, then the
    // placeholders are filled inside each argument, so the file names never add or change
    // arguments, whatever blanks or quotes they hold. Pass the paths as they are, unquoted.
    // An unquoted argument that is exactly "[Param]" becomes the switches split into their own
    // arguments (none when the switch text is blank); anywhere else "[Param]" is filled in as
    // text. A placeholder missing from the template is not used.
    QStringList BuildParams(const QString& source, const QString& dest, const QString& param) const;

    // Folder + FileName when that is a file; otherwise, when FileName holds no "/", the program
    // of that name found on PATH. When neither exists, Folder + FileName (which does not exist).
    QString ProgramPath() const;
    // Whether ProgramPath names an existing file.
    bool ProgramExists() const;

    // Where this encoder's output of a WAV file goes: the folder (ending with "/") + the WAV
    // file's name with its last extension replaced by Extension.
    QString OutputPath(const QString& destFolder, const QString& wavFile) const;
};

// The value of an "Extension" key as used: trimmed, a leading "." added when missing; an empty
// value, or one holding a "/" (which would move the output elsewhere), gives the default ".mp3".
QString NormalizeExtension(const QString& value);

} // namespace av
