#pragma once

class QMainWindow;

namespace av::ui {

// Fills the window's menu bar: "Файл", "Language" (filled when the languages are listed),
// "Помощь" and "О программе". Entries are QActions named M...; "Выход" closes the window.
void CreateMainMenu(QMainWindow* window);

} // namespace av::ui
