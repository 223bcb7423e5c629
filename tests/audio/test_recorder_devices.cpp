// The recorder when the capture devices change under it: a sound server that comes up after the
// program, devices that appear, move or go. Starts see the devices of now, automatic starts wait
// quietly for them, and the operator's choice of device follows the device, not its position.
#include "SyntheticRecorderFixture.h"

#include "audio/recording/DeviceChoice.h"
#include "language/Lang.h"

#include <QCoreApplication>

using namespace av;
using TStep = TSyntheticCaptureBackend::TStep;

namespace {

const QString Refused = QStringLiteral("PulseAudio: Connection refused");
const QString NoDevices = QStringLiteral("Не найдено устройств для записи.");
const QString NoServerText = NoDevices + QStringLiteral(" Нет связи со звуковым сервером (") +
                             Refused + QStringLiteral(").");
const QString NoSourceText =
    NoDevices + QStringLiteral(" У звукового сервера нет устройств записи.");

const TDSDevice Usb{QStringLiteral("USB mic"), QStringLiteral("usb.mic")};
const TDSDevice Input = TSyntheticCaptureBackend::DefaultDevices()[0];
const TDSDevice Line = TSyntheticCaptureBackend::DefaultDevices()[1];

class RecorderDevices : public avtest::TSyntheticRecorderTest {
protected:
    RecorderDevices() { InitialDevices = {}; }

    void PrepareBackend(TSyntheticCaptureBackend& backend) override {
        if (!ServerUp)
            backend.FailAlways(TStep::Enumerate, DSResult::DSERR_NODRIVER, Refused);
        if (StoredIndex)
            Options.SetDevList_ItemIndex(*StoredIndex);
    }

    void AddHooks(TRecorderHooks& hooks) override {
        hooks.DevicesChanged = [this] {
            ++Refills;
            if (!RefillDevList)
                return; // a program without a window has no DevList to refill
            // What refilling DevList does to its index: cleared, then the first entry.
            Options.SetDevList_ItemIndex(-1);
            if (Recorder->Capture().DeviceCount() > 0)
                Options.SetDevList_ItemIndex(0);
            ChosenInRefill = Recorder->ChosenDeviceIndex();
            if (SelectChosen)
                Options.SetDevList_ItemIndex(ChosenInRefill);
        };
    }

    // Delivers the notices of the backend that wait for the main thread's event loop.
    static void DeliverNotices() { QCoreApplication::sendPostedEvents(); }

    // The backend's settings for the next SetUpRecorder.
    bool ServerUp = false;
    std::optional<int> StoredIndex;
    // Whether the refill selects the chosen device again, as the window does.
    bool SelectChosen = true;
    bool RefillDevList = true;

    int Refills = 0;
    int ChosenInRefill = -2;
};

} // namespace

TEST(DeviceChoice, TheNameFindsTheDeviceElseTheIndexCountsWithoutOne) {
    const QList<TDSDevice> devices = {Usb, Input, Line};
    const struct {
        const char* What;
        QList<TDSDevice> Devices;
        int Index;
        const char* Name;
        int Expected;
    } cases[] = {
        {"the device moved", devices, 1, "Synthetic line in", 2},
        {"no name kept", devices, 1, "", 1},
        {"a name no device has is waited for, never another device", devices, 1, "Gone", -1},
        {"a name found while nothing was chosen", devices, -1, "USB mic", 0},
        {"nothing chosen", devices, -1, "", -1},
        {"an index past the end selects the first device", devices, 7, "", 0},
        {"an index past the end with a name no device has", devices, 7, "Gone", -1},
        {"an empty list keeps the index (the open says why)", {}, 1, "USB mic", 1},
        {"an empty list and nothing chosen", {}, -1, "USB mic", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveDeviceChoice(c.Devices, {c.Index, QString::fromUtf8(c.Name)}), c.Expected)
            << c.What;
    }
}

