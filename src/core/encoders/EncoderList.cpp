/*
 * Reads the encoder list file into a vector of TEncoder records, each with its presets, and
 * answers index lookups on it. LoadFromFile walks the lines once, keeping pointers to the encoder
 * and the preset that later keys fill. ReadBitrate turns Bitrate values into numbers, and
 * NormalizeExtension shapes Extension values.
 */
#include "encoders/EncoderList.h"

#include "files/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace av {

namespace {

bool KeyIs(const QString& key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

int ReadBitrate(const QString& value) {
    // The pattern admits only spaces before the digits, so " 128" gives 128, while "128 ", a
    // leading tab and "128k" all give 0.
    static const QRegularExpression number(QStringLiteral("^ *[+-]?[0-9]+$"));
    if (!number.match(value).hasMatch())
        return 0;
    bool ok = false;
    // toInt fails on a value beyond int, such as "3000000000", and ok then turns it into 0.
    const int bitrate = value.trimmed().toInt(&ok, 10);
    return ok ? bitrate : 0;
}

void TEncoderList::LoadFromFile(const QString& path) {
    FItems.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString folder = QFileInfo(path).absolutePath() + u'/';

    TEncoder* encoder = nullptr;
    TEncoderFormat* format = nullptr;
    for (const QString& line : SplitTextLines(file.readAll(), TLineBreaks::AnyOf)) {
        if (line.compare(QLatin1String("[Encoder]"), Qt::CaseInsensitive) == 0) {
            FItems.emplace_back();
            encoder = &FItems.back();
            encoder->Folder = folder;
            // Reset so that Bitrate and Switch lines of the new encoder, before its first Format,
            // are passed over instead of changing the previous encoder's last preset.
            format = nullptr;
            continue;
        }
        if (encoder == nullptr)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The key keeps its blanks, so "Description =x" matches no key; the value keeps everything
        // after the first "=", including further "=" signs.
        const QString key = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (KeyIs(key, "Description")) {
            encoder->Description = value;
        } else if (KeyIs(key, "FileName")) {
            encoder->FileName = value;
        } else if (KeyIs(key, "ParamOrder")) {
            encoder->ParamOrder = value;
        } else if (KeyIs(key, "Extension")) {
            encoder->Extension = NormalizeExtension(value);
        } else if (KeyIs(key, "Format")) {
            encoder->Formats.emplace_back();
            format = &encoder->Formats.back();
            format->Format = value;
        } else if (format != nullptr && KeyIs(key, "Bitrate")) {
            format->Bitrate = ReadBitrate(value);
        } else if (format != nullptr && KeyIs(key, "Switch")) {
            format->Switch = value;
        }
    }
}

const TEncoder* TEncoderList::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &FItems[static_cast<std::size_t>(index)];
}

} // namespace av
