#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

namespace av {
class TSPComboBox;
}
class QWidget;

// Small makers for the main window's controls. Every control gets its objectName, which the
// options, the language files and the tests address it by.
namespace av::ui {

QLabel* MakeLabel(const QString& name, const QString& caption, QWidget* parent);
// A sunken, centred text field in the manner of a status panel.
QLabel* MakePanel(const QString& name, QWidget* parent);
QCheckBox* MakeCheck(const QString& name, const QString& caption, bool checked, QWidget* parent);
// A drop-down list without free text.
QComboBox* MakeCombo(const QString& name, const QStringList& items, int index, QWidget* parent);
// A drop-down list whose restored selection fires its change event (TSPComboBox).
TSPComboBox* MakeSPCombo(const QString& name, const QStringList& items, int index, QWidget* parent);
// A list of names filled at run time (devices, encoders): a fixed width, long names elided.
TSPComboBox* MakeNameCombo(const QString& name, QWidget* parent);
QSpinBox* MakeSpin(const QString& name, int minimum, int maximum, int value, QWidget* parent);
QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent);
QToolButton* MakeToolButton(const QString& name, const QString& caption, const QString& hint,
                            QWidget* parent);
// A read-only report list: one row per item, whole-row selection. A width of 0 stretches the
// column over the rest of the view.
QTreeWidget* MakeReportView(const QString& name, const QStringList& captions,
                            const QList<int>& widths, QWidget* parent);

// A named widget whose children stand in one column: pages, sheets and panels.
struct TColumn {
    QWidget* Widget;
    QVBoxLayout* Layout;
};
TColumn MakeColumn(const QString& name, int margin, QWidget* parent);
// A tab page filled by one view.
QWidget* MakeListSheet(const QString& name, QWidget* view, QWidget* parent);
// A list of event lines: the kind's image, the time, the text.
QTreeWidget* MakeEventView(const QString& name, QWidget* parent);

// Adds a row "caption: field" to a form; the caption label is named "Label_" + field name.
void AddRow(QFormLayout* form, const QString& caption, QWidget* field);

} // namespace av::ui
