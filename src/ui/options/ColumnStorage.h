#pragma once

#include <QString>

class QTreeWidget;

namespace av {

// Column widths of a list view in the columns file: "Count", "Width<n>" and "Id<n>" (only
// for identifiers other than 0). The older key "Width[<n>]" wins when present. A file that cannot
// be read leaves the designed widths. A file that cannot be written keeps its old content and
// SaveColumns raises EInOutError naming it and the system's reason.
void SaveColumns(const QString& file, const QString& section, const QTreeWidget* view);
void LoadColumns(const QString& file, const QString& section, QTreeWidget* view, bool adjust);

// A column's identifier, kept in its header item.
int ColumnId(const QTreeWidget* view, int column);
void SetColumnId(QTreeWidget* view, int column, int id);

} // namespace av
