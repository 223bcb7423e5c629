#include "audio/recording/LeftoverRecords.h"
#include "settings/CommonSettings.h"
#include "support/TestSupport.h"
#include "time/TimeFunctions.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace av;

TEST(LeftoverRecords, CrashedWavsBecomeStoppedRecords) {
    avtest::TTempFolder root;
    const auto settings = avtest::MakeSettings(root);
    const QString folder = settings->RecordTempFolder();
    root.Write(QStringLiteral("data/TmpRec/20261213-093000.wav"),
               avtest::CrashedWav(44100, 1, 16, QByteArray(88200 * 3, '\x10')));
    root.Write(QStringLiteral("data/TmpRec/20261213-093000-1.wav"),
               avtest::CrashedWav(8000, 1, 8, QByteArray(8000, '\x10')));
    root.Write(QStringLiteral("data/TmpRec/notes.wav"), "not a sound file");

    const TLeftovers found = RecoverLeftoverRecords(*settings);
    const auto& records = found.Records;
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
    ASSERT_EQ(found.Damaged.size(), 1u);
    EXPECT_EQ(found.Damaged[0].FileName, QStringLiteral("notes.wav"));
    EXPECT_FALSE(found.Damaged[0].Reason.isEmpty());
}
