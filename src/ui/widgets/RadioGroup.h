#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace av {

// A titled group of radio buttons with one selected index, -1 for none.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY ItemIndexChanged USER true)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)

public:
    // Buttons are laid out in the given number of columns, filled row by row.
    TRadioGroup(const QString& title, const QStringList& items, int columns = 1,
                QWidget* parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);
    // The button captions; a shorter list leaves the remaining captions as they are.
    QStringList Items() const;
    void SetItems(const QStringList& items);

Q_SIGNALS:
    void ItemIndexChanged(int index);

private:
    QButtonGroup* FButtons;
};

} // namespace av
