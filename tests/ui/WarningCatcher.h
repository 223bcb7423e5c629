#pragma once

// Catches the program's warnings (they go to stderr) while it lives, for tests that check that
// a fault is reported.
#include <QStringList>
#include <QtGlobal>

namespace avtest {

class TWarningCatcher {
public:
    TWarningCatcher() {
        Caught().clear();
        FPrevious = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    Caught().append(text);
            });
    }
    ~TWarningCatcher() { qInstallMessageHandler(FPrevious); }
    TWarningCatcher(const TWarningCatcher&) = delete;
    TWarningCatcher& operator=(const TWarningCatcher&) = delete;

    static QStringList& Caught() {
        static QStringList caught;
        return caught;
    }

private:
    QtMessageHandler FPrevious;
};

} // namespace avtest
