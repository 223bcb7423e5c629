/*
 * Builds two dialogs that stack their widgets in one vertical column ending with an OK button. The
 * first shows the product caption in a large bold font, a fixed description, the program and Qt
 * versions and a clickable home page link. The second shows a text file read-only, or a formatted
 * "file not found" message when the file cannot be read. Each constructor registers a TLanguage
 * under the window's name and calls ApplyLanguageToWindow last, after every widget has been
 * created and named.
 */
#include "ui/about/AboutForm.h"

#include "files/TextFiles.h"
#include "language/Lang.h"
#include "settings/CommonSettings.h"
#include "ui/language/Language.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace av {

namespace {

// The label is centred horizontally and owned by parent. Names are plain ASCII literals, so
// Latin-1 conversion keeps them unchanged.
QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// The box is parented to the dialog, so callers only add it to a layout. Its accepted signal
// closes the dialog with accept.
QDialogButtonBox* OkButton(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkBut"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    return buttons;
}

} // namespace

TAboutForm::TAboutForm(const TSettings& settings, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе"));
    QLabel* product = MakeLabel("Label_Product", settings.ProductCaption, this);
    QFont big = product->font();
    // Eight points above the label's default size, so a 9 pt default becomes 17 pt.
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    product->setFont(big);
    // The URL is HTML-escaped before it goes into the markup, so a character such as & or " cannot
    // break the tag. Both %1 places receive the same escaped text.
    QLabel* home = MakeLabel(
        "Label_HomePage",
        QStringLiteral("<a href=\"%1\">%1</a>").arg(settings.HomeUrl.toHtmlEscaped()), this);
    // Clicking the link hands it to the system's URL handler. TextBrowserInteraction also lets the
    // keyboard reach and activate it.
    home->setOpenExternalLinks(true);
    home->setTextInteractionFlags(Qt::TextBrowserInteraction);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(
        MakeLabel("Label_Description", QStringLiteral("Запись эфира радиостанции"), this));
    layout->addWidget(
        MakeLabel("Label_Version", QStringLiteral("Версия ") + settings.Version, this));
    layout->addWidget(
        MakeLabel("Label_Qt", QStringLiteral("Qt ") + QString::fromLatin1(qVersion()), this));
    layout->addWidget(home);
    layout->addWidget(OkButton(this));
    // The language object is a child of the dialog and is deleted with it.
    new TLanguage(this, QStringLiteral("AboutForm"));
    ApplyLanguageToWindow(this);
}

TWhatisNewForm::TWhatisNewForm(const QString& file, QWidget* parent)
    : QDialog(parent), FText(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("WhatisNew"));
    setWindowTitle(QStringLiteral("Что нового?"));
    FText->setObjectName(QStringLiteral("Memo"));
    FText->setReadOnly(true);
    // nullopt means the file could not be read. The memo then shows the FileNotFound message with
    // the file name filled in.
    const std::optional<QStringList> lines = TryReadTextLines(file);
    FText->setPlainText(lines ? lines->join(u'\n')
                              : LangFormat(QStringLiteral("FileNotFound"), {file}));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FText, 1);
    layout->addWidget(OkButton(this));
    resize(520, 420);
    new TLanguage(this, QStringLiteral("WhatisNew"));
    ApplyLanguageToWindow(this);
}

} // namespace av
