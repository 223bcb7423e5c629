#pragma once

#include <QByteArray>
#include <QString>

namespace av {

// The web access password is kept only as a salted PBKDF2-SHA256 key in a self-describing text:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>".
inline constexpr int WebPasswordIterations = 120000;

// A new text for the password with a fresh random salt.
QString MakeWebPasswordHash(const QString& password, int iterations = WebPasswordIterations);

// The parts of a stored text; Valid is false when the text is no such text.
struct TWebPasswordHash {
    bool Valid = false;
    int Iterations = 0;
    QByteArray Salt;
    QByteArray Key;
};
TWebPasswordHash ParseWebPasswordHash(const QString& text);

// Whether the password derives the stored key; the keys are compared in constant time.
bool WebPasswordMatches(const TWebPasswordHash& hash, const QByteArray& password);

// Equal contents in a time that depends on the lengths only.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace av
