/*
 * Checks the encoder list shipped in the test resources. The first test loads it, compares each
 * entry's description, program name, extension and preset count with a fixed table, and requires
 * CR LF line ends in the raw file. The second test runs every preset as a real process on a
 * generated one-second WAV tone, using the list's program path and argument vector. It checks each
 * run's exit code, output size and leading bytes. Source and destination names carry blanks,
 * quotes, percent signs, brackets and a dollar sign, so argument building must pass them through
 * untouched.
 */
#include "encoders/EncoderList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace av;

namespace {

// Both tests load this one file, so changing its presets changes the expected counts below.
const QString ShippedList = QStringLiteral(AURAVOX_TEST_RESOURCES "/Encoders/Encoders.ini");

// One second of a 440 Hz tone, 44100 Hz, 16 bit, stereo, as a plain WAV file.
QByteArray ToneWav() {
    // The rate, channel count and sample length are given to both calls and must agree, or the
    // header would describe other samples than the file holds.
    return avtest::PcmWav(44100, 2, 16, avtest::SinePcm16(44100, 2, 1.0, 440, 12000));
}

// Whether the bytes begin the way a file of that extension does.
bool LooksLike(const QByteArray& data, const QString& extension) {
    if (extension == QStringLiteral(".mp3")) {
        // An MP3 without a tag starts with a frame sync: byte 0xFF, then a byte whose top three
        // bits are set. The size check guards the two reads on an empty or one-byte output.
        const bool frameSync = data.size() > 2 && static_cast<quint8>(data[0]) == 0xFF &&
                               (static_cast<quint8>(data[1]) & 0xE0) == 0xE0;
        // A leading ID3 tag is accepted as well, since an encoder may write one before the first
        // frame.
        return data.startsWith("ID3") || frameSync;
    }
    if (extension == QStringLiteral(".opus"))
        return data.startsWith("OggS") && data.left(64).contains("OpusHead");
    if (extension == QStringLiteral(".flac"))
        return data.startsWith("fLaC");
    // Any other extension fails, so a new encoder extension needs its own case here before its
    // presets can pass.
    return false;
}

} // namespace

TEST(ShippedEncoders, ListOffersLameAndFfmpegPresets) {
    TEncoderList list;
    list.LoadFromFile(ShippedList);
    // Exactly four entries are expected; a lower count also shows up when the file cannot be read,
    // which the message names.
    ASSERT_EQ(list.Count(), 4) << "cannot read " << ShippedList.toStdString();
    struct TCase {
        const char* Description;
        const char* FileName;
        const char* Extension;
        std::size_t Formats;
    };
    const TCase cases[] = {
        {"LAME MP3", "lame", ".mp3", 7},
        {"FFmpeg MP3", "ffmpeg", ".mp3", 4},
        {"FFmpeg Opus", "ffmpeg", ".opus", 4},
        {"FFmpeg FLAC (lossless)", "ffmpeg", ".flac", 1},
    };
    // Entries are compared by position, so the order in the file must match the table.
    for (int i = 0; i < list.Count(); ++i) {
        const TEncoder& e = *list.Items(i);
        SCOPED_TRACE(e.Description.toStdString());
        EXPECT_EQ(e.Description, QString::fromUtf8(cases[i].Description));
        EXPECT_EQ(e.FileName, QString::fromUtf8(cases[i].FileName));
        EXPECT_EQ(e.Extension, QString::fromUtf8(cases[i].Extension));
        EXPECT_EQ(e.Formats.size(), cases[i].Formats);
        for (const TEncoderFormat& f : e.Formats) {
            EXPECT_GT(f.Bitrate, 0) << f.Format.toStdString();
            EXPECT_FALSE(f.Switch.isEmpty()) << f.Format.toStdString();
        }
    }
    const QByteArray raw = [] {
        QFile f(ShippedList);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The counts are equal only if every LF is preceded by a CR, that is, no line ends in a bare
    // LF.
    EXPECT_EQ(raw.count("\r\n"), raw.count('\n')) << "every line must end with CR LF";
}

// Runs every preset of the shipped list on a WAV file whose folder and name hold blanks, quotes
// and placeholder-like text, exactly as finishing would: program path and argument vector.
TEST(ShippedEncoders, EveryPresetEncodesAToneIntoItsExtension) {
    TEncoderList list;
    list.LoadFromFile(ShippedList);
    ASSERT_GT(list.Count(), 0);
    avtest::TTempFolder root;
    const QString folder = root.Path() + QStringLiteral("Day \"1\" [Dest]/");
    const QString source =
        root.Write(QStringLiteral("Day \"1\" [Dest]/rec 'a' %s [Param] $HOME.wav"), ToneWav());

    int run = 0;
    for (const TEncoder& encoder : list) {
        ASSERT_TRUE(encoder.ProgramExists())
            << "encoder program \"" << encoder.FileName.toStdString()
            << "\" is neither in the encoders folder nor on PATH; install the Debian package "
            << encoder.FileName.toStdString();
        for (const TEncoderFormat& format : encoder.Formats) {
            SCOPED_TRACE(
                (encoder.Description + QStringLiteral(" / ") + format.Format).toStdString());
            // The running count makes each destination name distinct, so no preset overwrites
            // another's output.
            const QString dest =
                encoder.OutputPath(folder, QStringLiteral("out %1 [Source].wav").arg(++run));
            QProcess process;
            process.setProgram(encoder.ProgramPath());
            process.setArguments(encoder.BuildParams(source, dest, format.Switch));
            // Stderr is merged into stdout, so a failing run prints all of its messages with the
            // exit code check.
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start();
            ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
            ASSERT_TRUE(process.waitForFinished(60000)) << "encoder did not finish";
            const QByteArray output = process.readAll();
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0) << output.toStdString();

            QFile result(dest);
            ASSERT_TRUE(result.open(QIODevice::ReadOnly))
                << "no output " << dest.toStdString() << "\n"
                << output.toStdString();
            const QByteArray data = result.readAll();
            // More than 1000 bytes rules out an empty or header-only file for one second of audio.
            EXPECT_GT(data.size(), 1000);
            EXPECT_TRUE(LooksLike(data, encoder.Extension))
                << "output is not " << encoder.Extension.toStdString();
        }
    }
    // Every run wrote exactly its own file and nothing else appeared.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The count is run + 1 because the source WAV lies in the same folder; a stray file, such as
    // one made from a mis-split argument, raises it.
    EXPECT_EQ(files.size(), run + 1) << files.join(u'|').toStdString();
    // 16 is the sum of the preset counts in the first test: 7 + 4 + 4 + 1.
    EXPECT_EQ(run, 16);
}
