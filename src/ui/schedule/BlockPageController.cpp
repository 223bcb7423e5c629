/*
 * Runs the block page of the schedule. It shows the blocks from the shared schedule lists that
 * pass the date and weekday filter in a tree view, and turns buttons, double clicks and keys into
 * adding, editing, deleting and toggling blocks. Add and edit change the list, sort it, save it
 * through the lists and reselect the block. The view is rebuilt from the lists' loaded and changed
 * signals. FShown maps view rows to blocks, and selection is read only through it. The item icons
 * are painted once and then reused.
 */
#include "ui/schedule/BlockPageController.h"

#include "app/Prompt.h"
#include "files/TextFiles.h"
#include "language/Lang.h"
#include "options/Options.h"
#include "schedule/BlockFile.h"
#include "schedule/BlockLength.h"
#include "schedule/BlockSearch.h"
#include "schedule/ScheduleError.h"
#include "settings/CommonSettings.h"
#include "ui/mainwindow/SettingsPanels.h"
#include "ui/schedule/LogBlockForm.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace av {

namespace {

// Each image is 16 pixels square; an item icon places two of them side by side, which is why the
// view's icon size is 32 by 16.
constexpr int ImageSize = 16;

// The state images: 1 an empty grey box (inactive), 2 a green box with a tick (active).
void DrawState(QPainter& p, int state) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2.5, 2.5, 11, 11);
    if (state == 2) {
        p.setPen(QColor(0x2e, 0x7d, 0x32));
        p.setBrush(QColor(0x66, 0xbb, 0x6a));
        p.drawRect(box);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{5, 8}, {7, 10.5}, {11, 5}}));
    } else {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(QColor(0xe0, 0xe0, 0xe0));
        p.drawRect(box);
    }
}

// Small image 0: a red bin, the block goes after its record.
void DrawAutoDelete(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xb0, 0x20, 0x20), 1.5));
    p.setBrush(QColor(0xf0, 0x90, 0x80));
    p.drawRect(QRectF(4.5, 5, 7, 8.5));
    p.drawLine(QPointF(3, 3.5), QPointF(13, 3.5));
    p.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
}

// The first column's picture: the state image, then the small image (or a blank).
const QIcon& ItemIcon(int state, int small) {
    // Four icons are built on first use: index i holds state i / 2 + 1, with the bin drawn beside
    // it when i is odd.
    static const auto icons = [] {
        std::array<QIcon, 4> result;
        for (int i = 0; i < 4; ++i) {
            QPixmap pixmap(2 * ImageSize, ImageSize);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            DrawState(p, i / 2 + 1);
            if (i % 2 == 1) {
                // The bin is drawn in the right half of the pixmap, past the state image.
                p.translate(ImageSize, 0);
                DrawAutoDelete(p);
            }
            // The painter is ended before the pixmap becomes an icon, so every drawing step is in
            // the picture.
            p.end();
            result[static_cast<std::size_t>(i)] = QIcon(pixmap);
        }
        return result;
    }();
    // state must be 1 or 2. Only small 0 shows the bin, and any other value shows the blank. For
    // example, state 2 with small 0 gives (2 - 1) * 2 + 1 = 3, the active box with the bin.
    return icons[static_cast<std::size_t>((state - 1) * 2 + (small == 0 ? 1 : 0))];
}

} // namespace

TBlockPageController::TBlockPageController(QWidget* root, const TBlockPageControls& controls,
                                           TScheduleLists& lists, const TOptions& options,
                                           TPrompter& prompter, QObject* parent)
    : QObject(parent), FRoot(root), FLists(lists), FBlocks(lists.Blocks()), FOptions(options),
      FPrompter(prompter), FViewsActive([] { return true; }), FView(controls.LogBlockView),
      FUseDate(controls.Button_UseDate), FDate(controls.Edit_Date) {
    FView->setIconSize(QSize(2 * ImageSize, ImageSize));
    // The filter catches key presses on the view; see eventFilter.
    FView->installEventFilter(this);
    connect(FView, &QTreeWidget::itemDoubleClicked, this, [this] { EditBlock(); });
    // The view follows the schedule, also where the recorder or a reload changed it.
    connect(&FLists, &TScheduleLists::BlocksLoaded, this, &TBlockPageController::RefreshBlockView);
    connect(&FLists, &TScheduleLists::BlocksChanged, this, [this] {
        RefreshBlockView();
        Q_EMIT BlocksChanged();
    });
    connect(&FLists, &TScheduleLists::SaveFailed, this, &TBlockPageController::SaveFailed);

    // The buttons are copied in order, so Filter reads Days[n] from Button_Day n.
    std::copy(controls.Button_Day.begin(), controls.Button_Day.end(), FDays.begin());
    for (QAbstractButton* filter : FDays)
        connect(filter, &QAbstractButton::toggled, this, &TBlockPageController::FilterChanged);
    connect(FUseDate, &QAbstractButton::toggled, this, &TBlockPageController::FilterChanged);
    connect(controls.Button_FewDays, &QAbstractButton::toggled, this,
            &TBlockPageController::FilterChanged);
    connect(FDate, &QDateEdit::dateChanged, this, &TBlockPageController::FilterChanged);

    connect(controls.Button_AddBlock, &QAbstractButton::clicked, this,
            &TBlockPageController::AddBlockFromFilter);
    connect(controls.Button_DelBlock, &QAbstractButton::clicked, this,
            &TBlockPageController::DeleteBlocks);
    connect(controls.Button_BlockProp, &QAbstractButton::clicked, this,
            &TBlockPageController::EditBlock);
    connect(controls.Button_CheckLog, &QAbstractButton::clicked, this,
            &TBlockPageController::ToggleActive);
    connect(controls.Button_AutoDelete, &QAbstractButton::clicked, this,
            &TBlockPageController::ToggleAutoDelete);
}

