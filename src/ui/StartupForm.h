#pragma once

#include <QFrame>

namespace av {

// The borderless window shown while the program starts: a thin frame around a 400 x 65
// picture, centred on the work area of the screen that holds the main window.
class TStartupForm : public QFrame {
    Q_OBJECT

public:
    explicit TStartupForm(QWidget* mainWindow);

    // Centres on the main window's screen and paints at once (the start-up work follows).
    void ShowCentred();

    static QPixmap Picture();

private:
    QWidget* FMainWindow;
};

} // namespace av
