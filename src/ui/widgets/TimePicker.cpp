#include "ui/widgets/TimePicker.h"

#include "Errors.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace av {

namespace {

// The step button pictures: a small triangle pointing up or down, with a greyed variant for
// the disabled button.
QIcon StepIcon(bool up) {
    QIcon icon;
    for (const auto& [mode, color] : {std::pair{QIcon::Normal, QColor(Qt::black)},
                                      std::pair{QIcon::Disabled, QColor(Qt::gray)}}) {
        QPixmap pixmap(7, 4);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const QPolygon triangle = up ? QPolygon({{0, 4}, {7, 4}, {3, 0}, {4, 0}})
                                     : QPolygon({{0, 0}, {7, 0}, {4, 4}, {3, 4}});
        p.drawPolygon(triangle);
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

bool IsSecondOfGroup(int index) {
    return index == TSPTimePickerCustom::H2 || index == TSPTimePickerCustom::M2 ||
           index == TSPTimePickerCustom::S2;
}

} // namespace

TSPTimePickerCustom::TSPTimePickerCustom(QWidget* parent, TTimePickerStyle style)
    : QWidget(parent), FStyle(style), FBgColor(palette().color(QPalette::Base)),
      FPanel(new QFrame(this)), FDigits{}, FHourSep(new QLabel(TimeSeparator(), FPanel)),
      FMinuteSep(new QLabel(TimeSeparator(), FPanel)),
      FDecimalSep(new QLabel(QLocale().decimalPoint(), FPanel)), FUp(new QToolButton(this)),
      FDown(new QToolButton(this)) {
    // The inner parts stay unnamed: several pickers share a window, whose names are unique.
    FPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FPanel->setLineWidth(1);
    FPanel->setAutoFillBackground(true);
    for (int i = 0; i < DigitCount; ++i) {
        auto* field = new QLineEdit(QStringLiteral("0"), FPanel);
        field->setFrame(false);
        field->setMaxLength(1);
        // The field is only as wide as one character: the edit's own inner margins go.
        field->setTextMargins(-2, 0, -2, 0);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i] { DigitEdited(i); });
        FDigits[i] = field;
    }
    for (QLabel* label : {FHourSep, FMinuteSep, FDecimalSep}) {
        label->setMargin(0);
        label->setIndent(0);
    }
    const std::pair<QToolButton*, bool> buttons[] = {{FUp, true}, {FDown, false}};
    for (const auto& [button, up] : buttons) {
        button->setIcon(StepIcon(up));
        button->setIconSize(QSize(7, 4));
        button->setAutoRaise(true); // flat
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(FUp, &QToolButton::clicked, this, &TSPTimePickerCustom::StepUp);
    connect(FDown, &QToolButton::clicked, this, &TSPTimePickerCustom::StepDown);
    // The control itself takes no focus (a click on a step button must leave it on the digit);
    // focusing it focuses its first digit.
    setFocusPolicy(Qt::NoFocus);
    SetStyle(style);
    ApplyColors();
}

// --- Value ---

int TSPTimePickerCustom::DigitValue(int index) const {
    const QString text = FDigits[index]->text();
    return text.size() == 1 && text[0].isDigit() ? text[0].digitValue() : 0;
}

void TSPTimePickerCustom::SetDigit(int index, int value) {
    const QString text = QString::number(value);
    if (FDigits[index]->text() != text)
        FDigits[index]->setText(text);
}

TDateTime TSPTimePickerCustom::Time() const {
    return (TimeInt() + DigitValue(Z1) / 10.0) / SecondsPerDay;
}

int TSPTimePickerCustom::TimeInt() const {
    // Counted from the digits, so that no rounding of the day fraction can lose a second.
    const int hours = DigitValue(H1) * 10 + DigitValue(H2);
    const int minutes = DigitValue(M1) * 10 + DigitValue(M2);
    const int seconds = DigitValue(S1) * 10 + DigitValue(S2);
    return hours * 3600 + minutes * 60 + seconds;
}

void TSPTimePickerCustom::SetTime(TDateTime value) {
    if (value < 0)
        value = 0;
    const TDateTimeParts p = SplitDateTime(value - std::floor(value));
    const int hours = FStyle == tpsMS ? 0 : p.Hour;
    const int seconds = FStyle == tpsHM ? 0 : p.Second;
    const int ms = FStyle == tpsHMSZ ? p.Ms : 0;
    SetDigits({hours / 10, hours % 10, p.Minute / 10, p.Minute % 10, seconds / 10, seconds % 10,
               ms / 100});
}

void TSPTimePickerCustom::SetTimeInt(int seconds) {
    SetTime(seconds / SecondsPerDay);
}

void TSPTimePickerCustom::SetDigits(const QList<int>& values) {
    for (int i = 0; i < DigitCount; ++i)
        SetDigit(i, values[i]);
    NotifyIfChanged();
}

bool TSPTimePickerCustom::NotifyIfChanged() {
    const int value = TimeInt() * 10 + DigitValue(Z1);
    if (value == FNotified)
        return false;
    FNotified = value;
    Q_EMIT TimeChanged();
    return true;
}

QString TSPTimePickerCustom::TimeStr() const {
    const auto group = [this](int first) {
        return FDigits[first]->text() + FDigits[first + 1]->text();
    };
    const QString sep = TimeSeparator();
    switch (FStyle) {
    case tpsHMS:
        return group(H1) + sep + group(M1) + sep + group(S1);
    case tpsHM:
        return group(H1) + sep + group(M1);
    case tpsMS:
        return group(M1) + sep + group(S1);
    case tpsHMSZ:
        return DurationText(Time()) + QLocale().decimalPoint() +
               QStringLiteral("%1").arg(DigitValue(Z1) * 100, 3, 10, QLatin1Char('0'));
    }
    throw EAuravoxError(QStringLiteral("Unsupported time format!"));
}

void TSPTimePickerCustom::SetTimeStr(const QString& text) {
    // The locale's separators are turned into ":" and "." first: the time reader takes "." for
    // the decimal separator, and some locales write "." between hours and minutes.
    const QString sep = TimeSeparator();
    const QString point = QLocale().decimalPoint();
    QString s = text;
    if (sep != QStringLiteral(":")) {
        // When both separators are the same, the last one of three parts is the decimal one.
        const int limit = FStyle == tpsHMSZ && sep == point ? 2 : -1;
        for (int done = 0; limit < 0 || done < limit; ++done) {
            const qsizetype at = s.indexOf(sep);
            if (at < 0)
                break;
            s.replace(at, sep.size(), QStringLiteral(":"));
        }
    }
    if (FStyle == tpsHMSZ && point != QStringLiteral(".") && point != sep)
        s.replace(point, QStringLiteral("."));
    switch (FStyle) {
    case tpsHMS:
    case tpsHMSZ:
    case tpsMS: // the reader puts the missing hours in front itself, also before "5:30"
        SetTime(ParseTime(s));
        return;
    case tpsHM:
        SetTime(ParseTime(s + QStringLiteral(":00")));
        return;
    }
    throw EAuravoxError(QStringLiteral("Unsupported time format!"));
}

// --- Appearance ---

void TSPTimePickerCustom::SetStyle(TTimePickerStyle style) {
    FStyle = style;
    for (int i = 0; i < DigitCount; ++i)
        FDigits[i]->setVisible(IsShown(i));
    FHourSep->setVisible(style != tpsMS);
    FMinuteSep->setVisible(style != tpsHM);
    FDecimalSep->setVisible(style == tpsHMSZ);
    setFocusProxy(FDigits[ShownDigits().first()]);
    Relayout();
}

void TSPTimePickerCustom::SetShowButtons(bool show) {
    FShowButtons = show;
    FUp->setVisible(show);
    FDown->setVisible(show);
    Relayout();
}

void TSPTimePickerCustom::SetBgColor(const QColor& color) {
    FBgColor = color;
    ApplyColors();
}

void TSPTimePickerCustom::ApplyColors() {
    const QColor color = isEnabled() ? FBgColor : palette().color(QPalette::Button);
    const auto paint = [&color](QWidget* widget) {
        QPalette p = widget->palette();
        p.setColor(QPalette::Base, color);
        p.setColor(QPalette::Window, color);
        widget->setPalette(p);
    };
    paint(FPanel);
    for (QLineEdit* field : FDigits)
        paint(field);
}

bool TSPTimePickerCustom::IsShown(int index) const {
    switch (FStyle) {
    case tpsHMSZ:
        return true;
    case tpsHMS:
        return index != Z1;
    case tpsHM:
        return index <= M2;
    case tpsMS:
        return index >= M1 && index <= S2;
    }
    return false;
}

QList<int> TSPTimePickerCustom::ShownDigits() const {
    QList<int> shown;
    for (int i = 0; i < DigitCount; ++i) {
        if (IsShown(i))
            shown.append(i);
    }
    return shown;
}

void TSPTimePickerCustom::Relayout() {
    const QFontMetrics fm = fontMetrics();
    const int w = fm.horizontalAdvance(QLatin1Char('0'));
    const int g = std::max(1, static_cast<int>(0.15 * w));
    const int h = fm.height();
    int x = 2;
    const auto placeSeparator = [&](QLabel* label) {
        // Moved left over the blank that the digit field before it leaves on its right.
        const int width = fm.horizontalAdvance(label->text());
        label->setGeometry(x - g, 2, width, h);
        x = x - g + width;
    };
    for (int i = 0; i < DigitCount; ++i) {
        if (!IsShown(i))
            continue;
        if (i == M1 && FStyle != tpsMS)
            placeSeparator(FHourSep);
        else if (i == S1)
            placeSeparator(FMinuteSep);
        else if (i == Z1)
            placeSeparator(FDecimalSep);
        FDigits[i]->setGeometry(x, 2, w + g, h);
        x += w + g;
    }
    // A margin of 2 pixels on each side of the row, above and below it.
    const int panelWidth = x + 2;
    const int panelHeight = h + 4;
    FPanel->setGeometry(1, 1, panelWidth, panelHeight);
    int width = 1 + panelWidth + 1;
    if (FShowButtons) {
        const int upHeight = panelHeight / 2 + 1;
        const int buttonWidth = std::max(16, static_cast<int>(1.5 * upHeight));
        FUp->setGeometry(1 + panelWidth, 1, buttonWidth, upHeight);
        FDown->setGeometry(1 + panelWidth, 1 + upHeight, buttonWidth, panelHeight - upHeight);
        width += buttonWidth;
    }
    FSize = QSize(width, panelHeight + 2);
    setFixedSize(FSize);
    updateGeometry();
}

QSize TSPTimePickerCustom::sizeHint() const {
    return FSize;
}

void TSPTimePickerCustom::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        Relayout();
        break;
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
        ApplyColors();
        break;
    default:
        break;
    }
}

