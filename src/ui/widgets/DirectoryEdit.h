#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace av {

// A folder field that is changed by its folder dialog only. The dialog does not change the text
// itself: it reports the chosen folder, and the owner decides whether to take it.
class TDirectoryEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY TextChanged USER true)
    Q_PROPERTY(QString DialogTitle READ DialogTitle WRITE SetDialogTitle)

public:
    explicit TDirectoryEdit(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QString DialogTitle() const { return FDialogTitle; }
    void SetDialogTitle(const QString& title) { FDialogTitle = title; }

Q_SIGNALS:
    void TextChanged(const QString& text);
    // The folder dialog closed with a folder (without a trailing "/").
    void FolderPicked(const QString& folder);

private:
    void Browse();

    QLineEdit* FEdit;
    QToolButton* FBrowse;
    QString FDialogTitle;
};

} // namespace av
