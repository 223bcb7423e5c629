// The parallel-port option restored from the settings file acts as a tick of its box does.
#include "MainWindowFixture.h"

#include "audio/monitor/LptOutputs.h"
#include "audio/monitor/MemoryPortDriver.h"
#include "language/Lang.h"
#include "options/Options.h"
#include "time/Clock.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace av;

namespace {

class LptRestoreTest : public TMainWindowTest {
protected:
    void SetUp() override {
        TMainWindowTest::SetUp();
        FWindow->LptOutputs().SetDriverFactory(
            [this] { return std::make_unique<TMemoryPortDriver>(Ports); });
    }

    // The window closes the port through the memory driver: it goes before the ports do.
    void TearDown() override { FWindow.reset(); }

    void Restore(bool ticked) {
        WriteSettings(QByteArray("[Auravox]\r\nNoSignalLPT_Checked=") +
                      (ticked ? "True" : "False") +
                      "\r\nNoSignalLPTStop_ItemIndex=3\r\nNoSiglnalLPTDelay_Value=0\r\n");
        FWindow->SetExitHandler([](int code) { FAIL() << "the program would end with " << code; });
        FWindow->LoadSettings();
    }
    QStringList ErrorEvents() const {
        return avtest::EventTexts(FWindow->EventLog(), Clock().Now(), TEventKind::Error);
    }

    TMemoryPorts Ports;
};

} // namespace

TEST_F(LptRestoreTest, ATickedBoxRestoredOpensThePortAndTheTestButtonDrivesIt) {
    Restore(true);
    EXPECT_TRUE(Find<QCheckBox>(QStringLiteral("NoSignalLPT"))->isChecked());
    EXPECT_EQ(Ports.OpenCalls, 1);
    EXPECT_TRUE(Ports.Opened);
    ASSERT_NE(FWindow->LptOutputs().LptPort(), nullptr);
    EXPECT_TRUE(FWindow->LptOutputs().LptPort()->DriverOpened());
    EXPECT_TRUE(ErrorEvents().isEmpty());
    // The loss pin (list index 3: data bit 3) follows the test button at once.
    Find<QPushButton>(QStringLiteral("LRPStopTestBtn"))->click();
    EXPECT_EQ(Ports.Value(LptDataAddress), 0x08);
}

TEST_F(LptRestoreTest, AnUntickedBoxRestoredOpensNothing) {
    Restore(false);
    EXPECT_FALSE(Find<QCheckBox>(QStringLiteral("NoSignalLPT"))->isChecked());
    EXPECT_EQ(Ports.OpenCalls, 0);
    EXPECT_EQ(FWindow->LptOutputs().LptPort(), nullptr);
    EXPECT_TRUE(ErrorEvents().isEmpty());
}

TEST_F(LptRestoreTest, APortThatCannotOpenIsReportedOnRestoreAsOnAClick) {
    Ports.RefuseOpen = true;
    const QString error = LangText(QStringLiteral("LptPortError"));
    ASSERT_TRUE(error.contains(QStringLiteral("Port Error!")));
    Restore(true);
    EXPECT_EQ(Ports.OpenCalls, 1);
    EXPECT_EQ(ErrorEvents(), QStringList({error}));

    // The operator unticks and ticks the box: the port closes, is tried again and is reported
    // in the same words.
    auto* box = Find<QCheckBox>(QStringLiteral("NoSignalLPT"));
    box->click();
    EXPECT_FALSE(Options().NoSignalLPT_Checked());
    EXPECT_EQ(FWindow->LptOutputs().LptPort(), nullptr);
    box->click();
    EXPECT_TRUE(Options().NoSignalLPT_Checked());
    EXPECT_EQ(Ports.OpenCalls, 2);
    EXPECT_EQ(ErrorEvents(), QStringList({error, error}));
}

TEST_F(LptRestoreTest, WithoutTheHardwareTheRealDriverIsTriedAndReported) {
    if (QFile::exists(QStringLiteral("/dev/parport0")))
        GTEST_SKIP() << "this machine has a parallel port; the refusal cannot be shown";
    FWindow->LptOutputs().SetDriverFactory(TLptOutputs::MakePpdevDriver);
    Restore(true);
    ASSERT_NE(FWindow->LptOutputs().LptPort(), nullptr);
    EXPECT_FALSE(FWindow->LptOutputs().LptPort()->DriverOpened());
    EXPECT_EQ(ErrorEvents(), QStringList({LangText(QStringLiteral("LptPortError"))}));
}
