#pragma once

class QAction;
class QMainWindow;
class QMenu;

namespace av {

// The menu entries the window works with. Each field is named as its entry.
struct TMainMenuControls {
    QMenu* MLanguage = nullptr;
    QAction* MHelpContents = nullptr;
    QAction* MHelpFirstSetup = nullptr;
    QAction* MHelpFaq = nullptr;
    QAction* MVersion = nullptr;
    QAction* MWhatsNew = nullptr;
    QAction* MCheckUpdates = nullptr;
    QAction* MHomePage = nullptr;
    QAction* MReportBug = nullptr;
    QAction* MNeedHelp = nullptr;
    QAction* MSuggestions = nullptr;
};

} // namespace av

namespace av::ui {

// Fills the window's menu bar: "Файл", "Language" (filled when the languages are listed),
// "Помощь" and "О программе". Entries are QActions named M...; "Выход" closes the window.
TMainMenuControls CreateMainMenu(QMainWindow* window);

} // namespace av::ui
