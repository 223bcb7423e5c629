// A record made through the window's buttons ends up compressed in the journal.
#include "RecordingWindowFixture.h"
#include "eventlog/EventLog.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "ui/Auravox.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace av;

namespace {

class RecordToJournalTest : public TRecordingWindowTest {};

} // namespace

TEST_F(RecordToJournalTest, ButtonsRecordAndTheJobStoresAnMp3InTheJournal) {
    ASSERT_GT(Window->findChild<QComboBox*>(QStringLiteral("EncoderBox"))->count(), 0)
        << "the shipped encoder list was not loaded";
    ASSERT_GT(Window->findChild<QComboBox*>(QStringLiteral("DevList"))->count(), 0);
    QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StartRecord")),
                      Qt::LeftButton);
    ASSERT_TRUE(Window->IsRecording());
    const QString wav = Window->Recorder().CurrentRecord()->WavFile;
    Record(3000);
    Window->RefreshStatus();
    EXPECT_EQ(Window->findChild<QLabel*>(QStringLiteral("Panel_Status"))->text(),
              QStringLiteral("ЗАПИСЬ"));
    auto* stop = Window->findChild<QPushButton*>(QStringLiteral("Button_StopRecord"));
    ASSERT_TRUE(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(Window->IsRecording());

    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    ASSERT_TRUE(WaitFor([&] {
        return Window->FinishingCount().load() == 0 && files->topLevelItemCount() == 1;
    })) << "the finished record did not reach the journal page";

    const QString day = Window->Settings().RecordFolder(Clock->Now());
    const QStringList stored = QDir(day).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(stored, QStringList({QStringLiteral("20261213-093000.inf"),
                                   QStringLiteral("20261213-093000.mp3")}));
    EXPECT_FALSE(QFile::exists(wav)) << "the WAV is removed after compression";

    QStringList kinds;
    for (const TEventLine& e : ReadEventLog(Window->EventLog().LogFileOf(Clock->Now())).Lines)
        kinds.append(EventKindName(e.Kind));
    EXPECT_EQ(kinds, QStringList({QStringLiteral("ProgStart"), QStringLiteral("BlockStart"),
                                  QStringLiteral("BlockStop"), QStringLiteral("Info")}));
}

TEST_F(RecordToJournalTest, TheStartupJobLeavesTheRunningRecordAlone) {
    // The startup job may run late on a busy machine, while a record already runs.
    QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StartRecord")),
                      Qt::LeftButton);
    ASSERT_TRUE(Window->IsRecording());
    Record(1000);
    Window->RunStartupJob();
    Record(1000);
    QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StopRecord")),
                      Qt::LeftButton);
    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    ASSERT_TRUE(WaitFor(
        [&] { return Window->FinishingCount().load() == 0 && files->topLevelItemCount() >= 1; }));
    QTest::qWait(200); // a second finishing of the same WAV would show up by now
    EXPECT_EQ(files->topLevelItemCount(), 1);
    const QString day = Window->Settings().RecordFolder(Clock->Now());
    EXPECT_EQ(QDir(day).entryList(QDir::Files, QDir::Name),
              QStringList(
                  {QStringLiteral("20261213-093000.inf"), QStringLiteral("20261213-093000.mp3")}));
}

namespace {

// A WAV that a killed program left in the recording folder, sizes never written.
class LeftoverAtStartTest : public RecordToJournalTest {
protected:
    void BeforeLaunch() override {
        QByteArray square;
        for (int i = 0; i < 44100 * 2; ++i) // 2 s of a 441 Hz square wave
            square += (i / 50) % 2 ? QByteArray("\x00\x20", 2) : QByteArray("\x00\xe0", 2);
        const QByteArray wav = avtest::CrashedWav(44100, 1, 16, square);
        const QString folder = Window->Settings().RecordTempFolder();
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("20261213-091500.wav"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wav);
    }
};

} // namespace

TEST_F(LeftoverAtStartTest, AWavLeftByACrashIsStoredAtTheNextStart) {
    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    ASSERT_TRUE(WaitFor([&] {
        return Window->FinishingCount().load() == 0 && files->topLevelItemCount() == 1;
    })) << "the leftover record did not reach the journal";
    const QString day = Window->Settings().RecordFolder(EncodeDateTime(2026, 12, 13, 9, 15, 0));
    EXPECT_TRUE(QFile::exists(day + QStringLiteral("20261213-091500.mp3")));
    EXPECT_TRUE(QFile::exists(day + QStringLiteral("20261213-091500.inf")));
    EXPECT_TRUE(
        QDir(Window->Settings().RecordTempFolder()).entryList({QStringLiteral("*.wav")}).isEmpty());
}
