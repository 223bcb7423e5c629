/*
 * Shows an error without blocking: a selectable message, a details box that starts hidden and is
 * toggled by a button, and OK. Report writes the error to the log first and then shows a form that
 * deletes itself when closed.
 */
#include "ui/dialogs/ErrorReportForm.h"

#include "app/ErrorLog.h"
#include "language/Lang.h"
#include "ui/language/Language.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace av {

TErrorReportForm::TErrorReportForm(const QString& message, const QString& details, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ExceptionForm"));
    setWindowTitle(LangText(QStringLiteral("Error")));
    // The form frees itself once accepted or closed. A pointer returned by Report therefore must
    // not be used after the operator closes it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("Label_Message"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Empty details fall back to the message, so the details box is never blank.
    auto* more = new QPlainTextEdit(details.isEmpty() ? message : details, this);
    more->setObjectName(QStringLiteral("Memo_Details"));
    more->setReadOnly(true);
    more->setVisible(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* detailsButton =
        buttons->addButton(QStringLiteral("Подробнее >>"), QDialogButtonBox::ActionRole);
    detailsButton->setObjectName(QStringLiteral("Button_Details"));
    // The box is the connection's context, so the toggle cannot outlive it. Each click flips the
    // box's visibility.
    connect(detailsButton, &QPushButton::clicked, more,
            [more] { more->setVisible(!more->isVisible()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(more, 1);
    layout->addWidget(buttons);
    resize(460, 160);
    new TLanguage(this, QStringLiteral("Exception"));
    ApplyLanguageToWindow(this);
}

TErrorReportForm* TErrorReportForm::Report(QWidget* parent, const QString& logFile,
                                           const QString& message, const QString& details) {
    // The log line is written before any window appears, so it exists even if no one ever answers
    // the form.
    AppendErrorLog(logFile, message, details);
    auto* form = new TErrorReportForm(message, details, parent);
    form->show();
    return form;
}

} // namespace av
