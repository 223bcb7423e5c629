#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

namespace avtest {

// Counts the paint events a widget receives from now on.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget& widget) { widget.installEventFilter(this); }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }

    int Paints = 0;
};

// Shows the widget and lets its first paints pass, so that later paints come from a change;
// false when it never appeared.
[[nodiscard]] inline bool ShowSettled(QWidget& widget) {
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        return false;
    QCoreApplication::processEvents();
    return true;
}

} // namespace avtest
