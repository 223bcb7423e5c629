/*
 * Reads a single "bytes=first-last" or "bytes=-N" range of a Range header against a known file
 * size. Whatever cannot be read falls back to the whole file, while a range that starts at or past
 * the end is reported as unsatisfiable.
 */
#include "service/web/ByteRange.h"

#include <QList>

namespace av {

namespace {

// A decimal number of digits only (no sign, no blanks); -1 otherwise or on overflow.
qint64 Number(const QByteArray& text) {
    // At most 18 digits keeps the value below the qint64 maximum of 19 digits, so toLongLong
    // cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    for (char c : text)
        if (c < '0' || c > '9')
            return -1;
    return text.toLongLong();
}

// A size of 0 gives Last = -1, and so a Length of 0.
TByteRange Whole(qint64 size) {
    return {TByteRange::TKind::Whole, 0, size - 1};
}

} // namespace

TByteRange ParseByteRange(const QByteArray& header, qint64 size) {
    const QByteArray value = header.trimmed();
    const QByteArray unit = QByteArrayLiteral("bytes=");
    // A comma means several ranges, which are answered with the whole file.
    if (value.isEmpty() || !value.startsWith(unit) || value.contains(','))
        return Whole(size);
    const QByteArray asked = value.mid(unit.size()).trimmed();
    const qsizetype dash = asked.indexOf('-');
    if (dash < 0)
        return Whole(size);
    const QByteArray firstText = asked.left(dash).trimmed();
    const QByteArray lastText = asked.mid(dash + 1).trimmed();
    const TByteRange unsatisfiable{TByteRange::TKind::Unsatisfiable, 0, -1};

    if (firstText.isEmpty()) {
        // "-N": the last N bytes.
        const qint64 suffix = Number(lastText);
        if (suffix < 0)
            return Whole(size);
        if (suffix == 0 || size == 0)
            return unsatisfiable;
        // With size 1000, "-200" gives 800..999, and "-5000" gives 0..999.
        return {TByteRange::TKind::Partial, suffix >= size ? 0 : size - suffix, size - 1};
    }
    const qint64 first = Number(firstText);
    if (first < 0)
        return Whole(size);
    // An open end such as "500-" runs to the last byte.
    qint64 last = size - 1;
    if (!lastText.isEmpty()) {
        last = Number(lastText);
        if (last < 0 || last < first)
            return Whole(size);
        // A last byte past the end is clipped: "0-9999" on size 1000 gives 0..999.
        last = std::min(last, size - 1);
    }
    // Checked after the last byte is read, so "1000-" on size 1000 is unsatisfiable, while "5-2"
    // falls back to the whole file.
    if (first >= size)
        return unsatisfiable;
    return {TByteRange::TKind::Partial, first, last};
}

} // namespace av
