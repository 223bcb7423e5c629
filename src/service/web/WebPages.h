#pragma once

#include "eventlog/EventLog.h"
#include "service/web/WebSources.h"
#include "time/DateTime.h"

#include <QByteArray>
#include <QString>

namespace av {

// The HTML pages. Every text that comes from the recorder (block names, descriptions, events)
// is escaped here; the pages' scripts put data into the page as text only.
QString StatusPage();
// events: what was read of the day's log files.
QString DayPage(const TWebSources& sources, TDateTime day, const TEventLogContents& events);

// The scripts the pages load from the server (the pages allow no inline script).
QByteArray StatusScript();
QByteArray DayScript();
QByteArray PageStyle();

} // namespace av