// The program started before the sound server: an automatic start (the schedule, auto-record
// at start-up) writes one Error event, shows nothing, and records once the server is there
// with a device, whether its notice came first or the next try found it.
TEST_F(RecorderDevices, AnAutomaticStartWaitsQuietlyForTheServerAndRecordsWhenItComes) {
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "the service tells of the device" : "the next try finds it");
        SetUpRecorder();
        Refills = 0;
        const qsizetype errorsBefore = EventTexts(TEventKind::Error).size();
        const auto newErrors = [&] { return EventTexts(TEventKind::Error).mid(errorsBefore); };

        Recorder->StartRecording(true);
        EXPECT_FALSE(Recorder->IsRecording());
        EXPECT_TRUE(Recorder->IsResuming());
        EXPECT_EQ(newErrors(), QStringList({NoServerText}));
        Run(25000, false); // more tries, the same cause: nothing more is written
        EXPECT_FALSE(Recorder->IsRecording());
        EXPECT_EQ(newErrors().size(), 1);

        Backend->ClearFailures();
        Backend->SetDevices({Usb}, announced);
        if (announced) {
            DeliverNotices();
            EXPECT_EQ(Refills, 1);
            EXPECT_EQ(Recorder->Capture().DeviceCount(), 1);
            Run(100); // the next tick tries at once
        } else {
            Run(10000); // within the next try, which lists the devices first
            EXPECT_EQ(Refills, 1);
        }
        ASSERT_TRUE(Recorder->IsRecording());
        EXPECT_FALSE(Recorder->IsResuming());
        EXPECT_EQ(Backend->OpenedDevice(), Usb.Guid);
        Run(1000);
        Recorder->StopRecording(true);
        EXPECT_FALSE(WavData(Finished.back()->WavFile).isEmpty());
        EXPECT_EQ(newErrors().size(), 1);
        EXPECT_TRUE(DialogTexts().isEmpty()) << DialogTexts().join(u'\n').toStdString();
        EXPECT_TRUE(Prompter.Texts.isEmpty()) << "an automatic start asks nobody";
    }
}

// The operator's start (F5) shows its failure, and works once a device is there, with no
// restart and before any notice of the service arrived.
TEST_F(RecorderDevices, AManualStartWorksOnceADeviceIsThereWithoutARestart) {
    ServerUp = true;
    SetUpRecorder();
    Recorder->StartRecording(false);
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_FALSE(Recorder->IsResuming());
    EXPECT_EQ(EventTexts(TEventKind::Error), QStringList({NoSourceText}));
    EXPECT_EQ(DialogTexts(), QStringList({NoSourceText})) << "the operator is shown why";

    Backend->SetDevices({Input, Line}, false);
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(Backend->OpenedDevice(), Input.Guid);
    EXPECT_EQ(Refills, 1);
    EXPECT_EQ(EventTexts(TEventKind::Error).size(), 1);
}

// The failure names its cause: no connection to the sound server (in the server's own words),
// a server without capture devices, or devices of which none is chosen.
TEST_F(RecorderDevices, TheFailureNamesItsCause) {
    const struct {
        const char* What;
        bool ServerUp;
        QList<TDSDevice> Devices;
        int Index;
        QString Expected;
    } cases[] = {
        {"no server", false, {}, 0, NoServerText},
        {"a server without sources", true, {}, 0, NoSourceText},
        {"devices, none chosen", true, {Input}, -1, NoDevices},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ServerUp = c.ServerUp;
        InitialDevices = c.Devices;
        StoredIndex = c.Index;
        SetUpRecorder();
        Dialogs.clear();
        Recorder->StartRecording(false);
        EXPECT_FALSE(Recorder->IsRecording());
        EXPECT_EQ(DialogTexts(), QStringList({c.Expected}));
    }
}

