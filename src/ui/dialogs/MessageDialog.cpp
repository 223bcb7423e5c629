/*
 * Builds the program's message dialog: an icon from the style chosen by the kind, word-wrapped
 * selectable text, and a right-aligned row of the requested buttons in the fixed order Ok, Yes,
 * No, Cancel. Each button stores its own kind in FPressed and accepts. FPressed starts as the
 * escape answer, so closing the window or pressing Escape returns that answer. Show runs the
 * dialog with exec on the stack and returns Pressed.
 */
#include "ui/dialogs/MessageDialog.h"

#include "language/Lang.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace av {

namespace {

// Error and CriticalError share the critical icon. None, Default and Information fall through to
// the information icon, although the constructor draws no icon at all for None.
QStyle::StandardPixmap IconOf(TMsgKind kind) {
    switch (kind) {
    case TMsgKind::Warning:
        return QStyle::SP_MessageBoxWarning;
    case TMsgKind::Error:
    case TMsgKind::CriticalError:
        return QStyle::SP_MessageBoxCritical;
    case TMsgKind::Question:
        return QStyle::SP_MessageBoxQuestion;
    case TMsgKind::None:
    case TMsgKind::Default:
    case TMsgKind::Information:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

// Picks the first of Cancel, No, Ok that was offered. Yes|No gives No, and Yes alone gives
// NoButton.
TMsgButton EscapeButton(TMsgButtons buttons) {
    for (const TMsgButton b : {TMsgButton::Cancel, TMsgButton::No, TMsgButton::Ok})
        if (buttons.testFlag(b))
            return b;
    return TMsgButton::NoButton;
}

} // namespace

TMessageDialog::TMessageDialog(const QString& text, TMsgKind kind, TMsgButtons buttons,
                               QWidget* parent)
    : QDialog(parent), FPressed(EscapeButton(buttons)) {
    setObjectName(QStringLiteral("MessageDialog"));
    // The caption is the language text for the kind's key.
    setWindowTitle(LangText(MsgKindKey(kind)));
    setModal(true);
    // An empty button set still shows Ok. FPressed was already taken from the empty set, though,
    // so closing the window then returns NoButton.
    if (buttons == TMsgButton::NoButton)
        buttons = TMsgButton::Ok;

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("MessageIcon"));
    if (kind != TMsgKind::None)
        icon->setPixmap(style()->standardIcon(IconOf(kind), nullptr, this).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    auto* message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("MessageText"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->setMinimumWidth(280);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(message, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    bool first = true;
    // The first button offered in this order becomes the default and takes focus. For Yes|No that
    // is Yes, so Enter answers Yes.
    for (const TMsgButton b :
         {TMsgButton::Ok, TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel}) {
        if (!buttons.testFlag(b))
            continue;
        auto* button = new QPushButton(LangText(MsgButtonKey(b)), this);
        button->setObjectName(QStringLiteral("Button_") + MsgButtonKey(b));
        FButtons.append({b, button});
        if (first) {
            button->setDefault(true);
            button->setFocus();
            first = false;
        }
        // b is captured by value, so each button reports its own kind.
        connect(button, &QPushButton::clicked, this, [this, b] {
            FPressed = b;
            accept();
        });
        row->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);
}

// Linear search over at most four offered buttons.
QPushButton* TMessageDialog::Button(TMsgButton b) const {
    for (const auto& [offered, button] : FButtons)
        if (offered == b)
            return button;
    return nullptr;
}

TMsgButton TMessageDialog::Show(QWidget* parent, const QString& text, TMsgKind kind,
                                TMsgButtons buttons) {
    // exec blocks in a nested event loop until a button is pressed or the dialog is closed.
    TMessageDialog dialog(text, kind, buttons, parent);
    dialog.exec();
    return dialog.Pressed();
}

} // namespace av
