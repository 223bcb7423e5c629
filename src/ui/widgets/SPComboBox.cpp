/*
 * Makes every selection change emit Change. Operator choices arrive through activated, and each
 * restore path emits it explicitly, because setCurrentIndex alone never does.
 */
#include "ui/widgets/SPComboBox.h"

namespace av {

TSPComboBox::TSPComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, &TSPComboBox::Change);
}

void TSPComboBox::SetItemIndexSave(int index) {
    setCurrentIndex(index);
    Q_EMIT Change();
}

QString TSPComboBox::ItemID() const {
    const QString text = currentText();
    return text.isEmpty() ? QString::number(currentIndex())
                          : QString::number(currentIndex()) + u',' + text;
}

void TSPComboBox::SetItemID(const QString& id) {
    const qsizetype comma = id.indexOf(u',');
    bool ok = false;
    // "3,Foo" gives 3, while "x" fails and becomes -1, so only a text match can select something.
    int index = (comma < 0 ? id : id.left(comma)).trimmed().toInt(&ok);
    if (!ok)
        index = -1;
    const QString text = comma < 0 ? QString() : id.mid(comma + 1);
    if (!text.isEmpty()) {
        if (index >= 0 && index < count() &&
            itemText(index).compare(text, Qt::CaseInsensitive) == 0) {
            // The item is where it was.
        } else {
            // When no item matches, the parsed index stays in force.
            for (int i = 0; i < count(); ++i) {
                if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
            }
        }
    }
    // A -1 or out-of-range index changes nothing and emits no Change.
    if (index >= 0 && index < count()) {
        setCurrentIndex(index);
        Q_EMIT Change();
    }
}

} // namespace av
