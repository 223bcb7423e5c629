#pragma once

#include <QStatusBar>

class QLabel;

namespace av {

// StatusBar1: panel 0 (100 px) the recording state, panel 1 (100 px) "СЖАТИЕ" while a record
// is being finished, panel 2 the rest, not written.
class TStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit TStatusBar(QWidget* parent = nullptr);

    QLabel* Panel(int index) const { return FPanels.value(index); }

private:
    QList<QLabel*> FPanels;
};

} // namespace av
