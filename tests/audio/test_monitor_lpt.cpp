// The alarm pins of the parallel port against an in-memory data register, and the ppdev driver's
// refusals on machines without the port.
#include "audio/monitor/LptOutputs.h"
#include "audio/monitor/MemoryPortDriver.h"
#include "audio/monitor/PpdevPortDriver.h"

#include "options/Options.h"
#include "support/TestSupport.h"
#include "time/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace av;

namespace {

const TDateTime Noon = EncodeDateTime(2024, 3, 10, 12, 0, 0);

class Lpt : public ::testing::Test {
protected:
    Lpt() {
        Options.SetNoSignalLPTStart_ItemIndex(1); // pin 3, data bit 1
        Options.SetNoSignalLPTStop_ItemIndex(4);  // pin 6, data bit 4
        Options.SetNoSiglnalLPTDelay_Value(0);
    }

    quint8 Data() const { return Ports.Value(LptDataAddress); }
    // The data register's values in write order.
    QList<quint8> Written() const {
        QList<quint8> values;
        for (const auto& [address, value] : Ports.Writes) {
            EXPECT_EQ(address, LptDataAddress);
            values.append(value);
        }
        return values;
    }
    void Open() {
        Outputs.NoSignalLPTClick(true);
        ASSERT_TRUE(Errors.isEmpty());
        Ports.Writes.clear();
    }
    bool AnyPulse() const {
        for (int pin = 1; pin <= 8; ++pin)
            if (Outputs.PulseUnderWay(pin))
                return true;
        return false;
    }
    // Runs the event loop until every pulse has ended (a generous limit only against a hang).
    void WaitForPulsesToEnd() {
        const QDeadlineTimer limit(10000);
        while (AnyPulse() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        ASSERT_FALSE(AnyPulse()) << "a pulse never ended";
    }

    TScopedTestClock TestClock{Noon};
    TOptions Options;
    TMemoryPorts Ports;
    QStringList Errors;
    int DriversMade = 0;
    TLptOutputs Outputs{
        Options,
        [this] {
            ++DriversMade;
            return std::make_unique<TMemoryPortDriver>(Ports);
        },
        [this](const QString& text, const QString& caption) { Errors << caption + u'|' + text; }};
};

} // namespace

TEST_F(Lpt, SetPinChangesOneBitAndKeepsTheOthers) {
    struct TCase {
        quint8 Before;
        int Pin;
        int Value;
        quint8 After;
    };
    Open();
    for (const TCase& c :
         {TCase{0xA0, 1, 1, 0xA1}, TCase{0xFF, 8, 0, 0x7F}, TCase{0x0F, 3, 0, 0x0B},
          TCase{0x00, 8, 1, 0x80}, TCase{0x04, 3, 1, 0x04}, TCase{0x5A, 0, 1, 0x5A},
          TCase{0x5A, 9, 1, 0x5A}}) {
        SCOPED_TRACE(testing::Message() << int{c.Before} << " pin " << c.Pin << "=" << c.Value);
        Ports.Registers[LptDataAddress] = c.Before;
        Outputs.SetPin(LptDataAddress, c.Pin, c.Value);
        EXPECT_EQ(Data(), c.After);
    }
    // Other registers are not touched.
    EXPECT_FALSE(Ports.Registers.contains(LptDataAddress + 1));
}

TEST_F(Lpt, LastingLevelsLeaveExactlyOneReportPinHigh) {
    Open();
    Ports.Registers[LptDataAddress] = 0x80; // a bit that belongs to nobody
    Outputs.SignalLossOutput();
    EXPECT_EQ(Data(), 0x80 | 0x10);
    Outputs.SignalReturnOutput();
    EXPECT_EQ(Data(), 0x80 | 0x02);
    Outputs.SignalReturnOutput();
    EXPECT_EQ(Data(), 0x80 | 0x02);
    EXPECT_FALSE(AnyPulse());
    EXPECT_EQ(Written(), QList<quint8>({0x80, 0x90, 0x80, 0x82, 0x82, 0x82}));
}

TEST_F(Lpt, APulseReturnsAtOnceWithoutRunningOtherEventsAndEndsByItsTimer) {
    Options.SetNoSiglnalLPTDelay_Value(100);
    Open();
    Ports.Registers[LptDataAddress] = 0x80 | 0x02; // the return pin is high from a lasting level
    // Posted before the report: in the window this may be a Stop click or a block end, which
    // must not run while the report is being made inside the capture's chunk delivery.
    bool queuedRan = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    QTimer::singleShot(0, QCoreApplication::instance(), [&queuedRan] { queuedRan = true; });
    QElapsedTimer held;
    held.start();
    Outputs.SignalLossOutput();
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(Data(), 0x80 | 0x10);
    EXPECT_EQ(Written(), QList<quint8>({0x80, 0x90})); // return pin lowered, loss pin raised
    EXPECT_TRUE(Outputs.PulseUnderWay(5));
    // The wall clock stepping back an hour does not touch the pulse's length.
    TestClock->Set(Noon - 1.0 / 24);

    WaitForPulsesToEnd();
    EXPECT_TRUE(queuedRan);
    EXPECT_GE(held.elapsed(), 100);
    EXPECT_EQ(Data(), 0x80);
    EXPECT_EQ(Written(), QList<quint8>({0x80, 0x90, 0x80}));
}

TEST_F(Lpt, TwoPulsesInARow) {
    Options.SetNoSiglnalLPTDelay_Value(60);
    Open();
    // Loss, then return while the loss pulse is under way: the return report lowers the loss
    // pin at once and raises its own pin; the loss pulse's timer no longer acts.
    Outputs.SignalLossOutput();
    Outputs.SignalReturnOutput();
    EXPECT_EQ(Data(), 0x02);
    EXPECT_FALSE(Outputs.PulseUnderWay(5));
    EXPECT_TRUE(Outputs.PulseUnderWay(2));
    WaitForPulsesToEnd();
    EXPECT_EQ(Written(), QList<quint8>({0x00, 0x10, 0x00, 0x02, 0x00}));
    EXPECT_EQ(Data(), 0x00);

    // The same report twice: one longer pulse, lowered once.
    Ports.Writes.clear();
    Outputs.SignalLossOutput();
    Outputs.SignalLossOutput();
    WaitForPulsesToEnd();
    EXPECT_EQ(Written(), QList<quint8>({0x00, 0x10, 0x10, 0x10, 0x00}));

    // A pulse followed by a lasting level on the same pin: the level stays.
    Ports.Writes.clear();
    Outputs.SignalLossOutput();
    Options.SetNoSiglnalLPTDelay_Value(0);
    Outputs.SignalLossOutput();
    EXPECT_FALSE(AnyPulse());
    QCoreApplication::processEvents();
    EXPECT_EQ(Data(), 0x10);
    EXPECT_EQ(Written(), QList<quint8>({0x00, 0x10, 0x10, 0x10}));
}

TEST_F(Lpt, BothListsOnTheSamePin) {
    Options.SetNoSignalLPTStart_ItemIndex(0);
    Options.SetNoSignalLPTStop_ItemIndex(0);
    Open();
    // Lasting levels: lowered, then raised again; the pin ends high after every report.
    Outputs.SignalLossOutput();
    Outputs.SignalReturnOutput();
    EXPECT_EQ(Written(), QList<quint8>({0x00, 0x01, 0x00, 0x01}));
    EXPECT_EQ(Data(), 0x01);
    // A pulse: one pulse on data bit 0.
    Options.SetNoSiglnalLPTDelay_Value(20);
    Ports.Writes.clear();
    Outputs.SignalLossOutput();
    EXPECT_EQ(Written(), QList<quint8>({0x00, 0x01}));
    WaitForPulsesToEnd();
    EXPECT_EQ(Written(), QList<quint8>({0x00, 0x01, 0x00}));
    EXPECT_EQ(Data(), 0x00);
    // Two reports within one pulse: the second's lowering starts a new pulse; one lowering ends it.
    Ports.Writes.clear();
    Outputs.SignalLossOutput();
    Outputs.SignalReturnOutput();
    WaitForPulsesToEnd();
    EXPECT_EQ(Written(), QList<quint8>({0x00, 0x01, 0x00, 0x01, 0x00}));
}

TEST_F(Lpt, APulseOfLengthZeroThroughPulsePinLowersAtOnce) {
    Open();
    Outputs.PulsePin(LptDataAddress, 4, 1, true, 0);
    EXPECT_EQ(Written(), QList<quint8>({0x08, 0x00}));
    EXPECT_FALSE(AnyPulse());
    // A held level without the pulse flag is simply written.
    Outputs.PulsePin(LptDataAddress, 4, 1, false, 50);
    EXPECT_FALSE(AnyPulse());
    EXPECT_EQ(Data(), 0x08);
}

TEST_F(Lpt, WithoutThePortOptionNoPinChangesAndNothingWaits) {
    Options.SetNoSiglnalLPTDelay_Value(100);
    Outputs.SignalLossOutput();
    Outputs.SignalReturnOutput();
    Outputs.SetPin(LptDataAddress, 1, 1);
    EXPECT_EQ(Outputs.LptPort(), nullptr);
    EXPECT_EQ(DriversMade, 0);
    EXPECT_TRUE(Ports.Writes.isEmpty());
    EXPECT_FALSE(AnyPulse());
}

TEST_F(Lpt, ARefusedPortReportsPortErrorAndStaysInert) {
    Ports.RefuseOpen = true;
    Options.SetNoSiglnalLPTDelay_Value(100);
    Outputs.NoSignalLPTClick(true);
    EXPECT_EQ(Errors, QStringList({QStringLiteral("LPT|Port Error!")}));
    ASSERT_NE(Outputs.LptPort(), nullptr);
    EXPECT_FALSE(Outputs.LptPort()->DriverOpened());
    Outputs.SignalLossOutput();
    EXPECT_TRUE(Ports.Writes.isEmpty());
    EXPECT_FALSE(AnyPulse());
    // Opening again tries the same wrapper's driver once more.
    Outputs.OpenLptPort();
    EXPECT_EQ(Errors.size(), 2);
    EXPECT_EQ(DriversMade, 1);
    EXPECT_EQ(Ports.OpenCalls, 2);
}

TEST_F(Lpt, UncheckingClosesTheDriverAndPinsKeepTheirLevels) {
    Open();
    Outputs.NoSignalLPTClick(true); // already open: nothing new
    EXPECT_EQ(DriversMade, 1);
    EXPECT_EQ(Ports.OpenCalls, 1);
    Outputs.SignalLossOutput();
    Outputs.NoSignalLPTClick(false);
    EXPECT_EQ(Outputs.LptPort(), nullptr);
    EXPECT_FALSE(Ports.Opened);
    EXPECT_EQ(Ports.CloseCalls, 1);
    EXPECT_EQ(Data(), 0x10);
    Outputs.SignalReturnOutput();
    EXPECT_EQ(Data(), 0x10);
}

TEST_F(Lpt, UncheckingDuringAPulseEndsItBeforeClosing) {
    Options.SetNoSiglnalLPTDelay_Value(100000);
    Open();
    Ports.Registers[LptDataAddress] = 0x80;
    Outputs.SignalLossOutput();
    ASSERT_EQ(Data(), 0x90);
    Outputs.NoSignalLPTClick(false);
    EXPECT_FALSE(AnyPulse());
    EXPECT_EQ(Data(), 0x80);
    EXPECT_EQ(Ports.CloseCalls, 1);
    // Open again: no old pulse comes back to lower anything.
    Outputs.NoSignalLPTClick(true);
    Options.SetNoSiglnalLPTDelay_Value(0);
    Outputs.SignalLossOutput();
    QCoreApplication::processEvents();
    EXPECT_EQ(Data(), 0x90);
}

TEST(VicPort, WithoutADriverNothingOpensReadsOrWrites) {
    TVicPort port(nullptr);
    EXPECT_FALSE(port.DriverAvailable());
    EXPECT_FALSE(port.OpenDriver());
    EXPECT_EQ(port.ReadPort(LptDataAddress), 0);
    port.WritePort(LptDataAddress, 1);
    port.CloseDriver();
}

TEST(VicPort, TheDestructorClosesTheDriver) {
    TMemoryPorts ports;
    {
        TVicPort port(std::make_unique<TMemoryPortDriver>(ports));
        EXPECT_TRUE(port.OpenDriver());
        EXPECT_TRUE(port.OpenDriver());
        port.WritePort(0x378, 0x42);
        EXPECT_EQ(port.ReadPort(0x378), 0x42);
    }
    EXPECT_EQ(ports.OpenCalls, 1);
    EXPECT_EQ(ports.CloseCalls, 1);
    EXPECT_FALSE(ports.Opened);
}

TEST(PpdevPortDriver, RefusesWhatIsNoParallelPort) {
    const avtest::TTempFolder folder;
    const QString notAPort = folder.Write(QStringLiteral("parport0"), "x");
    for (const QString& device : {folder.Path() + QStringLiteral("missing"), notAPort}) {
        SCOPED_TRACE(device.toStdString());
        TPpdevPortDriver driver(device);
        EXPECT_FALSE(driver.Open());
        EXPECT_TRUE(driver.LastError().startsWith(device)) << driver.LastError().toStdString();
        EXPECT_EQ(driver.ReadPort(LptDataAddress), 0);
        driver.WritePort(LptDataAddress, 0xFF);
        driver.Close();
    }
}

TEST(PpdevPortDriver, AMissingPortShowsPortError) {
    const avtest::TTempFolder folder;
    TOptions options;
    QStringList errors;
    TLptOutputs outputs(
        options,
        [&folder] {
            return std::make_unique<TPpdevPortDriver>(folder.Path() + QStringLiteral("parport0"));
        },
        [&errors](const QString& text, const QString& caption) {
            errors << caption + u'|' + text;
        });
    outputs.OpenLptPort();
    EXPECT_EQ(errors, QStringList({QStringLiteral("LPT|Port Error!")}));
}

TEST(LptPulse, ThePortGoesWithTheOutputsAndEndsTheirPulse) {
    TOptions options;
    options.SetNoSignalLPTStop_ItemIndex(2);
    options.SetNoSiglnalLPTDelay_Value(100000);
    TMemoryPorts ports;
    {
        TLptOutputs outputs(
            options, [&ports] { return std::make_unique<TMemoryPortDriver>(ports); },
            [](const QString&, const QString&) {});
        outputs.OpenLptPort();
        outputs.SignalLossOutput();
        ASSERT_EQ(ports.Value(LptDataAddress), 0x04);
    }
    EXPECT_EQ(ports.Value(LptDataAddress), 0x00);
    EXPECT_FALSE(ports.Opened);
}