TLogBlockPtr TBlockPageController::SharedBlock(const TLogBlock* block) const {
    return FLists.SharedBlock(block);
}

void TBlockPageController::FilterChanged() {
    // When FViewsActive answers false, the view keeps its last contents until the next refresh.
    if (FViewsActive())
        RefreshBlockView();
}

TBlockFilter TBlockPageController::Filter() const {
    TBlockFilter filter;
    filter.UseDate = FUseDate->isChecked();
    // The date is taken even when UseDate is off; FilterBlocks decides whether it counts.
    filter.Date = ToDateTime(FDate->date());
    for (std::size_t day = 0; day < FDays.size(); ++day)
        filter.Days[day] = FDays[day]->isChecked();
    return filter;
}

// --- File ---

void TBlockPageController::LoadBlocks() {
    FLists.LoadBlocks();
}

bool TBlockPageController::SaveBlocks() {
    return FLists.SaveBlocks();
}

// --- View ---

void TBlockPageController::RefreshBlockView() {
    // FShown is replaced before the rows are adjusted, so its count drives how many rows are added
    // or removed.
    FShown = FilterBlocks(FBlocks, Filter());
    // Items are added or removed at the end only, so the selection of the others stays.
    while (FView->topLevelItemCount() < FShown.Count())
        FView->addTopLevelItem(new QTreeWidgetItem);
    while (FView->topLevelItemCount() > FShown.Count())
        delete FView->takeTopLevelItem(FView->topLevelItemCount() - 1);

    const QBrush grey(FView->palette().color(QPalette::Dark)); // the button shadow
    for (qsizetype i = 0; i < FShown.Count(); ++i) {
        const TLogBlock& block = *FShown[i];
        QTreeWidgetItem* item = FView->topLevelItem(static_cast<int>(i));
        const QStringList texts = BlockColumnTexts(block, i);
        const QBrush foreground = block.Active ? QBrush() : grey;
        for (int column = 0; column < texts.size(); ++column) {
            // Texts, brushes and icons are set only when they differ, so rows that did not change
            // cause no item updates.
            if (item->text(column) != texts[column])
                item->setText(column, texts[column]);
            if (item->foreground(column) != foreground)
                item->setForeground(column, foreground);
        }
        const int state = block.Active ? 2 : 1;
        // Inactive blocks get state 1 and grey text, active ones state 2. A small value of 0 shows
        // the bin and -1 shows none. Both are stored in item roles, so the icon is rebuilt only
        // when one of them changes.
        const int small = block.AutoDelete ? 0 : -1;
        if (item->data(0, StateImageRole) != QVariant(state) ||
            item->data(0, SmallImageRole) != QVariant(small)) {
            item->setData(0, StateImageRole, state);
            item->setData(0, SmallImageRole, small);
            item->setIcon(0, ItemIcon(state, small));
        }
    }
}

QList<qsizetype> TBlockPageController::SelectedRows() const {
    QList<qsizetype> rows;
    // Rows beyond FShown are ignored, so the index into FShown always stays in range.
    for (int i = 0; i < FView->topLevelItemCount() && i < FShown.Count(); ++i) {
        if (FView->topLevelItem(i)->isSelected())
            rows.append(i);
    }
    return rows;
}

QList<TLogBlockPtr> TBlockPageController::SelectedBlocks() const {
    QList<TLogBlockPtr> blocks;
    for (const qsizetype row : SelectedRows())
        blocks.append(FShown[row]);
    return blocks;
}

void TBlockPageController::Select(const TLogBlock* block) {
    const qsizetype row = FShown.IndexOf(block);
    // A block that the filter hides has no row, so nothing is selected and the old selection
    // stays.
    if (row < 0)
        return;
    QTreeWidgetItem* item = FView->topLevelItem(static_cast<int>(row));
    FView->clearSelection();
    FView->setCurrentItem(item);
    item->setSelected(true);
    FView->scrollToItem(item);
}

