#pragma once

class QWidget;

namespace av::ui {

// The page "Журнал" (SheetLog): day navigation, the player with its time panels and position
// bar, and the day's records and events.
QWidget* CreateJournalPage(QWidget* parent);

} // namespace av::ui
