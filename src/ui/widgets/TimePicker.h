#pragma once

#include "time/DateTime.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace av {

// A compact field for a time of day or a length: one-character digit fields with separators
// between them and two small step buttons. Typing a digit moves on to the next field; values
// never leave 00:00:00 ... 23:59:59.
class TSPTimePickerCustom : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Time READ Time WRITE SetTime NOTIFY TimeChanged USER true)
    Q_PROPERTY(QString TimeStr READ TimeStr WRITE SetTimeStr NOTIFY TimeChanged)
    Q_PROPERTY(int TimeInt READ TimeInt WRITE SetTimeInt NOTIFY TimeChanged)
    Q_PROPERTY(TTimePickerStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool ShowButtons READ ShowButtons WRITE SetShowButtons)
    Q_PROPERTY(QColor BgColor READ BgColor WRITE SetBgColor)

public:
    // Which digit groups are shown, left to right.
    enum TTimePickerStyle {
        tpsHMSZ, // hh:nn:ss, the decimal separator and one digit of tenths
        tpsHMS,  // hh:nn:ss
        tpsHM,   // hh:nn
        tpsMS,   // nn:ss
    };
    Q_ENUM(TTimePickerStyle)

    // Positions of the digit fields; every style keeps all seven, hidden ones included.
    enum TDigit { H1, H2, M1, M2, S1, S2, Z1, DigitCount };

    explicit TSPTimePickerCustom(QWidget* parent = nullptr,
                                 TTimePickerStyle style = TTimePickerStyle::tpsHMS);

    // The value as a fraction of a day; digits of hidden groups count with what they hold.
    TDateTime Time() const;
    // A negative value counts as 0; whole days are dropped. Groups the style hides become 0.
    void SetTime(TDateTime value);
    // The value in whole seconds.
    int TimeInt() const;
    void SetTimeInt(int seconds);
    // The value as text in the style's format, with the locale's time separator.
    QString TimeStr() const;
    // Reads the text as a time (ParseTime); text that is no time gives 0.
    void SetTimeStr(const QString& text);

    TTimePickerStyle Style() const { return FStyle; }
    void SetStyle(TTimePickerStyle style);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool show);
    // Background of the digit fields while enabled (the window colour by default).
    QColor BgColor() const { return FBgColor; }
    void SetBgColor(const QColor& color);

    // The step buttons, the Up and Down keys and the wheel: the focused group's second digit
    // goes one up or down, carrying within its group only.
    void StepUp();
    void StepDown();
    // Gives the focus to the first shown digit field.
    void FocusFirstDigit();

    // The digit field at a position (for the language files and tests).
    QLineEdit* DigitField(TDigit digit) const { return FDigits[digit]; }
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
    QFrame* InnerPanel() const { return FPanel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // Time, TimeStr and TimeInt changed (typing, a step, or a set that changed a digit).
    void TimeChanged();
    // A digit was changed by typing or a step.
    void OnChange();
    // Typing went past the last digit; the focus is back on the first.
    void OnEndChange();
    // Every key pressed in a digit field, after the field has handled it.
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class TStep { Up, Down };

    void DigitEdited(int index);
    void Step(TStep direction);
    // Away from the user: up; towards: down.
    void Wheel(QWheelEvent* event);
    // Keeps the first hours digit at most 2 (and the second at most 3 then), the first
    // minutes and seconds digits at most 5.
    void ApplyLimits();
    int DigitValue(int index) const;
    void SetDigit(int index, int value);
    // Writes the seven digits; TimeChanged when one of them differs.
    void SetDigits(const QList<int>& values);
    // Emits TimeChanged when the value differs from the one last announced; true then.
    bool NotifyIfChanged();
    bool IsShown(int index) const;
    // Shown digit positions, left to right.
    QList<int> ShownDigits() const;
    int FocusedDigit() const;
    void MoveFocus(int from, int delta);
    void Relayout();
    void ApplyColors();

    TTimePickerStyle FStyle;
    bool FShowButtons = true;
    QColor FBgColor;
    bool FHandling = false; // a digit change is being handled; nested changes pass through
    int FNotified = 0;      // the value last announced by TimeChanged, in tenths of a second
    QFrame* FPanel;
    QLineEdit* FDigits[DigitCount];
    QLabel* FHourSep;
    QLabel* FMinuteSep;
    QLabel* FDecimalSep;
    QToolButton* FUp;
    QToolButton* FDown;
    QSize FSize; // from the last layout
};

using TTimePickerStyle = TSPTimePickerCustom::TTimePickerStyle;

// The hours:minutes:seconds field that every time entry of the program uses.
class TSPHMSTimePicker : public TSPTimePickerCustom {
    Q_OBJECT

public:
    explicit TSPHMSTimePicker(QWidget* parent = nullptr)
        : TSPTimePickerCustom(parent, TTimePickerStyle::tpsHMS) {}
};

} // namespace av
