#pragma once

#include "journal/JournalRecList.h"
#include "time/DateTime.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QTimer;
class QWidget;

namespace av {

class TDSPlayer;
class TJournalPageController;
class TPrompter;
class TSPGauge;
struct TJournalPageControls;
struct TPlayPanelControls;

// Playing stored records on the journal page: the selected record, the record that covers a
// searched moment, and the next records one after another. Owns the player; the window's
// PlayTimer drives the displays every 100 ms. Main thread only, except PlayingRecord.
class TPlaybackController : public QObject {
    Q_OBJECT

public:
    using TErrorReporter = std::function<void(const QString& message)>;
    // The search dialog: shown on a moment, true with the chosen one.
    using TDateTimeSelector = std::function<bool(TDateTime shown, TDateTime& result)>;

    // Drives the journal page's player buttons, panels and PlayGauge, and the play panel's
    // Combo_PlayDevice and Check_PlayNext; fills Combo_PlayDevice with the player's output
    // devices. The search dialog opens on root.
    TPlaybackController(QWidget* root, const TJournalPageControls& journalControls,
                        const TPlayPanelControls& playControls, TJournalRecList& journal,
                        TJournalPageController& page, QTimer& playTimer, TPrompter& prompter,
                        TErrorReporter report, QObject* parent = nullptr);
    ~TPlaybackController() override;

    // The record loaded in the player, or nullptr. Read from any thread (deleting jobs skip
    // it); only compared, never dereferenced there.
    const TJournalRec* PlayingRecord() const { return FPlayingRecord.load(); }

    // Plays a record from an offset (days) into it.
    void PlayRecord(const TJournalRecPtr& record, TDateTime offset);
    void StopPlaying();
    // Lists the outputs again when the sound server's devices changed (not while playing).
    void RefreshDevices();
    void ClearPlayDisplay();
    // Asks for a date and time and plays the record that covers it.
    void FindAndPlay();
    void PlayTimerTimer();

    // Replaces the search dialog (tests).
    void SetDateTimeSelector(TDateTimeSelector selector) { FSelect = std::move(selector); }
    TDSPlayer& Player() { return *FPlayer; }

private:
    void FillDeviceBox();
    void PlaySelected();
    void GaugeChangePos(double newPos, double curPos, double maxPos);
    void GaugeNewPos(double newPos, double curPos, double maxPos);
    void ShowPosition();

    TJournalRecList& FJournal;
    TJournalPageController& FPage;
    QTimer& FPlayTimer;
    TPrompter& FPrompter;
    TErrorReporter FReport;
    TDateTimeSelector FSelect;
    std::unique_ptr<TDSPlayer> FPlayer;
    TJournalRecPtr FPlaying; // keeps the record alive while it plays
    std::atomic<const TJournalRec*> FPlayingRecord{nullptr};

    QAbstractButton* FStopButton;
    QComboBox* FDevices;
    QCheckBox* FPlayNext;
    TSPGauge* FGauge;
    QLabel* FDate;
    QLabel* FTimeReal;
    QLabel* FTimeRelative;
    QLabel* FTimeEstimated;
    QLabel* FDuration;
};

} // namespace av
