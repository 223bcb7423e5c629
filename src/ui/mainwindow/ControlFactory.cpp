/*
 * Makes the main window's controls, each created under the given parent and given its object name,
 * with the look its kind shares. Both combo kinds go through one template, and MakeListSheet and
 * MakeEventView build on MakeColumn and MakeReportView. AddRow names a field's caption label after
 * the field, so the field must be named first.
 */
#include "ui/mainwindow/ControlFactory.h"

#include "ui/widgets/SPComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace av::ui {

QLabel* MakeLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QLabel* MakePanel(const QString& name, QWidget* parent) {
    // An empty label whose text is set later; autoFillBackground paints its background inside the
    // sunken frame.
    auto* panel = MakeLabel(name, QString(), parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    panel->setMargin(2);
    return panel;
}

QCheckBox* MakeCheck(const QString& name, const QString& caption, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    // A long caption is cut in a narrow window rather than widening the settings panel.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return box;
}

namespace {

// Serves QComboBox and TSPComboBox alike. Items are added before the index is set, so the index
// counts into them, and -1 leaves nothing selected.
template <class TCombo>
TCombo* FillCombo(TCombo* combo, const QString& name, const QStringList& items, int index) {
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setCurrentIndex(index);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

} // namespace

QComboBox* MakeCombo(const QString& name, const QStringList& items, int index, QWidget* parent) {
    return FillCombo(new QComboBox(parent), name, items, index);
}

TSPComboBox* MakeSPCombo(const QString& name, const QStringList& items, int index,
                         QWidget* parent) {
    return FillCombo(new TSPComboBox(parent), name, items, index);
}

TSPComboBox* MakeNameCombo(const QString& name, QWidget* parent) {
    TSPComboBox* combo = MakeSPCombo(name, {}, -1, parent);
    // Overrides FillCombo's AdjustToContents: the width follows 24 characters and an icon, so
    // names added later do not widen the row.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(24);
    return combo;
}

QSpinBox* MakeSpin(const QString& name, int minimum, int maximum, int value, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setMinimumWidth(80);
    return spin;
}

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QToolButton* MakeToolButton(const QString& name, const QString& caption, const QString& hint,
                            QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

QTreeWidget* MakeReportView(const QString& name, const QStringList& captions,
                            const QList<int>& widths, QWidget* parent) {
    auto* view = new QTreeWidget(parent);
    view->setObjectName(name);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHeaderLabels(captions);
    view->header()->setStretchLastSection(true);
    // Only positive widths are set; 0, or no entry, leaves the column's default. With {75, 75, 75,
    // 100, 0} four columns get fixed widths, and the stretched last one takes the rest.
    for (int i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            view->setColumnWidth(i, widths[i]);
    return view;
}

TColumn MakeColumn(const QString& name, int margin, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    return {widget, layout};
}

QWidget* MakeListSheet(const QString& name, QWidget* view, QWidget* parent) {
    const TColumn sheet = MakeColumn(name, 0, parent);
    // Moved into the margin-free sheet, the view fills the page.
    view->setParent(sheet.Widget);
    sheet.Layout->addWidget(view);
    return sheet.Widget;
}

// The empty first caption at width 18 is the image column; the last column, at 0, stretches.
QTreeWidget* MakeEventView(const QString& name, QWidget* parent) {
    return MakeReportView(name, {QString(), QStringLiteral("Время"), QStringLiteral("Сообщение")},
                          {18, 60, 0}, parent);
}

void AddRow(QFormLayout* form, const QString& caption, QWidget* field) {
    // Numbers and lists keep their natural width; a field that does not fit beside its
    // caption goes below it.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // Set again on every row with the same values, so the form keeps them from its first row on.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // The label's parent is the form's widget, beside the field; an unnamed field leaves it named
    // "Label_" alone.
    auto* label =
        MakeLabel(QStringLiteral("Label_") + field->objectName(), caption, form->parentWidget());
    // A mnemonic in the caption then moves the focus to the field.
    label->setBuddy(field);
    form->addRow(label, field);
}

} // namespace av::ui
