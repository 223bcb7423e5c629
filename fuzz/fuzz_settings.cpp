// The settings file through the real load: the INI reader, the options restored from it, the
// damage findings and the archive locale. Then the options saved and loaded again: the same.
#include "FuzzSupport.h"

#include "options/FormStorage.h"
#include "options/Options.h"
#include "settings/CommonSettings.h"
#include "settings/IniFile32.h"
#include "time/LocaleFormat.h"

#include <QFile>

#include <functional>

using namespace av;

namespace {

// Section name that TFormStorage loads and saves the options under; the damaged seed at the end
// uses the same "[Auravox]" header.
const QString Section = QStringLiteral("Auravox");

TSettings& Settings() {
    // Built once, on the first call, and kept for every run. The fuzz entry and the seed writer
    // share this object, so LoadArchiveLocale and SaveArchiveLocale act on the same settings.
    static const std::unique_ptr<TSettings> settings =
        avfuzz::MakeSettings(QStringLiteral("settings"));
    return *settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TSettings& settings = Settings();
    const QString path = avfuzz::WriteFile(
        QStringLiteral("Auravox.ini"),
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    TOptions options;
    TSettingsDamage damage;
    {
        const TIniFile32 ini(path, false);
        // Load returns the keys it could not read, and these become the damage findings. Every
        // later step works on the options this load filled.
        damage.UnreadableKeys = TFormStorage(options, Section).Load(ini);
        damage.CheckLines(ini);
        // Sets the archive locale from the input file. ArchiveLocale() is taken after this load,
        // at the later line, for the round-trip check.
        settings.LoadArchiveLocale(ini);
        damage.Text(path);
        ini.ReadInteger(Section, QStringLiteral("FormWidth"), 0);
        ini.ReadBool(Section, QStringLiteral("FormMaximized"), false);
    }

    // What was loaded is saved as the program saves it and read back the same.
    const QString copyPath = avfuzz::Folder() + QStringLiteral("copy.ini");
    // Removes the copy from the previous run, so this run's copy holds only what this run saves.
    QFile::remove(copyPath);
    {
        TIniFile32 copy(copyPath, false);
        TFormStorage(options, Section).Save(copy);
        settings.SaveArchiveLocale(copy);
        // Save reports success, and LastError supplies the text shown when it fails.
        avfuzz::Check(copy.Save(), "the settings can be saved", copy.LastError());
    }
    // Taken after the first load, so the check below compares the reloaded locale with the one the
    // input set.
    const QLocale locale = ArchiveLocale();
    TOptions reloaded;
    const TIniFile32 copy(copyPath, false);
    const QStringList unreadable = TFormStorage(reloaded, Section).Load(copy);
    // Anything the program itself wrote must load with no unreadable key. Any failures are listed,
    // joined by spaces.
    avfuzz::Check(unreadable.isEmpty(), "saved settings are all readable", unreadable.join(u' '));
    for (const QString& name : TOptions::FieldNames()) {
        // Each named field is compared as a QVariant. ValueText renders both values for the
        // report.
        avfuzz::Check(reloaded.Value(name) == options.Value(name), "an option reads back the same",
                      name + QStringLiteral(": ") + TFormStorage::ValueText(options.Value(name)) +
                          QStringLiteral(" / ") + TFormStorage::ValueText(reloaded.Value(name)));
    }
    settings.LoadArchiveLocale(copy);
    avfuzz::Check(ArchiveLocale() == locale, "the archive locale reads back the same",
                  locale.name() + QStringLiteral(" / ") + ArchiveLocale().name());
    // Clears the input's locale, so it does not carry into the next run.
    SetArchiveLocale(std::nullopt);
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    TSettings& settings = Settings();
    const QString path = avfuzz::Folder() + QStringLiteral("seed.ini");
    // Writes the options after change through the same save path the program uses, then stores the
    // file's bytes as a seed. The file is removed first, so each seed starts empty.
    const auto save = [&](const QString& name, const std::function<void(TOptions&)>& change) {
        QFile::remove(path);
        TOptions options;
        change(options);
        {
            TIniFile32 ini(path, false);
            TFormStorage(options, Section).Save(ini);
            settings.SaveArchiveLocale(ini);
            ini.Save();
        }
        avfuzz::WriteSeed(folder, name, avfuzz::ReadFile(path));
    };
    // The two seeds use different locales, so their ArchiveLocale values differ.
    SetArchiveLocale(QLocale(QLocale::Russian, QLocale::Russia));
    save(QStringLiteral("defaults.ini"), [](TOptions&) {});
    SetArchiveLocale(QLocale(QLocale::Chakma, QLocale::Bangladesh));
    save(QStringLiteral("changed.ini"), [](TOptions& options) {
        // Every option away from its default.
        for (const QString& name : TOptions::FieldNames()) {
            const QVariant value = options.Value(name);
            // Chosen by stored type: a bool is flipped, an int gets 3 added (5 becomes 8), and a
            // double gets 0.25 added. Any other type gets text with Cyrillic letters, a semicolon
            // and an equals sign.
            switch (value.typeId()) {
            case QMetaType::Bool:
                options.SetValue(name, !value.toBool());
                break;
            case QMetaType::Int:
                options.SetValue(name, value.toInt() + 3);
                break;
            case QMetaType::Double:
                options.SetValue(name, value.toDouble() + 0.25);
                break;
            default:
                options.SetValue(name, QStringLiteral("Эфир; x = y"));
                break;
            }
        }
    });
    SetArchiveLocale(std::nullopt);
    // Written by hand: an unknown locale name, a width that is no number, control bytes and an
    // unclosed section header.
    avfuzz::WriteSeed(folder, QStringLiteral("damaged.ini"),
                      "[Auravox]\r\nArchiveLocale=xx_YY\r\nFormWidth=abc\r\n\x01\x02\r\n[Auravox");
}
