// The INI dialect: every reading call on an arbitrary file, then what was read written with the
// program's own writer, saved and read back the same.
#include "FuzzSupport.h"

#include "settings/IniFile32.h"

#include <QFile>

using namespace av;

namespace {

constexpr qsizetype WrittenLimit = 64; // keys written back per input, to keep a run fast
const QString Missing = QStringLiteral("\x01missing");

// Whether the dialect counts the text as text: bytes that were not UTF-8 (read as U+FFFD) and
// control characters mark a line as damaged wherever they stand, also when written back.
bool IsText(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0xFFFD || (u < 0x20 && u != u'\t') || u == 0x7F)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = avfuzz::WriteFile(
        QStringLiteral("input.ini"),
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QString copyPath = avfuzz::Folder() + QStringLiteral("copy.ini");
    QFile::remove(copyPath);
    {
        const TIniFile32 ini(path, false);
        ini.UnreadableLines();
        ini.IsDamaged();
        ini.LastLineCut();

        TIniFile32 copy(copyPath, false);
        qsizetype written = 0;
        for (const QString& section : ini.ReadSections()) {
            ini.SectionExists(section);
            ini.ReadSectionValues(section);
            for (const QString& key : ini.ReadSection(section)) {
                const QString value = ini.ReadString(section, key, Missing);
                ini.ReadInteger(section, key, 0);
                ini.ReadInt64(section, key, 0);
                ini.ReadBool(section, key, false);
                ini.ReadFloat(section, key, 0.0);
                if (written++ < WrittenLimit && value != Missing && IsText(section) &&
                    IsText(key) && IsText(value))
                    copy.WriteString(section, key, value);
            }
        }
        avfuzz::Check(copy.Save() || !copy.Modified(), "the copy can be saved", copy.LastError());
    }

    // Read back: every value written is read as it was.
    const TIniFile32 ini(path, false);
    const TIniFile32 copy(copyPath, false);
    avfuzz::Check(copy.UnreadableLines().isEmpty(), "the written file has no unreadable lines",
                  copy.Lines().join(u'\n'));
    for (const QString& section : copy.ReadSections()) {
        for (const QString& key : copy.ReadSection(section)) {
            const QString read = copy.ReadString(section, key, Missing);
            const QString original = ini.ReadString(section, key, Missing);
            avfuzz::Check(read == original, "a written value reads back the same",
                          QStringLiteral("[%1] %2: '%3' read back as '%4'")
                              .arg(section, key, original, read));
        }
    }
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    const QString path = avfuzz::Folder() + QStringLiteral("seed.ini");
    {
        TIniFile32 ini(path, false);
        ini.WriteString(QStringLiteral("Auravox"), QStringLiteral("Text"),
                        QStringLiteral("Запись эфира"));
        ini.WriteInteger(QStringLiteral("Auravox"), QStringLiteral("Number"), -42);
        ini.WriteBool(QStringLiteral("Auravox"), QStringLiteral("Flag"), true);
        ini.WriteFloat(QStringLiteral("Auravox"), QStringLiteral("Fraction"), 0.125);
        ini.WriteString(QStringLiteral("Other Section"), QStringLiteral("Key With Blanks"),
                        QStringLiteral("a = b ; c"));
        ini.WriteInteger(QStringLiteral("Other Section"), QStringLiteral("Big"), 1LL << 40);
        ini.Save();
    }
    avfuzz::WriteSeed(folder, QStringLiteral("written.ini"), avfuzz::ReadFile(path));
    avfuzz::WriteSeed(folder, QStringLiteral("damaged.ini"),
                      "\xEF\xBB\xBF[A]\nx=1\n\x00garbage\r\n[a]\nX = 0x1F\n=empty key\n[B\ny");
    avfuzz::WriteSeed(folder, QStringLiteral("cut.ini"), "[Auravox]\r\nFormWidth=80");
}
