#pragma once

#include "service/web/WebSources.h"
#include "time/DateTime.h"

#include <QByteArray>
#include <QString>

namespace av {

// The HTML pages. Every text that comes from the recorder (block names, descriptions, events)
// is escaped here; the pages' scripts put data into the page as text only.
QString StatusPage();
QString DayPage(const TWebSources& sources, TDateTime day);

// The scripts the pages load from the server (the pages allow no inline script).
QByteArray StatusScript();
QByteArray DayScript();
QByteArray PageStyle();

} // namespace av
