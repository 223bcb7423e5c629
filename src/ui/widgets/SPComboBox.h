#pragma once

#include <QComboBox>

namespace av {

// A drop-down list whose selection can be restored so that its change event fires even when
// the index stays the same (what depends on the selection is refreshed), and whose selection
// can be given as "index,text" so that a moved item is still found.
class TSPComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndexSave READ ItemIndexSave WRITE SetItemIndexSave)
    Q_PROPERTY(QString ItemID READ ItemID WRITE SetItemID)

public:
    explicit TSPComboBox(QWidget* parent = nullptr);

    int ItemIndexSave() const { return currentIndex(); }
    // Selects the index, then fires Change.
    void SetItemIndexSave(int index);

    // "index,text", or only the index when the text is empty.
    QString ItemID() const;
    // The text wins when found (the item at the index first, else the first match, letter
    // case ignored); otherwise the index. An index inside the list is selected and Change fires.
    void SetItemID(const QString& id);

Q_SIGNALS:
    // The selection was changed by the operator or restored.
    void Change();
};

} // namespace av
