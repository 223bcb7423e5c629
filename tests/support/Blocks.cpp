/*
 * Builds a schedule block from named test fields, converting the UTF-8 name and copying times,
 * weekday and date unchanged.
 */
#include "support/Blocks.h"

#include <QString>

namespace avtest {

av::TLogBlock Block(const TBlockFields& fields) {
    av::TLogBlock block;
    block.Name = QString::fromUtf8(fields.Name);
    block.StartTime = fields.Start;
    block.Duration = fields.Duration;
    block.StartDay = fields.Day;
    block.StartDate = fields.Date;
    return block;
}

} // namespace avtest