// --- Typing and stepping ---

void TSPTimePickerCustom::ApplyLimits() {
    if (DigitValue(H1) > 2)
        SetDigit(H1, 2);
    if (DigitValue(H1) == 2 && DigitValue(H2) > 3)
        SetDigit(H2, 3);
    for (const int first : {M1, S1}) {
        if (DigitValue(first) > 5)
            SetDigit(first, 5);
    }
}

void TSPTimePickerCustom::DigitEdited(int index) {
    if (FHandling)
        return;
    FHandling = true;
    QLineEdit* field = FDigits[index];
    const QString text = field->text();
    // Anything but a digit, and an emptied field, count as 0.
    field->setText(text.size() == 1 && text[0].isDigit() ? text : QStringLiteral("0"));
    ApplyLimits();
    FHandling = false;
    Q_EMIT OnChange();
    NotifyIfChanged();

    const QList<int> shown = ShownDigits();
    if (index == shown.last()) {
        FocusFirstDigit();
        Q_EMIT OnEndChange();
    } else {
        MoveFocus(index, 1);
    }
}

int TSPTimePickerCustom::FocusedDigit() const {
    // The window's focus child, so that the answer holds while the window is not active too.
    const QWidget* focused = window()->focusWidget();
    for (int i = 0; i < DigitCount; ++i) {
        if (FDigits[i] == focused && IsShown(i))
            return i;
    }
    return -1;
}

