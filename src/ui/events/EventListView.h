#pragma once

#include "eventlog/EventLog.h"

#include <QIcon>
#include <QList>

class QTreeWidget;

namespace av {

// The event icons, one per kind from ProgStart (index 0) to Info (index 8).
const QList<QIcon>& EventIcons();

// Puts the event as the top line of the list: the kind's icon and background, the time as
// "hh:nn:ss", the text on one line. maxLines above 0 trims the oldest lines beyond it.
void AddEventLine(QTreeWidget* list, const TEventLine& event, int maxLines = 0);

// Replaces the list's lines by the events of a day file; the file's last event ends on top.
void FillEventList(QTreeWidget* list, const QList<TEventLine>& events);

// The kind shown by a line (from its icon index), None for a line without icon.
TEventKind EventKindOfLine(const QTreeWidget* list, int row);

} // namespace av
