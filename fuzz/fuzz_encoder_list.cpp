// The encoder list: loaded, then every preset's argument vector built as finishing builds it,
// and each encoder's output path. File names never add or change arguments, and the output
// stays in the destination folder.
#include "FuzzSupport.h"

#include "encoders/Encoder.h"
#include "encoders/EncoderList.h"

#include <QDir>

#include <vector>

using namespace av;

namespace {

// One plain pair of file names and one with blanks, quotes, backslashes and bracketed words shaped
// like the placeholders; each must give as many arguments as the plain pair.
const QString PlainSource = QStringLiteral("/rec/20261211-214500.wav");
const QString PlainDest = QStringLiteral("/store/20261211-214500.mp3");
const QString OddSource = QStringLiteral("/rec/a b \"c\" [Dest] 'd'.wav");
const QString OddDest = QStringLiteral("/store/x [Param] \\ y.mp3");
// Ends with "/" and holds a Cyrillic month name, as the day folders of the storage tree do.
const QString DestFolder = QStringLiteral("/store/2026/Декабрь/11/");

} // namespace

// Reads the input as an encoder list and checks, for each encoder, argument building and the
// output path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = avfuzz::WriteFile(
        QStringLiteral("Encoders/Encoders.ini"),
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TEncoderList list;
    list.LoadFromFile(path);
    for (int i = 0; i < list.Count(); ++i) {
        const TEncoder& encoder = *list.Items(i);
        // The empty switch comes first, so the build without a format is checked as well as each
        // format's switch.
        std::vector<QString> switches{QString()};
        for (const TEncoderFormat& format : encoder.Formats)
            switches.push_back(format.Switch);
        for (const QString& param : switches) {
            const QStringList plain = encoder.BuildParams(PlainSource, PlainDest, param);
            const QStringList odd = encoder.BuildParams(OddSource, OddDest, param);
            avfuzz::Check(plain.size() == odd.size(), "file names add no arguments",
                          plain.join(u'|') + QStringLiteral("\n") + odd.join(u'|'));
        }
        const QString output = encoder.OutputPath(DestFolder, PlainSource);
        // The output must begin with the destination folder and the rest must hold no "/", so
        // neither the encoder's file name nor its extension can place it in another folder.
        avfuzz::Check(output.startsWith(DestFolder) &&
                          !output.mid(DestFolder.size()).contains(u'/'),
                      "the output stays in the destination folder", output);
        // Called only to run the code; the result is not used.
        encoder.ProgramPath();
    }
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    // Every shipped encoder list becomes a seed, read from the source tree the build names.
    const QString shipped = QStringLiteral(AURAVOX_SOURCE_DIR "/resources/Encoders/");
    for (const QString& name : QDir(shipped).entryList(QDir::Files, QDir::Name))
        avfuzz::WriteSeed(folder, name, avfuzz::ReadFile(shipped + name));
    // A byte-order mark, a junk line, lone CR line ends, a repeated placeholder, quoted switches
    // and a section header in another letter case.
    avfuzz::WriteSeed(folder, QStringLiteral("odd.ini"),
                      "\xEF\xBB\xBFjunk\r[ENCODER]\rDescription=x\rFileName=../bin/enc\r"
                      "ParamOrder=\"[Param]\" -o '[Dest]' [Source][Param]\rExtension=a/b\r"
                      "Bitrate= 128\rFormat=q\rSwitch=-b \"1 2\"\rFormat=r\r[Encoder]\n");
}
