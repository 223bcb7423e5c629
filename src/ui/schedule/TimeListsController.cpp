/*
 * Connects the start and stop list boxes, time pickers and buttons of continuous mode to the
 * schedule's two time lists, keeping one TPart per side. Edits go to TScheduleLists; after each
 * one the list box is rebuilt and the list saved. The schedule's change signals redraw the
 * matching box and are passed on, as are its save failures. Enter in a picker adds its time, and
 * Delete in a list box removes the selected entries.
 */
#include "ui/schedule/TimeListsController.h"

#include "ui/mainwindow/SettingsPanels.h"
#include "ui/widgets/TimePicker.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace av {

TTimeListsController::TTimeListsController(const TTimeListControls& start,
                                           const TTimeListControls& stop, TScheduleLists& lists,
                                           QObject* parent)
    : QObject(parent), FLists(lists) {
    Connect(TSide::Start, start);
    Connect(TSide::Stop, stop);
    connect(&FLists, &TScheduleLists::TimesLoaded, this, &TTimeListsController::Show);
    connect(&FLists, &TScheduleLists::StartListChanged, this, [this] {
        Show(TSide::Start);
        Q_EMIT StartListChanged();
    });
    connect(&FLists, &TScheduleLists::StopListChanged, this, [this] {
        Show(TSide::Stop);
        Q_EMIT StopListChanged();
    });
    connect(&FLists, &TScheduleLists::SaveFailed, this, &TTimeListsController::SaveFailed);
    // Fills both boxes with whatever the lists already hold, before any TimesLoaded arrives.
    Show(TSide::Start);
    Show(TSide::Stop);
}

void TTimeListsController::Connect(TSide side, const TTimeListControls& controls) {
    TPart& part = Part(side);
    part.View = controls.List;
    part.Pick = controls.Pick;
    part.View->installEventFilter(this);
    // Only Return and Enter add a time; every other key is left to the picker.
    connect(part.Pick, &TSPTimePickerCustom::OnKeyDown, this,
            [this, side](int key, Qt::KeyboardModifiers) {
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    AddTime(side);
            });
    connect(controls.Add, &QAbstractButton::clicked, this, [this, side] { AddTime(side); });
    connect(controls.Delete, &QAbstractButton::clicked, this,
            [this, side] { DeleteSelected(side); });
}

void TTimeListsController::Show(TSide side) {
    QListWidget* view = Part(side).View;
    view->clear();
    view->addItems(FLists.Times(side).Items());
}

void TTimeListsController::AddTime(TSide side) {
    TPart& part = Part(side);
    // Add refuses a time already listed, and then nothing is redrawn, refocused or saved.
    if (!FLists.Times(side).Add(part.Pick->Time()))
        return;
    Show(side);
    part.Pick->FocusFirstDigit();
    FLists.SaveTimes(side);
}

void TTimeListsController::DeleteSelected(TSide side) {
    TPart& part = Part(side);
    QList<qsizetype> rows;
    // Each selected text is mapped back to its row in the list, because the box is rebuilt from
    // the list in the list's order. With nothing selected, the list is still redrawn and saved.
    for (const QListWidgetItem* item : part.View->selectedItems())
        rows.append(FLists.Times(side).IndexOf(item->text()));
    FLists.Times(side).RemoveRows(rows);
    Show(side);
    FLists.SaveTimes(side);
}

bool TTimeListsController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        for (const TSide side : {TSide::Start, TSide::Stop}) {
            if (watched == Part(side).View) {
                DeleteSelected(side);
                // Consumed, so the list box itself never sees this Delete key.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace av
