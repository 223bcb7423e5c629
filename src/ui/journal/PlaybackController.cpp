/*
 * Plays journal records through a player that this controller owns and mirrors the progress on the
 * journal page's gauge and info labels. The Play button plays the first selected record from its
 * start; find-and-play asks for a moment through FSelect and plays the record FJournal.FindByTime
 * returns, from that moment's offset into it. PlayRecord keeps the record in FPlaying and
 * FPlayingRecord and starts the shared PlayTimer; each tick PlayTimerTimer stops the timer,
 * redraws, and re-arms it while the player is not Stopped. Once the player stops, the record is
 * dropped and, with Check_PlayNext ticked, the list's next record is played. Gauge signals seek
 * the player or label the marker.
 */
#include "ui/journal/PlaybackController.h"

#include "app/Prompt.h"
#include "audio/playback/DSPlayer.h"
#include "language/Lang.h"
#include "time/TimeFunctions.h"
#include "ui/journal/JournalPageController.h"
#include "ui/journal/TimeSelect.h"
#include "ui/mainwindow/JournalPage.h"
#include "ui/mainwindow/SettingsPanels.h"
#include "ui/widgets/SPGauge.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <exception>

namespace av {

namespace {

// TDateTime counts days, with the time of day as the fraction, so this keeps only the fraction:
// 45000.75 gives 0.75, that is 18:00.
TDateTime TimeOfDay(TDateTime moment) {
    return moment - std::floor(moment);
}

} // namespace

TPlaybackController::TPlaybackController(QWidget* root, const TJournalPageControls& journalControls,
                                         const TPlayPanelControls& playControls,
                                         TJournalRecList& journal, TJournalPageController& page,
                                         QTimer& playTimer, TPrompter& prompter,
                                         TErrorReporter report, QObject* parent)
    : QObject(parent), FJournal(journal), FPage(page), FPlayTimer(playTimer), FPrompter(prompter),
      FReport(std::move(report)), FPlayer(std::make_unique<TDSPlayer>()),
      FStopButton(journalControls.Button_Stop), FDevices(playControls.Combo_PlayDevice),
      FPlayNext(playControls.Check_PlayNext), FGauge(journalControls.PlayGauge),
      FDate(journalControls.Panel_PlayInfo_Date),
      FTimeReal(journalControls.Panel_PlayInfo_TimeReal),
      FTimeRelative(journalControls.Panel_PlayInfo_TimeRelative),
      FTimeEstimated(journalControls.Panel_PlayInfo_TimeEstimated),
      FDuration(journalControls.Panel_PlayInfo_Duration) {
    // The default search dialog opens on root; SetDateTimeSelector replaces it.
    FSelect = [root](TDateTime shown, TDateTime& result) {
        return SelectDateTime(root, shown, result);
    };
    FillDeviceBox();
    connect(journalControls.Button_Play, &QAbstractButton::clicked, this,
            &TPlaybackController::PlaySelected);
    connect(FStopButton, &QAbstractButton::clicked, this, &TPlaybackController::StopPlaying);
    connect(journalControls.Button_FindAndPlay, &QAbstractButton::clicked, this,
            &TPlaybackController::FindAndPlay);
    connect(&FPlayTimer, &QTimer::timeout, this, &TPlaybackController::PlayTimerTimer);
    connect(FGauge, &TSPGauge::ChangePos, this, &TPlaybackController::GaugeChangePos);
    connect(FGauge, &TSPGauge::NewPos, this, &TPlaybackController::GaugeNewPos);
}

TPlaybackController::~TPlaybackController() = default;

void TPlaybackController::FillDeviceBox() {
    // The choice is kept by name, because a refreshed device list can move or drop indices.
    const QString chosen = FDevices->currentText();
    // Blocks the combo's signals so that clearing and refilling it does not report selection
    // changes.
    const QSignalBlocker quiet(FDevices);
    FDevices->clear();
    for (int i = 0; i < FPlayer->DeviceCount(); ++i)
        FDevices->addItem(FPlayer->GetDeviceName(i));
    // The output chosen before keeps its place in a list that changed, else the default one.
    const int index = FDevices->findText(chosen, Qt::MatchExactly);
    // If the earlier name is now at index 2, it stays chosen at 2; if it is gone, the first device
    // is chosen; with no devices the combo gets -1.
    FDevices->setCurrentIndex(index >= 0 ? index : (FDevices->count() > 0 ? 0 : -1));
}

void TPlaybackController::RefreshDevices() {
    // The combo is rebuilt only when the player reports that its device list changed.
    if (FPlayer->RefreshDevices())
        FillDeviceBox();
}

void TPlaybackController::PlaySelected() {
    // Only the topmost selected record plays; with nothing selected nothing happens.
    const QList<TJournalRecPtr> selected = FPage.SelectedRecords();
    if (!selected.isEmpty())
        PlayRecord(selected.first(), 0);
}

void TPlaybackController::PlayRecord(const TJournalRecPtr& record, TDateTime offset) {
    if (!record)
        return;
    // A missing file only warns; whatever is already playing is left as it is.
    if (!QFileInfo(record->FilePath).isFile()) {
        FPrompter.Show(LangFormat(QStringLiteral("FileNotFound"), {record->FilePath}),
                       TMsgKind::Warning, TMsgButton::Ok);
        return;
    }
    // FPlaying holds a reference to the record, and the atomic raw copy is what PlayingRecord
    // returns to other threads.
    FPlaying = record;
    FPlayingRecord = record.get();
    try {
        // With an empty combo (index -1), the player keeps its current device.
        const int device = FDevices->currentIndex();
        if (device >= 0) {
            // The device is released only when the output actually changes.
            if (device != FPlayer->DeviceIndex())
                FPlayer->ReleaseDevice();
            FPlayer->SetDeviceIndex(device);
        }
        FPlayer->CloseFile();
        FPlayer->OpenFile(record->FilePath);
        // The offset in days is turned into whole milliseconds: for example 90 s, which is
        // 90/86400 of a day, becomes 90000 ms.
        FPlayer->Play(static_cast<qint64>(std::trunc(offset * MsPerDay)));
    } catch (const std::exception& e) {
        // The record stays loaded and the timer off until the next play or stop.
        FReport(QString::fromUtf8(e.what()));
        return;
    }
    FPlayTimer.start();
}

void TPlaybackController::StopPlaying() {
    // The timer is stopped first, so no later tick can redraw the display or chain to a next
    // record.
    FPlayTimer.stop();
    FStopButton->setEnabled(false);
    FPlaying.reset();
    FPlayingRecord = nullptr;
    FPlayer->Stop();
    ClearPlayDisplay();
}

void TPlaybackController::ClearPlayDisplay() {
    FGauge->SetPosMax(0);
    FGauge->SetPosCur(0);
    for (QLabel* panel : {FDate, FTimeReal, FTimeRelative, FTimeEstimated, FDuration})
        panel->clear();
}

void TPlaybackController::ShowPosition() {
    // When the player is stopped or no record is loaded, the panels are blanked instead.
    if (FPlayer->State() == TDSPlayer::Stopped || !FPlaying) {
        ClearPlayDisplay();
        return;
    }
    // The player reports milliseconds; the gauge works in seconds, and DurationText takes days,
    // hence the division by SecondsPerDay.
    const double position = static_cast<double>(FPlayer->Position()) / 1000.0;
    const double length = static_cast<double>(FPlayer->Length()) / 1000.0;
    FGauge->SetPosMax(length);
    FGauge->SetPosCur(position);
    FStopButton->setEnabled(true);
    FDate->setText(FPlaying->RangeText());
    // Clock time is the record's starting time of day plus the time played: a record starting at
    // 10:15:00, 30 s in, shows 10:15:30.
    FTimeReal->setText(DurationText(position / SecondsPerDay + TimeOfDay(FPlaying->Start)));
    FTimeRelative->setText(DurationText(position / SecondsPerDay));
    FTimeEstimated->setText(QStringLiteral("- ") +
                            DurationText((length - position) / SecondsPerDay));
    FDuration->setText(DurationText(length / SecondsPerDay));
}

void TPlaybackController::PlayTimerTimer() {
    // The timer is stopped before the redraw and restarted only while the player still plays, so
    // ticks never pile up behind a slow or failing display.
    FPlayTimer.stop();
    try {
        ShowPosition();
    } catch (const std::exception& e) {
        // A failing display must not stop the re-arming or the chain below.
        qWarning("Playback display: %s", e.what());
    }
    if (FPlayer->State() != TDSPlayer::Stopped) {
        FPlayTimer.start();
        return;
    }
    TJournalRecPtr next;
    // The next record is whatever FJournal.Items(index + 1) returns; a null result ends the chain.
    if (FPlayNext->isChecked() && FPlaying) {
        const int index = FJournal.IndexOf(FPlaying.get());
        if (index >= 0)
            next = FJournal.Items(index + 1);
    }
    // Cleared before the next PlayRecord, so a next record whose file is missing leaves nothing
    // marked as playing.
    FPlaying.reset();
    FPlayingRecord = nullptr;
    if (next)
        PlayRecord(next, 0);
}

void TPlaybackController::FindAndPlay() {
    TDateTime moment = 0;
    // The dialog opens on the shown day at time of day 0.
    if (!FSelect(DateOf(FPage.JournalDate()), moment))
        return;
    const TJournalRecPtr record = FJournal.FindByTime(moment);
    if (!record) {
        FPrompter.Show(LangText(QStringLiteral("NoRecordForTime")), TMsgKind::Information,
                       TMsgButton::Ok);
        return;
    }
    // The offset is the moment's distance in days from the record's start.
    PlayRecord(record, moment - record->Start);
}

void TPlaybackController::GaugeChangePos(double newPos, double, double) {
    // Gauge moves made while stopped do not seek.
    if (FPlayer->State() == TDSPlayer::Stopped)
        return;
    try {
        // The gauge position in seconds is truncated to whole milliseconds for Seek.
        FPlayer->Seek(static_cast<qint64>(std::trunc(newPos * 1000)));
    } catch (const std::exception& e) {
        FReport(QString::fromUtf8(e.what()));
    }
}

void TPlaybackController::GaugeNewPos(double newPos, double curPos, double) {
    // In every other case the gauge text is cleared.
    if (FPlaying && newPos > -1 && curPos > 0)
        // The clock time of the marker: the start's time of day, as the real-time panel shows.
        FGauge->SetText(DurationText(newPos / SecondsPerDay + TimeOfDay(FPlaying->Start)) +
                        QStringLiteral(" / ") + DurationText(newPos / SecondsPerDay));
    else
        FGauge->SetText(QString());
}

} // namespace av
