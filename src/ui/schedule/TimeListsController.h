#pragma once

#include "schedule/ScheduleLists.h"

#include <QObject>
#include <QString>

class QListWidget;

namespace av {

class TSPTimePickerCustom;
struct TTimeListControls;

// Drives the start and stop lists of continuous mode: the two list boxes, their time pickers
// and add and delete buttons. The lists themselves live in the schedule; every change is
// written at once and announced there, so that the recorder recomputes the next start or stop.
class TTimeListsController : public QObject {
    Q_OBJECT

public:
    using TSide = TScheduleLists::TSide;

    // Drives the start list's and the stop list's controls. The list boxes follow the
    // schedule's lists.
    TTimeListsController(const TTimeListControls& start, const TTimeListControls& stop,
                         TScheduleLists& lists, QObject* parent = nullptr);

    const TTimeList& StartTimes() const { return FLists.StartTimes(); }
    const TTimeList& StopTimes() const { return FLists.StopTimes(); }
    const TTimeList& Times(TSide side) const { return FLists.Times(side); }

    // Fills the list from its file (the list box follows); announces no change.
    void LoadStartTimes() { FLists.LoadTimes(TSide::Start); }
    void LoadStopTimes() { FLists.LoadTimes(TSide::Stop); }
    void Load(TSide side) { FLists.LoadTimes(side); }
    // Writes the list to its file, then announces the change. False when the file could not
    // be written: the old file stays, SaveFailed tells why, and the change lives in the list
    // for this run only.
    bool SaveStartTimes() { return FLists.SaveTimes(TSide::Start); }
    bool SaveStopTimes() { return FLists.SaveTimes(TSide::Stop); }

    // The picker's time is added at its sorted place, the focus goes back to the picker's
    // hour field and the list is saved. A time already listed changes nothing.
    void AddTime(TSide side);
    // Removes the selected entries and saves the list.
    void DeleteSelected(TSide side);

    QListWidget* View(TSide side) const { return Part(side).View; }
    TSPTimePickerCustom* Picker(TSide side) const { return Part(side).Pick; }

Q_SIGNALS:
    // The start list was saved; the next start is due for recomputing.
    void StartListChanged();
    // The stop list was saved; the next stop is due for recomputing.
    void StopListChanged();
    // A list file could not be written: the text names it and the system's reason.
    void SaveFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPart {
        QListWidget* View = nullptr;
        TSPTimePickerCustom* Pick = nullptr;
    };

    TPart& Part(TSide side) { return FSides[side == TSide::Start ? 0 : 1]; }
    const TPart& Part(TSide side) const { return FSides[side == TSide::Start ? 0 : 1]; }
    void Connect(TSide side, const TTimeListControls& controls);
    // The list box shows the list's entries, in the list's order.
    void Show(TSide side);

    TScheduleLists& FLists;
    TPart FSides[2];
};

} // namespace av
