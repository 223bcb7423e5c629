#include "audio/recording/LeftoverRecords.h"
#include "settings/CommonSettings.h"
#include "support/TestSupport.h"
#include "time/TimeFunctions.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace av;

namespace {

// A WAV as a crash leaves it: the header written at the start, its sizes never patched.
QByteArray CrashedWav(int rate, int channels, int bits, qint64 dataBytes) {
    QByteArray header(46, '\0');
    const auto put16 = [&](int at, int v) {
        qToLittleEndian<quint16>(quint16(v), header.data() + at);
    };
    const auto put32 = [&](int at, qint64 v) {
        qToLittleEndian<quint32>(quint32(v), header.data() + at);
    };
    header.replace(0, 4, "RIFF");
    header.replace(8, 8, "WAVEfmt ");
    put32(16, 18);
    put16(20, 1);
    put16(22, channels);
    put32(24, rate);
    put32(28, qint64(rate) * channels * bits / 8);
    put16(32, channels * bits / 8);
    put16(34, bits);
    header.replace(38, 4, "data");
    return header + QByteArray(dataBytes, '\x10');
}

} // namespace

TEST(LeftoverRecords, CrashedWavsBecomeStoppedRecords) {
    avtest::TTempFolder root;
    const auto settings = avtest::MakeSettings(root);
    const QString folder = settings->RecordTempFolder();
    root.Write(QStringLiteral("data/TmpRec/20261213-093000.wav"),
               CrashedWav(44100, 1, 16, 88200 * 3));
    root.Write(QStringLiteral("data/TmpRec/20261213-093000-1.wav"), CrashedWav(8000, 1, 8, 8000));
    root.Write(QStringLiteral("data/TmpRec/notes.wav"), "not a sound file");

    const auto records = RecoverLeftoverRecords(*settings);
    ASSERT_EQ(records.size(), 2u);
    const TCurrentRecord& first = *records[1]; // name order: "-1" sorts before "."
    EXPECT_EQ(first.WavFile, folder + QStringLiteral("20261213-093000.wav"));
    EXPECT_TRUE(SameMoment(first.Start, EncodeDateTime(2026, 12, 13, 9, 30, 0)));
    EXPECT_NEAR(DaysToSeconds(first.Stop - first.Start), 3.0, 1e-6);
    EXPECT_EQ(first.DestFolder, settings->RecordFolder(first.Start));
    EXPECT_NEAR(DaysToSeconds(records[0]->Stop - records[0]->Start), 1.0, 1e-6);

    // The header now holds the sizes of the data.
    QFile wav(first.WavFile);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 42), 88200u * 3);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 88200u * 3 + 38);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("notes.wav"))) << "a foreign file stays";
}
