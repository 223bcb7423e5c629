#pragma once

#include <QByteArray>

namespace av {

// What a "Range" request header asks of a file of a known size. One range of bytes is served;
// a header that names several, another unit or no valid range is answered with the whole file,
// as HTTP allows.
struct TByteRange {
    enum class TKind { Whole, Partial, Unsatisfiable };
    TKind Kind = TKind::Whole;
    qint64 First = 0; // first byte served
    qint64 Last = -1; // last byte served (inclusive)
    qint64 Length() const { return Last - First + 1; }
};

TByteRange ParseByteRange(const QByteArray& header, qint64 size);

} // namespace av