void TSPTimePickerCustom::MoveFocus(int from, int delta) {
    const QList<int> shown = ShownDigits();
    const auto count = shown.size();
    const auto position = (shown.indexOf(from) + delta + count) % count;
    FDigits[shown[position]]->setFocus(Qt::OtherFocusReason);
}

void TSPTimePickerCustom::FocusFirstDigit() {
    FDigits[ShownDigits().first()]->setFocus(Qt::OtherFocusReason);
}

void TSPTimePickerCustom::StepUp() {
    Step(TStep::Up);
}

void TSPTimePickerCustom::StepDown() {
    Step(TStep::Down);
}

void TSPTimePickerCustom::Step(TStep direction) {
    int target = FocusedDigit();
    if (target < 0) {
        FocusFirstDigit();
        target = ShownDigits().first();
    } else if (target != Z1) {
        target = target / 2 * 2 + 1; // the second digit of the focused group
    }
    FHandling = true;
    const bool up = direction == TStep::Up;
    const int edge = up ? 9 : 0;    // where the target cannot go further by itself
    const int stopper = up ? 5 : 0; // a group's first digit that allows no carry or borrow
    if (DigitValue(target) == edge && IsSecondOfGroup(target) &&
        DigitValue(target - 1) != stopper) {
        SetDigit(target, up ? 0 : 9);
        --target;
    }
    if (DigitValue(target) != edge)
        SetDigit(target, DigitValue(target) + (up ? 1 : -1));
    ApplyLimits();
    FHandling = false;
    FDigits[target]->selectAll();
    if (NotifyIfChanged())
        Q_EMIT OnChange();
}

