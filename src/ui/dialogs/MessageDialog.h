#pragma once

#include "app/Prompt.h"

#include <QDialog>
#include <QList>

class QPushButton;

namespace av {

// The program's message dialog: caption from the kind's message text, an icon for the kind,
// and the requested buttons with their message texts. Returns the button pressed; closing the
// window counts as Cancel when offered, else No, else Ok.
class TMessageDialog : public QDialog {
    Q_OBJECT

public:
    TMessageDialog(const QString& text, TMsgKind kind, TMsgButtons buttons,
                   QWidget* parent = nullptr);

    TMsgButton Pressed() const { return FPressed; }
    // The button offered for b; nullptr when b was not asked for.
    QPushButton* Button(TMsgButton b) const;

    static TMsgButton Show(QWidget* parent, const QString& text, TMsgKind kind,
                           TMsgButtons buttons);

private:
    TMsgButton FPressed;
    QList<std::pair<TMsgButton, QPushButton*>> FButtons;
};

// Asks through TMessageDialog on the window it was given.
class TDialogPrompter : public TPrompter {
public:
    explicit TDialogPrompter(QWidget* parent) : FParent(parent) {}
    TMsgButton Show(const QString& text, TMsgKind kind, TMsgButtons buttons) override {
        return TMessageDialog::Show(FParent, text, kind, buttons);
    }

private:
    QWidget* FParent;
};

} // namespace av
