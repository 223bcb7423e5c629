#pragma once

#include "time/DateTime.h"

#include <QFrame>

class QLabel;

namespace av {

// The bar above everything: recording state, silence-detector state, clock and date.
class TTopBar : public QFrame {
    Q_OBJECT

public:
    explicit TTopBar(QWidget* parent = nullptr);

    // "ЗАПИСЬ" white on red while recording; otherwise the text in the button-shadow colour on
    // the button colour.
    void ShowState(const QString& text, bool recording);
    // "hh:nn:ss" and "dd.mm.yyyy" of the moment.
    void ShowClock(TDateTime moment);

    QLabel* StatusPanel() const { return FStatus; }
    QLabel* NoSignalPanel() const { return FNoSignal; }

private:
    QLabel* FStatus;
    QLabel* FNoSignal;
    QLabel* FTime;
    QLabel* FDate;
};

} // namespace av
