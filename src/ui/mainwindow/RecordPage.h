#pragma once

class QWidget;

namespace av::ui {

// The page "Запись" (SheetRecord): start and stop buttons, the information tab with the record
// and storage figures and the current and next block, and the live event list.
QWidget* CreateRecordPage(QWidget* parent);

} // namespace av::ui
