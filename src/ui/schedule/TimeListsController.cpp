#include "ui/schedule/TimeListsController.h"

#include "ui/widgets/TimePicker.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QListWidget>

namespace av {

TTimeListsController::TTimeListsController(QWidget* root, TScheduleLists& lists, QObject* parent)
    : QObject(parent), FLists(lists) {
    Connect(TSide::Start, root, "StartTimeList", "StartTimePick", "AddTimeBut", "DelTimeBut");
    Connect(TSide::Stop, root, "StopTimeList", "StopTimePick", "AddStopTimeBut", "DelStopTimeBut");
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
    Show(TSide::Start);
    Show(TSide::Stop);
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
    QListWidget* view = Part(side).View;
    view->clear();
    view->addItems(FLists.Times(side).Items());
}

void TTimeListsController::AddTime(TSide side) {
    TPart& part = Part(side);
    if (!FLists.Times(side).Add(part.Pick->Time()))
        return;
    Show(side);
    part.Pick->FocusFirstDigit();
    FLists.SaveTimes(side);
}

void TTimeListsController::DeleteSelected(TSide side) {
    TPart& part = Part(side);
    QList<qsizetype> rows;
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
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace av
