/*
 * Presents event-log lines in a QTreeWidget with three columns: the kind's icon in column 0, the
 * time in column 1 and the text on one line in column 2. The icons are painted once, on first use,
 * and kept in a function-local static. AddEventLine always inserts at the top, so FillEventList,
 * which adds events in file order, leaves the last event on top. Each line stores its kind's
 * number under a custom role so that EventKindOfLine can read the kind back.
 */
#include "ui/events/EventListView.h"

#include "time/TimeFunctions.h"

#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

namespace av {

namespace {

// The role just above Qt::UserRole holds the kind as an integer.
constexpr int KindRole = Qt::UserRole + 1;

// Draws one 16 x 16 icon: a coloured disc with a white symbol, distinct for every kind.
QIcon MakeIcon(QColor disc, const std::function<void(QPainter&)>& symbol) {
    // The half-pixel offset keeps the 15 x 15 disc and its outline inside the 16 x 16 pixmap. The
    // outline is a darker shade of the fill.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(disc.darker(150));
    p.setBrush(disc);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    // Symbols are drawn with a 2-pixel white round-capped pen and a white fill unless the symbol
    // lambda changes them.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    symbol(p);
    return QIcon(pixmap);
}

// The list's order matters: AddEventLine takes the icon for kind k from index k - 1, so the kind
// numbered 1 gets the first icon here.
QList<QIcon> BuildIcons() {
    const auto triangle = [](QPainter& p) { p.drawPolygon(QPolygonF({{6, 4}, {12, 8}, {6, 12}})); };
    const auto square = [](QPainter& p) { p.drawRect(QRectF(5, 5, 6, 6)); };
    const auto bang = [](QPainter& p) {
        p.drawLine(QPointF(8, 4), QPointF(8, 9));
        p.drawPoint(QPointF(8, 12));
    };
    const auto tick = [](QPainter& p) {
        p.drawPolyline(QPolygonF({{4.5, 8}, {7, 11}, {11.5, 5}}));
    };
    const auto dot = [](QPainter& p) { p.drawEllipse(QRectF(5, 5, 6, 6)); };
    const auto bar = [](QPainter& p) { p.drawLine(QPointF(5, 8), QPointF(11, 8)); };
    const auto cross = [](QPainter& p) {
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    };
    const auto bin = [](QPainter& p) {
        // The bin is drawn as an outline: no fill and a thinner pen than the other symbols.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawRect(QRectF(5.5, 6, 5, 6));
        p.drawLine(QPointF(4, 4.5), QPointF(12, 4.5));
    };
    const auto info = [](QPainter& p) {
        p.drawPoint(QPointF(8, 4.5));
        p.drawLine(QPointF(8, 7.5), QPointF(8, 12));
    };
    return {
        MakeIcon(QColor(0x2e, 0x8b, 0x57), triangle), // ProgStart
        MakeIcon(QColor(0x5a, 0x5a, 0x9a), square),   // ProgStop
        MakeIcon(QColor(0xd4, 0x9a, 0x00), bang),     // SignalOut
        MakeIcon(QColor(0x3c, 0xa0, 0x3c), tick),     // SignalIn
        MakeIcon(QColor(0xd0, 0x20, 0x20), dot),      // BlockStart
        MakeIcon(QColor(0x70, 0x70, 0x70), bar),      // BlockStop
        MakeIcon(QColor(0xb0, 0x00, 0x00), cross),    // Error
        MakeIcon(QColor(0xe0, 0x70, 0x20), bin),      // FileDelete
        MakeIcon(QColor(0x20, 0x60, 0xc0), info),     // Info
    };
}

} // namespace

// Built on the first call and reused afterwards. Painting pixmaps needs a running QGuiApplication,
// so the first call must come after it exists.
const QList<QIcon>& EventIcons() {
    static const QList<QIcon> icons = BuildIcons();
    return icons;
}

void AddEventLine(QTreeWidget* list, const TEventLine& event, int maxLines) {
    auto* item = new QTreeWidgetItem;
    const int kind = static_cast<int>(event.Kind);
    item->setData(0, KindRole, kind);
    // A kind value of 0 or above the icon count leaves the line without an icon. Kind 3, for
    // example, takes index 2.
    if (kind >= 1 && kind <= EventIcons().size())
        item->setIcon(0, EventIcons()[kind - 1]);
    item->setText(1, TimeText(TimeOf(event.Time)));
    item->setText(2, OneLineText(event.Text));
    // 0 means the kind has no background colour. Any other value colours all three columns.
    const unsigned rgb = EventKindColor(event.Kind);
    if (rgb != 0) {
        for (int column = 0; column < 3; ++column)
            item->setBackground(column, QColor(QRgb(rgb)));
    }
    // New lines go on top, so trimming removes from the bottom, where the oldest lines are. With
    // maxLines 100 and 100 lines already shown, the 101st line is removed. maxLines 0 or below
    // keeps every line. takeTopLevelItem releases ownership, so the item is deleted here.
    list->insertTopLevelItem(0, item);
    if (maxLines > 0) {
        while (list->topLevelItemCount() > maxLines)
            delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
    }
}

void FillEventList(QTreeWidget* list, const QList<TEventLine>& events) {
    // Repainting stays off while the lines are added one by one. No maxLines is passed, so a day's
    // file is never trimmed.
    list->setUpdatesEnabled(false);
    list->clear();
    for (const TEventLine& event : events)
        AddEventLine(list, event);
    list->setUpdatesEnabled(true);
}

// A row out of range yields a null item and therefore None.
TEventKind EventKindOfLine(const QTreeWidget* list, int row) {
    const QTreeWidgetItem* item = list->topLevelItem(row);
    return item ? static_cast<TEventKind>(item->data(0, KindRole).toInt()) : TEventKind::None;
}

} // namespace av