// DevList is refilled when the devices change, and its index with it; the device chosen before
// is the one recorded from, wherever it now stands, whether or not the refill selects it again.
TEST_F(RecorderDevices, TheChosenDeviceIsFoundAgainAfterTheListChanged) {
    for (const bool selectChosen : {true, false}) {
        SCOPED_TRACE(selectChosen ? "the refill selects it" : "the refill leaves the first entry");
        SelectChosen = selectChosen;
        ServerUp = true;
        InitialDevices = {Input, Line};
        SetUpRecorder();
        Options.SetDevList_ItemIndex(1); // the operator picks the line input

        Backend->SetDevices({Usb, Input, Line}); // a new default device leads the list
        DeliverNotices();
        EXPECT_EQ(ChosenInRefill, 2);
        EXPECT_EQ(Options.DevList_ItemIndex(), selectChosen ? 2 : 0);
        Recorder->StartRecording(false);
        ASSERT_TRUE(Recorder->IsRecording());
        EXPECT_EQ(Backend->OpenedDevice(), Line.Guid);

        // The operator's own choice afterwards counts.
        Options.SetDevList_ItemIndex(selectChosen ? 0 : 1);
        Recorder->StartRecording(false);
        ASSERT_TRUE(Recorder->IsRecording());
        EXPECT_EQ(Backend->OpenedDevice(), selectChosen ? Usb.Guid : Input.Guid);
        Recorder->StopRecording(false);
    }
}

// The settings keep DevList's index and the device's name; the list is empty at start (no
// server yet) and fills later in another order: the name finds the device, and without a name
// the index counts.
TEST_F(RecorderDevices, TheStoredNameFindsTheDeviceInAListThatFilledLater) {
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "with the stored name" : "with the index only");
        StoredIndex = 1;
        SetUpRecorder();
        if (named)
            Recorder->SetStoredDeviceName(Line.Name);
        Backend->ClearFailures();
        Backend->SetDevices({Usb, Input, Line});
        DeliverNotices();
        EXPECT_EQ(ChosenInRefill, named ? 2 : 1);
        Recorder->StartRecording(false);
        ASSERT_TRUE(Recorder->IsRecording());
        EXPECT_EQ(Backend->OpenedDevice(), named ? Line.Guid : Input.Guid);
        Recorder->StopRecording(false);
    }
}

// A device added while recording changes the list but not the running capture: the cut of
// continuous mode still hands the stream on without losing or doubling a byte.
TEST_F(RecorderDevices, AListChangedWhileRecordingKeepsTheCaptureAcrossTheCut) {
    SelectChosen = false; // the refill's index points at another device now
    ServerUp = true;
    InitialDevices = {Input, Line};
    SetUpRecorder();
    Options.SetLengthBox_ItemIndex(0); // 1-minute files: a cut at 10:01:00
    Recorder->StartRecording(true);
    ASSERT_TRUE(Recorder->IsRecording());
    Run(10000);
    Backend->SetDevices({Usb, Input, Line});
    DeliverNotices();
    EXPECT_EQ(Refills, 1);
    Run(30000);
    ASSERT_EQ(Finished.size(), 1u) << "the cut";
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 2u);
    const QByteArray all = WavData(Finished[0]->WavFile) + WavData(Finished[1]->WavFile);
    ExpectCounting(all, Backend->Produced());
    EXPECT_EQ(Backend->OpenedDevice(), Input.Guid);
}

