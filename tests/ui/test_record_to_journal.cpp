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
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace av;

namespace {

// This adds nothing to TRecordingWindowTest, which provides Window, Clock, Record, WaitFor and the
// BeforeLaunch hook used by the subclasses below.
class RecordToJournalTest : public TRecordingWindowTest {};

} // namespace

TEST_F(RecordToJournalTest, ButtonsRecordAndTheJobStoresAnMp3InTheJournal) {
    // Recording needs both an encoder list and at least one capture device. Without them the rest
    // of the test would fail in less obvious ways.
    ASSERT_GT(Window->findChild<QComboBox*>(QStringLiteral("EncoderBox"))->count(), 0)
        << "the shipped encoder list was not loaded";
    ASSERT_GT(Window->findChild<QComboBox*>(QStringLiteral("DevList"))->count(), 0);
    QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StartRecord")),
                      Qt::LeftButton);
    ASSERT_TRUE(Window->IsRecording());
    // The WAV path is taken while recording, so the test can later check it is gone.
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
    // Compression runs as a background job. The test waits until nothing is finishing and the
    // journal page lists exactly one file.
    ASSERT_TRUE(WaitFor([&] {
        return Window->FinishingCount().load() == 0 && files->topLevelItemCount() == 1;
    })) << "the finished record did not reach the journal page";

    const QString day = Window->Settings().RecordFolder(Clock->Now());
    const QStringList stored = QDir(day).entryList(QDir::Files, QDir::Name);
    // Both files are named after the record's start time. Only the .inf and the .mp3 remain in the
    // day folder.
    EXPECT_EQ(stored, QStringList({QStringLiteral("20261213-093000.inf"),
                                   QStringLiteral("20261213-093000.mp3")}));
    EXPECT_FALSE(QFile::exists(wav)) << "the WAV is removed after compression";

    QStringList kinds;
    for (const TEventLine& e : ReadEventLog(Window->EventLog().LogFileOf(Clock->Now())).Lines)
        kinds.append(EventKindName(e.Kind));
    // Start and stop of the record appear as BlockStart and BlockStop. The trailing Info comes
    // from storing the compressed file.
    EXPECT_EQ(kinds, QStringList({QStringLiteral("ProgStart"), QStringLiteral("BlockStart"),
                                  QStringLiteral("BlockStop"), QStringLiteral("Info")}));
}

TEST_F(RecordToJournalTest, TheStartupJobLeavesTheRunningRecordAlone) {
    // The startup job may run late on a busy machine, while a record already runs.
    QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StartRecord")),
                      Qt::LeftButton);
    ASSERT_TRUE(Window->IsRecording());
    Record(1000);
    // With auto-record on, the late job does ask the recorder to start.
    Window->Options().SetAutoRecord_Checked(true);
    // RunStartupJob runs while a record is already in progress, with auto-record on. Recording
    // must simply continue, and the running WAV must not be taken as a leftover.
    Window->RunStartupJob();
    EXPECT_TRUE(Window->IsRecording());
    Record(1000);
    QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StopRecord")),
                      Qt::LeftButton);
    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    ASSERT_TRUE(WaitFor(
        [&] { return Window->FinishingCount().load() == 0 && files->topLevelItemCount() >= 1; }));
    // After the first finish the test waits a little longer. A second finishing of the same WAV
    // would add a second journal row within that time.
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
        // 44100 * 2 = 88200 mono 16-bit samples make 2 s. The level flips every 50 samples, giving
        // a 100-sample period, and 44100 / 100 = 441 Hz.
        for (int i = 0; i < 44100 * 2; ++i) // 2 s of a 441 Hz square wave
            square += (i / 50) % 2 ? QByteArray("\x00\x20", 2) : QByteArray("\x00\xe0", 2);
        // CrashedWav builds a file whose size fields were never written, as after a crash, so the
        // startup job has to repair it.
        const QByteArray wav = avtest::CrashedWav(44100, 1, 16, square);
        const QString folder = Window->Settings().RecordTempFolder();
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("20261213-091500.wav"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wav);
        // One that cannot be repaired: no RIFF header at all.
        QFile damaged(folder + QStringLiteral("20261213-091000.wav"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // 4000 bytes of one repeated value have no RIFF header, so this file cannot be repaired.
        damaged.write(QByteArray(4000, '\x55'));
    }
};

} // namespace

