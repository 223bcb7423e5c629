#pragma once

#include "schedule/BlockView.h"
#include "schedule/LogBlock.h"
#include "schedule/ScheduleLists.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QAbstractButton;
class QDateEdit;
class QTreeWidget;
class QWidget;

namespace av {

class TOptions;
class TPrompter;
struct TBlockPageControls;

// The block page ("Advanced"): shows the schedule's blocks in LogBlockView through the filter
// bar (by date, or by the pressed day buttons), and edits them with the block form. Every change
// is written to the file at once and announced, so that the recorder recomputes the next start.
class TBlockPageController : public QObject {
    Q_OBJECT

public:
    // Edits a block in place; true when confirmed. The default opens TLogBlockForm.
    using TBlockEditor = std::function<bool(TLogBlock&)>;

    // Item data of LogBlockView: the state image (1 inactive, 2 active) and the small image
    // (0 auto-delete, -1 none), both drawn in the first column.
    static constexpr int StateImageRole = Qt::UserRole + 1;
    static constexpr int SmallImageRole = Qt::UserRole + 2;

    // Drives LogBlockView, the filter bar (Button_UseDate, Button_FewDays, Button_Day0..7,
    // Edit_Date) and the tool buttons (Button_AddBlock, Button_DelBlock, Button_BlockProp,
    // Button_CheckLog, Button_AutoDelete); the block form opens on root. The file is
    // settings.LogBlocksFile; the length of a new block comes from the options' LengthBox.
    TBlockPageController(QWidget* root, const TBlockPageControls& controls, TScheduleLists& lists,
                         const TOptions& options, TPrompter& prompter, QObject* parent = nullptr);

    // Every block, in stored order; the schedule searches this list.
    const TLogBlockList& Blocks() const { return FLists.Blocks(); }
    // The blocks shown in LogBlockView; item i shows block i.
    const TLogBlockList& ShownBlocks() const { return FShown; }
    // The shared block behind a pointer (a running record keeps its block alive with it);
    // none when it is no longer listed.
    TLogBlockPtr SharedBlock(const TLogBlock* block) const;

    // Reads the file into Blocks and refreshes the view; announces no change.
    void LoadBlocks();
    // Refreshes the view, writes the file and announces. False when the file cannot be written:
    // the old file stays and SaveFailed tells why.
    bool SaveBlocks();
    // Shown blocks by the filter bar, in stored order; item texts, colours and images.
    void RefreshBlockView();

    // A new block of the default length edited in the form; refused duplicates reopen the form
    // with the entered values. Added, saved and selected; false when the form was cancelled.
    bool AddBlock(int day, bool autoDelete, TDateTime startTime, TDateTime date);
    // The same with a prepared block (a start of TLogBlock::CurrentTime follows the clock).
    bool AddBlock(const TLogBlock& prefilled);
    // The add button and Insert: the first pressed day and, in date mode, the chosen date.
    bool AddBlockFromFilter();
    // The first selected block edited in the form; the edited block itself is excluded from
    // the duplicate test.
    void EditBlock();
    // Removes the selected blocks after the question "RemoveSelectedLogBlock".
    void DeleteBlocks();
    // The selected blocks all take the opposite of the first one's mark.
    void ToggleActive();
    void ToggleAutoDelete();
    // Removes a block after it was recorded (auto-delete) and saves. False when the block is
    // no longer listed.
    bool RemoveBlock(const TLogBlock* block);

    TBlockFilter Filter() const;
    // The first pressed day button (0 to 7), -1 when none.
    int FirstChosenDay() const { return Filter().FirstChosenDay(); }
    // The chosen date in date mode, otherwise 0.
    TDateTime FilterDate() const { return Filter().FilterDate(); }
    // Selected blocks in list order.
    QList<TLogBlockPtr> SelectedBlocks() const;

    // The filter bar refreshes the view only while this answers true (the window's
    // EventViewsActive: not while the options are being restored). Always true by default.
    void SetViewsActive(std::function<bool()> active) { FViewsActive = std::move(active); }
    // Replaces the block form (tests); an empty editor brings the form back.
    void SetBlockEditor(TBlockEditor editor) { FEditor = std::move(editor); }
    QTreeWidget* View() const { return FView; }

Q_SIGNALS:
    // Blocks changed and were saved; the next start is due for recomputing.
    void BlocksChanged();
    // The block file could not be written: the text names it and the system's reason.
    void SaveFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Edits until the block is no duplicate (excluded aside) or the form is cancelled.
    bool EditUntilUnique(TLogBlock& block, const TLogBlock* excluded);
    // The block form on the root window.
    bool EditInForm(TLogBlock& block);
    QList<qsizetype> SelectedRows() const;
    void Select(const TLogBlock* block);
    void FilterChanged();

    QWidget* FRoot;
    TScheduleLists& FLists;
    TLogBlockList& FBlocks; // the schedule's blocks
    const TOptions& FOptions;
    TPrompter& FPrompter;
    TBlockEditor FEditor; // empty: the block form
    std::function<bool()> FViewsActive;
    TLogBlockList FShown;
    QTreeWidget* FView;
    QAbstractButton* FUseDate;
    std::array<QAbstractButton*, 8> FDays{};
    QDateEdit* FDate;
};

} // namespace av
