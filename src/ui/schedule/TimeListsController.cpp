#include "ui/schedule/TimeListsController.h"

#include "files/TextFiles.h"
#include "schedule/ScheduleFiles.h"
#include "ui/widgets/TimePicker.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QListWidget>

namespace av {

TTimeListsController::TTimeListsController(QWidget* root, QString startTimesFile,
                                           QString stopTimesFile, QObject* parent)
    : QObject(parent) {
    Part(TSide::Start).File = std::move(startTimesFile);
    Part(TSide::Stop).File = std::move(stopTimesFile);
    Connect(TSide::Start, root, "StartTimeList", "StartTimePick", "AddTimeBut", "DelTimeBut");
    Connect(TSide::Stop, root, "StopTimeList", "StopTimePick", "AddStopTimeBut", "DelStopTimeBut");
}

void TTimeListsController::Connect(TSide side, QWidget* root, const char* list, const char* pick,
                                   const char* add, const char* del) {
    TPart& part = Part(side);
    part.View = root->findChild<QListWidget*>(QString::fromLatin1(list));
    part.Pick = root->findChild<TSPTimePickerCustom*>(QString::fromLatin1(pick));
    Q_ASSERT(part.View && part.Pick);
    part.View->installEventFilter(this);
    connect(part.Pick, &TSPTimePickerCustom::OnKeyDown, this,
            [this, side](int key, Qt::KeyboardModifiers) {
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    AddTime(side);
            });
    if (auto* button = root->findChild<QAbstractButton*>(QString::fromLatin1(add)))
        connect(button, &QAbstractButton::clicked, this, [this, side] { AddTime(side); });
    if (auto* button = root->findChild<QAbstractButton*>(QString::fromLatin1(del)))
        connect(button, &QAbstractButton::clicked, this, [this, side] { DeleteSelected(side); });
}

void TTimeListsController::Show(TSide side) {
    TPart& part = Part(side);
    part.View->clear();
    part.View->addItems(part.List.Items());
}

void TTimeListsController::Load(TSide side) {
    Part(side).List.Load(Part(side).File);
    Show(side);
}

bool TTimeListsController::Save(TSide side) {
    bool saved = true;
    try {
        WriteScheduleLines(Part(side).File, Part(side).List.Items());
    } catch (const EInOutError& e) {
        saved = false;
        Q_EMIT SaveFailed(e.Message());
    }
    // The list box holds the change even when the file could not take it.
    if (side == TSide::Start)
        Q_EMIT StartListChanged();
    else
        Q_EMIT StopListChanged();
    return saved;
}

void TTimeListsController::AddTime(TSide side) {
    TPart& part = Part(side);
    if (!part.List.Add(part.Pick->Time()))
        return;
    Show(side);
    part.Pick->FocusFirstDigit();
    Save(side);
}

void TTimeListsController::DeleteSelected(TSide side) {
    TPart& part = Part(side);
    QList<qsizetype> rows;
    for (const QListWidgetItem* item : part.View->selectedItems())
        rows.append(part.List.IndexOf(item->text()));
    part.List.RemoveRows(rows);
    Show(side);
    Save(side);
}

bool TTimeListsController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        for (const TSide side : {TSide::Start, TSide::Stop}) {
            if (watched == Part(side).View) {
                DeleteSelected(side);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace av
