#include "audio/recording/LeftoverRecords.h"
#include "audio/wave/WaveFileStream.h"
#include "settings/CommonSettings.h"
#include "support/TestSupport.h"
#include "time/TimeFunctions.h"

#include <QFile>
#include <QProcess>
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

// A WAV in the recording folder that another process holds open (a recorder on another data
// folder sharing this recording folder, its encoder reading it, a copy being made) is no crash's
// leftover: it is named, left exactly as it is, and taken only once nobody holds it. So is one
// that a writer of ours marks as in use.
TEST(LeftoverRecords, AFileAnotherProcessHoldsOpenIsLeftAlone) {
    avtest::TTempFolder root;
    const auto settings = avtest::MakeSettings(root);
    const QString name = QStringLiteral("20261213-093000.wav");
    const QByteArray crashed = avtest::CrashedWav(8000, 1, 8, QByteArray(8000, '\x10'));
    root.Write(QStringLiteral("data/TmpRec/") + name, crashed);
    const QString file = settings->RecordTempFolder() + name;

    QProcess holder;
    holder.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo held; exec sleep 60"), file});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "the holding process did not start";
    TLeftovers found = RecoverLeftoverRecords(*settings);
    EXPECT_TRUE(found.Records.empty());
    ASSERT_EQ(found.InUse.size(), 1u);
    EXPECT_EQ(found.InUse[0].FileName, name);
    EXPECT_TRUE(found.InUse[0].Holder.startsWith(QString::number(holder.processId())))
        << found.InUse[0].Holder.toStdString();
    EXPECT_EQ(root.Read(QStringLiteral("data/TmpRec/") + name), crashed) << "not even repaired";
    holder.kill();
    holder.waitForFinished();

    {
        // A writer of ours marks its file (seen also where other users' descriptors are hidden).
        TWaveFileStream writing(settings->RecordTempFolder() +
                                    QStringLiteral("20261213-094000.wav"),
                                TWaveFileMode::Create);
        found = RecoverLeftoverRecords(*settings);
        ASSERT_EQ(found.InUse.size(), 1u);
        EXPECT_EQ(found.InUse[0].FileName, QStringLiteral("20261213-094000.wav"));
        ASSERT_EQ(found.Records.size(), 1u) << "the one nobody holds any more is taken";
        EXPECT_EQ(found.Records[0]->WavFile, file);
    }
}