void TSPTimePickerCustom::wheelEvent(QWheelEvent* event) {
    Wheel(event);
}

void TSPTimePickerCustom::Wheel(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta > 0)
        StepUp();
    else if (delta < 0)
        StepDown();
    event->accept();
}

bool TSPTimePickerCustom::eventFilter(QObject* watched, QEvent* event) {
    const auto* it = std::find(std::begin(FDigits), std::end(FDigits), watched);
    if (it == std::end(FDigits))
        return QWidget::eventFilter(watched, event);
    const int index = static_cast<int>(it - std::begin(FDigits));
    QLineEdit* field = *it;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = true;
        switch (key->key()) {
        case Qt::Key_Left:
            MoveFocus(index, -1);
            break;
        case Qt::Key_Right:
            MoveFocus(index, 1);
            break;
        case Qt::Key_Up:
            StepUp();
            break;
        case Qt::Key_Down:
            StepDown();
            break;
        default:
            // The next character replaces the digit.
            field->selectAll();
            handled = false;
            break;
        }
        Q_EMIT OnKeyDown(key->key(), key->modifiers());
        return handled;
    }
    case QEvent::FocusIn: {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // Entering the control from behind lands on its first digit too.
        if (focus->reason() == Qt::BacktabFocusReason && index == ShownDigits().last() &&
            index != ShownDigits().first()) {
            FocusFirstDigit();
            return false;
        }
        field->selectAll();
        return false;
    }
    case QEvent::Wheel:
        // Taken here as well: a wheel event that a digit ignores is not always passed on.
        Wheel(static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click chooses the digit as a whole; there is no caret to place in one character.
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace av