// --- Editing ---

bool TBlockPageController::EditInForm(TLogBlock& block) {
    TLogBlockForm form(FPrompter, FRoot);
    return form.Edit(block);
}

bool TBlockPageController::EditUntilUnique(TLogBlock& block, const TLogBlock* excluded) {
    // The loop repeats until the editor is cancelled or the block matches no other. excluded lets
    // an edited block match its own stored version. When FEditor is set, it replaces the form.
    while (FEditor ? FEditor(block) : EditInForm(block)) {
        if (!FindDuplicate(FBlocks, block, excluded))
            return true;
        // After the error the same block, with the operator's values, goes back to the editor.
        FPrompter.Show(LangText(QStringLiteral("LogBlockExists")), TMsgKind::Error, TMsgButton::Ok);
    }
    return false;
}

bool TBlockPageController::AddBlock(int day, bool autoDelete, TDateTime startTime, TDateTime date) {
    int length = 0;
    try {
        // The length comes from the LengthBox choice. A choice that raises EScheduleError leaves
        // length at 0.
        length = BlockLengthSeconds(FOptions.LengthBox_ItemIndex());
    } catch (const EScheduleError&) {
        // No length chosen: the form asks for one (a zero duration is refused there).
    }
    return AddBlock(NewBlock(day, autoDelete, startTime, date, length));
}

bool TBlockPageController::AddBlock(const TLogBlock& prefilled) {
    TLogBlock block = prefilled;
    if (!EditUntilUnique(block, nullptr))
        return false;
    // The block is kept through the returned pointer, because sorting can move it; Select then
    // finds it by identity rather than by position.
    const TLogBlockPtr added = FBlocks.Add(block);
    FBlocks.Sort();
    SaveBlocks();
    Select(added.get());
    return true;
}

bool TBlockPageController::AddBlockFromFilter() {
    // The new block takes the first chosen weekday, the filter date, a start time of 0 and no
    // auto-delete.
    return AddBlock(FirstChosenDay(), false, 0, FilterDate());
}

void TBlockPageController::EditBlock() {
    const QList<TLogBlockPtr> selected = SelectedBlocks();
    if (selected.isEmpty())
        return;
    const TLogBlockPtr original = selected.first();
    // The editor works on a copy, so a cancelled edit leaves the stored block untouched.
    TLogBlock copy = *original;
    if (!EditUntilUnique(copy, original.get()))
        return;
    *original = copy;
    FBlocks.Sort();
    SaveBlocks();
    Select(original.get());
}

void TBlockPageController::DeleteBlocks() {
    const QList<TLogBlockPtr> selected = SelectedBlocks();
    if (selected.isEmpty())
        return;
    // Only an explicit No cancels the deletion.
    if (FPrompter.Show(LangText(QStringLiteral("RemoveSelectedLogBlock")), TMsgKind::Question,
                       TMsgButton::Yes | TMsgButton::No) == TMsgButton::No)
        return;
    // Blocks are removed by pointer, from the last selected to the first; view rows are not used,
    // so one removal cannot shift the next one.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        FBlocks.Remove(it->get());
    // The selection is cleared because its rows would point at other blocks once the removed ones
    // are gone.
    FView->clearSelection();
    SaveBlocks();
}

void TBlockPageController::ToggleActive() {
    const QList<TLogBlockPtr> selected = SelectedBlocks();
    if (selected.isEmpty())
        return;
    // The av:: qualifier calls the free function on the list; an unqualified name would call this
    // member again.
    av::ToggleActive(selected);
    SaveBlocks();
}

void TBlockPageController::ToggleAutoDelete() {
    const QList<TLogBlockPtr> selected = SelectedBlocks();
    if (selected.isEmpty())
        return;
    av::ToggleAutoDelete(selected);
    SaveBlocks();
}

bool TBlockPageController::RemoveBlock(const TLogBlock* block) {
    return FLists.RemoveBlock(block);
}

bool TBlockPageController::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the view are handled here; every other event goes to the base filter.
    if (watched != FView || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool keypad = key->modifiers().testFlag(Qt::KeypadModifier);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EditBlock();
        // Returning true consumes the key, so the view does not handle it as well.
        return true;
    case Qt::Key_Insert:
        AddBlockFromFilter();
        return true;
    case Qt::Key_Delete:
        DeleteBlocks();
        return true;
    case Qt::Key_Plus:
        // Plus and minus act only on the keypad, so the same characters typed elsewhere still
        // reach the view, for example for its keyboard search.
        if (!keypad)
            break;
        AddBlockFromFilter();
        return true;
    case Qt::Key_Minus:
        if (!keypad)
            break;
        DeleteBlocks();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace av