TEST_F(LeftoverAtStartTest, AWavLeftByACrashIsStoredAtTheNextStart) {
    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    ASSERT_TRUE(WaitFor([&] {
        return Window->FinishingCount().load() == 0 && files->topLevelItemCount() == 1;
    })) << "the leftover record did not reach the journal";
    // The repaired record is stored in the day folder for its own timestamp, 09:15:00, taken from
    // its file name.
    const QString day = Window->Settings().RecordFolder(EncodeDateTime(2026, 12, 13, 9, 15, 0));
    EXPECT_TRUE(QFile::exists(day + QStringLiteral("20261213-091500.mp3")));
    EXPECT_TRUE(QFile::exists(day + QStringLiteral("20261213-091500.inf")));
    // Only the damaged WAV is left in the temporary folder, kept for someone to inspect.
    EXPECT_EQ(QDir(Window->Settings().RecordTempFolder()).entryList({QStringLiteral("*.wav")}),
              QStringList{QStringLiteral("20261213-091000.wav")})
        << "the repaired WAV was stored, the damaged one stays for a person to look at";

    // Both are in the log, after the program's start.
    QList<TEventLine> events = ReadEventLog(Window->EventLog().LogFileOf(Clock->Now())).Lines;
    ASSERT_GE(events.size(), 4);
    EXPECT_EQ(events[0].Kind, TEventKind::ProgStart);
    // No marker of the previous run, but its leftovers tell that it did not end in order.
    EXPECT_EQ(events[1].Kind, TEventKind::Error);
    // There was no run marker, so the start time of the earlier run is given as unknown. The
    // leftover WAVs alone show that the run did not end in order.
    EXPECT_EQ(events[1].Text, QStringLiteral("Предыдущий запуск программы (начат время "
                                             "неизвестно) не был завершён штатно."));
    // Once that error is removed, the next entries are the Info announcing the 2-second repaired
    // record and the Error for the unrepairable one.
    events.removeAt(1);
    EXPECT_EQ(events[1].Kind, TEventKind::Info);
    EXPECT_EQ(events[1].Text,
              QStringLiteral("Найдена запись, прерванная сбоем: 20261213-091500.wav (2 сек.). Она "
                             "будет сохранена."));
    EXPECT_EQ(events[2].Kind, TEventKind::Error);
    EXPECT_TRUE(events[2].Text.startsWith(QStringLiteral(
        "Файл 20261213-091000.wav, оставшийся после сбоя, не удалось восстановить: ")))
        << events[2].Text.toStdString();
}

namespace {

// An encoder that never ends, and a short wait for it at closing.
class HungEncoderAtCloseTest : public RecordToJournalTest {
protected:
    void BeforeLaunch() override {
        const QString folder = Program.Path() + QStringLiteral("Encoders/");
        QFile script(folder + QStringLiteral("hang.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes "partial" to its second argument, the destination, and then sleeps for
        // 600 s. It leaves a partial output file and never ends on its own.
        script.write("#!/bin/sh\necho partial > \"$2\"\nexec sleep 600\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile list(folder + QStringLiteral("Encoders.ini"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The encoder list is replaced by this one entry. ParamOrder passes the source first and
        // the destination second, which is how the script receives its "$2".
        list.write("[Encoder]\nDescription=Hang\nFileName=hang.sh\n"
                   "ParamOrder=\"[Source]\" \"[Dest]\"\nFormat=F\nBitrate=64\nSwitch=\n");
        // Closing waits only 500 ms for encoders before stopping them.
        Window->SetCloseEncoderWait(std::chrono::milliseconds(500));
    }
};

} // namespace

TEST_F(HungEncoderAtCloseTest, ClosingStopsItAndKeepsTheWavForTheNextStart) {
    Window->Options().SetMP3Check_Checked(true);
    QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StartRecord")),
                      Qt::LeftButton);
    ASSERT_TRUE(Window->IsRecording());
    const QString wav = Window->Recorder().CurrentRecord()->WavFile;
    Record(2000);
    QSignalSpy closed(Window.get(), &TAuravox::Closed);
    // CloseWithoutQuestion starts closing while the hung encoder works on the new record.
    Window->CloseWithoutQuestion();
    ASSERT_TRUE(WaitFor([&] { return closed.count() == 1; }));

    // The stopped encoder's WAV stays in place for the next start. The partial output it wrote
    // must be deleted from the day folder.
    EXPECT_TRUE(QFile::exists(wav)) << "the record waits for the next start";
    const QString day = Window->Settings().RecordFolder(Clock->Now());
    EXPECT_TRUE(QDir(day).entryList(QDir::Files).isEmpty()) << "no partial output is left";
    QStringList kinds;
    QString cancelled;
    for (const TEventLine& e : ReadEventLog(Window->EventLog().LogFileOf(Clock->Now())).Lines) {
        kinds.append(EventKindName(e.Kind));
        if (e.Kind == TEventKind::Error)
            cancelled = e.Text;
    }
    // The Error between BlockStop and ProgStop reports the cancelled compression. The loop keeps
    // its text so the test can check that it names the WAV.
    EXPECT_EQ(kinds, QStringList({QStringLiteral("ProgStart"), QStringLiteral("BlockStart"),
                                  QStringLiteral("BlockStop"), QStringLiteral("Error"),
                                  QStringLiteral("ProgStop")}));
    EXPECT_TRUE(cancelled.contains(QFileInfo(wav).fileName())) << cancelled.toStdString();
}

TEST_F(RecordToJournalTest, ChoosingAnotherEncoderSelectsItsFirstFormat) {
    auto* encoders = Window->findChild<QComboBox*>(QStringLiteral("EncoderBox"));
    auto* formats = Window->findChild<QComboBox*>(QStringLiteral("FormatBox"));
    ASSERT_GE(encoders->count(), 2) << "the shipped list has lame and ffmpeg";
    encoders->setCurrentIndex(0);
    // Index 2 exists in both encoders' format lists, so keeping 2 after the switch would be
    // possible. The test requires a reset to 0 instead.
    formats->setCurrentIndex(2); // a position the next encoder has too
    ASSERT_EQ(Window->Options().FormatBox_ItemIndexSave(), 2);
    encoders->setCurrentIndex(1);
    EXPECT_EQ(formats->currentIndex(), 0);
    // The stored FormatBox option follows the combo back to 0 after the encoder change.
    EXPECT_EQ(Window->Options().FormatBox_ItemIndexSave(), 0);
}
