/*
 * Makes a read-only line edit with a "..." button beside it. The button opens a folder dialog that
 * starts at the current text. The dialog only reports its choice through FolderPicked, so the
 * owner applies it through SetText.
 */
#include "ui/widgets/DirectoryEdit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace av {

TDirectoryEdit::TDirectoryEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FBrowse(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FEdit->setReadOnly(true);
    FBrowse->setText(QStringLiteral("..."));
    layout->addWidget(FEdit, 1);
    layout->addWidget(FBrowse);
    // Focus given to the widget goes to the line edit.
    setFocusProxy(FEdit);
    // Relaying textChanged makes every SetText that changes the text emit TextChanged, the notify
    // signal of the Text property.
    connect(FEdit, &QLineEdit::textChanged, this, &TDirectoryEdit::TextChanged);
    connect(FBrowse, &QToolButton::clicked, this, &TDirectoryEdit::Browse);
}

QString TDirectoryEdit::Text() const {
    return FEdit->text();
}

void TDirectoryEdit::SetText(const QString& text) {
    FEdit->setText(text);
}

void TDirectoryEdit::Browse() {
    // A cancelled dialog returns an empty string, so no signal is emitted.
    const QString folder = QFileDialog::getExistingDirectory(this, FDialogTitle, Text());
    if (!folder.isEmpty())
        Q_EMIT FolderPicked(folder);
}

} // namespace av
