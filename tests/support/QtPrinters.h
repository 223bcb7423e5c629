#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <ostream>

// Failure messages show texts as text, not as arrays of UTF-16 code units.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDate& date, std::ostream* out) {
    *out << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : "(no date)");
}

inline void PrintTo(const QTime& time, std::ostream* out) {
    *out << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : "(no time)");
}
