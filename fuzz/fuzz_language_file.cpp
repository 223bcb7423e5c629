// Language files: the name, the [Language] section, the window's section with its list values
// and line breaks decoded as the language switch applies them, and the messages loaded into
// the message table; also the list of language files and the stored choice.
#include "FuzzSupport.h"

#include "language/Lang.h"
#include "language/LanguageFiles.h"

#include <QDir>

using namespace av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file = avfuzz::WriteFile(
        QStringLiteral("prog/Language/Auravox_Fuzz.lng"),
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    LanguageNameOf(file);
    ReadLanguageSection(file, QStringLiteral("Language"));
    for (const auto& [path, value] : ReadLanguageSection(file, QStringLiteral("Auravox"))) {
        const QStringList names = path.trimmed().split(u'.');
        avfuzz::Check(!names.isEmpty(), "a key names something", path);
        DecodeLineBreaks(value, QStringLiteral(" ## "), QStringLiteral("\n"));
        for (const QString& item : SplitItems(value, QStringLiteral(";")))
            avfuzz::Check(item == item.trimmed(), "a list item is trimmed", item);
    }
    TMessageTable table;
    LoadLanguageMessages(file, QStringLiteral("Messages"), table);
    table.Lines();

    const TLanguages languages(avfuzz::Folder() + QStringLiteral("prog/"),
                               avfuzz::Folder() + QStringLiteral("prog/Language/"),
                               QStringLiteral("Auravox"), file);
    avfuzz::Check(languages.LanguageFiles().size() == languages.LanguageNames().size(),
                  "each language file has its name");
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    const QString shipped = QStringLiteral(AURAVOX_SOURCE_DIR "/resources/Language/");
    for (const QString& name : QDir(shipped).entryList(QDir::Files, QDir::Name))
        avfuzz::WriteSeed(folder, name, avfuzz::ReadFile(shipped + name));
    avfuzz::WriteSeed(
        folder, QStringLiteral("small.lng"),
        "\xEF\xBB\xBF[Language]\r\nLanguage=Test\r\n[Auravox]\r\n"
        "Auravox.Caption=A ## B\r\nAuravox.Box.Items= a ; b ;; c ; \r\n"
        "[Messages]\r\nSettingsFileDamaged=x ## y\r\n[Language]\r\nLanguage=Second\r\n");
}
