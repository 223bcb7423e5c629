#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "app/Prompt.h"
#include "support/QtPrinters.h"
#include "time/Clock.h"
#include "time/DateTime.h"

#include <deque>
#include <functional>
#include <memory>

class QProcess;

namespace av {
class TSettings;
class TEventLog;
enum class TEventKind;
} // namespace av

namespace avtest {

// Lets the event loop run (events from other threads and queued calls arrive) until the
// condition holds or the time is up; the condition's last answer.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 30000);

// Waits for a program's condition while collecting what it writes: stderr into errors, stdout
// into output when one is given. The condition's last answer.
bool WaitCollecting(QProcess& process, QString& errors, const std::function<bool()>& condition,
                    int timeoutMs, QString* output = nullptr);

// The files below a folder, in its subfolders too, whose names match the wildcard pattern.
QStringList FilesBelow(const QString& folder, const QString& pattern);

// Sets Qt's default locale for the lifetime of the object.
class TLocaleGuard {
public:
    explicit TLocaleGuard(const QLocale& locale) : FPrevious(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~TLocaleGuard() { QLocale::setDefault(FPrevious); }
    TLocaleGuard(const TLocaleGuard&) = delete;
    TLocaleGuard& operator=(const TLocaleGuard&) = delete;

private:
    QLocale FPrevious;
};

// The Russian locale, in which the built-in texts and formats are checked, and a test clock
// standing at a moment, both for the lifetime of the object.
class TRussianTestClock {
public:
    explicit TRussianTestClock(av::TDateTime moment)
        : Locale(QLocale(QLocale::Russian, QLocale::Russia)), Clock(moment) {}

    TLocaleGuard Locale;
    av::TScopedTestClock Clock;
};

// A temporary folder whose Path() ends with "/".
class TTempFolder {
public:
    TTempFolder();
    QString Path() const;
    // Writes a file below the folder (parents created) and returns its path.
    QString Write(const QString& relative, const QByteArray& content) const;
    QByteArray Read(const QString& relative) const;

private:
    QTemporaryDir FDir;
};

// Answers the program's questions without a person and remembers what was shown. Queued
// Answers are given first; then Fallback (Yes turns into Ok where Yes is not offered).
class TScriptedPrompter : public av::TPrompter {
public:
    explicit TScriptedPrompter(av::TMsgButton fallback = av::TMsgButton::Yes)
        : Fallback(fallback) {}
    av::TMsgButton Show(const QString& text, av::TMsgKind kind, av::TMsgButtons buttons) override;

    QStringList Texts;
    QList<av::TMsgKind> Kinds;
    std::deque<av::TMsgButton> Answers;
    av::TMsgButton Fallback;
};

// A value's bytes least significant first, as sound files store them.
QByteArray U16(quint16 value);
QByteArray U32(quint32 value);
QByteArray U64(quint64 value);

// The bytes of a closed PCM WAV: the 44-byte header, then the data.
QByteArray PcmWav(int rate, int channels, int bits, const QByteArray& data);

// 16-bit samples of a sine, the same on every channel.
QByteArray SinePcm16(int rate, int channels, double seconds, double frequency, double amplitude);

// The bytes of a PCM WAV as a crash leaves it: the 46-byte header with its sizes never written,
// then the data.
QByteArray CrashedWav(int rate, int channels, int bits, const QByteArray& data);

// The texts of the events of one kind in the day file of the moment, in file order.
QStringList EventTexts(const av::TEventLog& log, double moment, av::TEventKind kind);

// Settings whose program folder and data folder lie in the given temporary folder
// ("prog/" with an Ini_Def/ of default files, data in "data/"), so no test touches the home.
std::unique_ptr<av::TSettings> MakeSettings(const TTempFolder& root);

} // namespace avtest
