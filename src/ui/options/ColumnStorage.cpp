/*
 * Stores list-view column widths and identifiers in an ini section and reads them back. The
 * identifier lives in the header item under a private data role, so it stays with its column.
 */
#include "ui/options/ColumnStorage.h"

#include "settings/IniFile32.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace av {

namespace {

constexpr int IdRole = Qt::UserRole + 7;

} // namespace

int ColumnId(const QTreeWidget* view, int column) {
    // A column that never received an identifier reads as 0, because toInt of an empty QVariant
    // gives 0; this is why SaveColumns writes no key for 0.
    return view->headerItem()->data(column, IdRole).toInt();
}

void SetColumnId(QTreeWidget* view, int column, int id) {
    view->headerItem()->setData(column, IdRole, id);
}

void SaveColumns(const QString& file, const QString& section, const QTreeWidget* view) {
    TIniFile32 ini(file, false);
    // Erasing the section first means keys of columns that no longer exist, including old Width[n]
    // keys, do not survive a save.
    ini.EraseSection(section);
    const int count = view->columnCount();
    ini.WriteInteger(section, QStringLiteral("Count"), count);
    for (int i = 0; i < count; ++i) {
        ini.WriteInteger(section, QStringLiteral("Width%1").arg(i), view->columnWidth(i));
        if (const int id = ColumnId(view, i); id != 0)
            ini.WriteInteger(section, QStringLiteral("Id%1").arg(i), id);
    }
    ini.DropUnreadableLines();
    ini.UpdateFile();
}

void LoadColumns(const QString& file, const QString& section, QTreeWidget* view, bool adjust) {
    const TIniFile32 ini(file, false);
    // -1 marks a missing count. When adjust is false, the view keeps its own column count and only
    // the widths and identifiers are read.
    const int count = ini.ReadInteger(section, QStringLiteral("Count"), -1);
    // A damaged count must not make thousands of columns.
    if (adjust && count >= 0 && count <= 256)
        view->setColumnCount(count);
    for (int i = 0; i < view->columnCount(); ++i) {
        const QString old = QStringLiteral("Width[%1]").arg(i);
        const QString key = ini.ValueExists(section, old) ? old : QStringLiteral("Width%1").arg(i);
        const int width = ini.ReadInteger(section, key, view->columnWidth(i));
        if (width >= 0 && width <= 10000)
            view->setColumnWidth(i, width);
        // A missing Id key keeps the column's current identifier as the default.
        SetColumnId(view, i,
                    ini.ReadInteger(section, QStringLiteral("Id%1").arg(i), ColumnId(view, i)));
    }
}

} // namespace av
