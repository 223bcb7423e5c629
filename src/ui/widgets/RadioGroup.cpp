/*
 * Builds a titled box of radio buttons whose ids in the button group equal their list positions,
 * so the group's checked id is the selected index and -1 means none. Clicks and SetItemIndex reach
 * ItemIndexChanged through the idToggled connection, which reports only the newly checked button.
 * Clearing the selection emits -1 itself, since no button becomes checked.
 */
#include "ui/widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace av {

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(title, parent), FButtons(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    // Guards the division and modulo below; with 5 items and 2 columns, item 4 lands at row 2,
    // column 0.
    columns = std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        FButtons->addButton(button, i);
        layout->addWidget(button, i / columns, i % columns);
    }
    // A switch toggles two buttons, so without this filter moving from 0 to 2 would also report
    // the unchecked 0.
    connect(FButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT ItemIndexChanged(id);
    });
}

int TRadioGroup::ItemIndex() const {
    return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index == ItemIndex())
        return;
    // An index outside the list finds no button and falls through to clearing the selection.
    if (QAbstractButton* button = FButtons->button(index)) {
        button->setChecked(true);
        return;
    }
    QAbstractButton* checked = FButtons->checkedButton();
    if (!checked)
        return;
    // An exclusive group cannot be emptied by unchecking its button.
    FButtons->setExclusive(false);
    checked->setChecked(false);
    FButtons->setExclusive(true);
    // The unchecking above emits idToggled with checked false only, so the lambda stays silent.
    Q_EMIT ItemIndexChanged(-1);
}

QStringList TRadioGroup::Items() const {
    QStringList items;
    for (QAbstractButton* button : FButtons->buttons())
        items.append(button->text());
    return items;
}

void TRadioGroup::SetItems(const QStringList& items) {
    const QList<QAbstractButton*> buttons = FButtons->buttons();
    for (qsizetype i = 0; i < std::min(items.size(), buttons.size()); ++i)
        buttons[i]->setText(items[i]);
}

} // namespace av