// A first start before the sound server (a boot where the service comes first): nothing was
// ever chosen and no name is stored. When the server's sources appear, its default one is taken
// (said in an Info event) and the waiting start records within one try, with or without a
// window refilling DevList; PULSE_SOURCE names another default where a unit sets it.
TEST_F(RecorderDevices, AFirstStartBeforeTheServerRecordsFromItsDefaultSourceOnceItComes) {
    const struct {
        const char* What;
        bool Window;
        const char* PulseSource;
        TDSDevice Expected;
    } cases[] = {
        {"headless", false, "", Input},
        {"with a window", true, "", Input},
        {"PULSE_SOURCE names the line input", false, "synthetic.line", Line},
        {"PULSE_SOURCE names no listed source", false, "nowhere", Input},
    };
    ASSERT_EQ(Line.Guid, QStringLiteral("synthetic.line")) << "the table names it so";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        qputenv("PULSE_SOURCE", c.PulseSource);
        RefillDevList = c.Window;
        StoredIndex = -1; // a fresh settings file: the list was empty when it loaded
        SetUpRecorder();
        const qsizetype infosBefore = EventTexts(TEventKind::Info).size();
        Recorder->StartRecording(true);
        EXPECT_TRUE(Recorder->IsResuming());

        Backend->ClearFailures();
        Backend->SetDevices({Input, Line});
        DeliverNotices();
        Run(10000);
        ASSERT_TRUE(Recorder->IsRecording());
        EXPECT_EQ(Backend->OpenedDevice(), c.Expected.Guid);
        EXPECT_EQ(
            EventTexts(TEventKind::Info).mid(infosBefore),
            QStringList({LangFormat(QStringLiteral("DefaultDeviceTaken"), {c.Expected.Name})}));
        // The choice is the device's from now on: a list that changes again keeps it.
        Backend->SetDevices({Usb, Input, Line});
        DeliverNotices();
        EXPECT_EQ(Recorder->ChosenDeviceIndex(), c.Expected == Input ? 1 : 2);
        Recorder->StopRecording(false);
    }
    qunsetenv("PULSE_SOURCE");
}

// A stored device that is not listed is waited for: the start says which device is missing
// (not "No recording devices found"), nothing is recorded from the device that took its place,
// and the record starts once it returns.
TEST_F(RecorderDevices, AStoredDeviceThatIsAwayIsWaitedForAndNeverReplaced) {
    ServerUp = true;
    InitialDevices = {Input};
    StoredIndex = 1;
    SetUpRecorder();
    Recorder->SetStoredDeviceName(Line.Name);
    Recorder->StartRecording(true);
    EXPECT_FALSE(Recorder->IsRecording());
    const QString missing = LangFormat(QStringLiteral("DeviceNotAvailable"), {Line.Name});
    EXPECT_EQ(EventTexts(TEventKind::Error), QStringList({missing}));
    Run(30000, false);
    EXPECT_FALSE(Recorder->IsRecording()) << "never from " << Input.Name.toStdString();
    EXPECT_TRUE(EventTexts(TEventKind::Info).filter(QStringLiteral("Synthetic")).isEmpty())
        << "a stored choice is no first start";

    Backend->SetDevices({Input, Line});
    DeliverNotices();
    Run(100);
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(Backend->OpenedDevice(), Line.Guid);
    Recorder->StopRecording(false);
}

// The device recorded from vanishes (its stream ends, as a source unloaded under a stream that
// may not move does): the event names it, the recorder waits for it rather than take the one
// left, and records from it again when it returns.
TEST_F(RecorderDevices, ARecordedDeviceThatVanishesIsNamedAndResumedOnlyOnItsReturn) {
    ServerUp = true;
    InitialDevices = {Input, Line};
    SetUpRecorder();
    Options.SetDevList_ItemIndex(1);
    Recorder->StartRecording(true);
    ASSERT_TRUE(Recorder->IsRecording());
    Run(5000);

    Backend->SetDevices({Input}, false); // the notice is still on its way
    Backend->FailStream(DSResult::DSERR_NODRIVER, QStringLiteral("PulseAudio: Entity killed"));
    Run(200);
    EXPECT_FALSE(Recorder->IsRecording());
    const QStringList errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(LangFormat(QStringLiteral("CaptureDeviceGone"), {Line.Name})))
        << errors[0].toStdString();
    Run(30000, false);
    EXPECT_FALSE(Recorder->IsRecording()) << "never from " << Input.Name.toStdString();

    Backend->ClearFailures();
    Backend->SetDevices({Input, Line});
    DeliverNotices();
    Run(11000);
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(Backend->OpenedDevice(), Line.Guid);
    Recorder->StopRecording(false);
}
