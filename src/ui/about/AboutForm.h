#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;

namespace av {

class TSettings;

// "О программе": the product, its version and the home page.
class TAboutForm : public QDialog {
    Q_OBJECT

public:
    TAboutForm(const TSettings& settings, QWidget* parent = nullptr);
};

// "Что нового?": the changes of the versions, read from the program's WhatsNew.txt.
class TWhatisNewForm : public QDialog {
    Q_OBJECT

public:
    TWhatisNewForm(const QString& file, QWidget* parent = nullptr);
    QPlainTextEdit* Text() const { return FText; }

private:
    QPlainTextEdit* FText;
};

} // namespace av
