/*
 * Makes and checks the stored web password text. MakeWebPasswordHash draws a 16-byte salt from the
 * system random generator and derives a 32-byte PBKDF2-SHA256 key from it. ParseWebPasswordHash
 * splits a text back into its parts and checks each part. WebPasswordMatches derives again with
 * the stored salt and iteration count and compares the result with the stored key in constant
 * time.
 */
#include "service/web/WebPassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace av {

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
// Bounds a stored text may name: fewer iterations are no protection, far more would let a
// damaged settings file stall every request.
constexpr int LeastIterations = 1000;
constexpr int MostIterations = 10000000;

QByteArray DeriveKey(const QByteArray& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                              iterations, KeyBytes);
}

} // namespace

QString MakeWebPasswordHash(const QString& password, int iterations) {
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = DeriveKey(password.toUtf8(), salt, iterations);
    return QStringList{Scheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(key.toBase64())}
        .join(u'$');
}

TWebPasswordHash ParseWebPasswordHash(const QString& text) {
    TWebPasswordHash hash;
    const QStringList parts = text.split(u'$');
    // A text needs exactly four "$"-separated parts, the first being the scheme name.
    if (parts.size() != 4 || parts[0] != Scheme)
        return hash;
    bool ok = false;
    hash.Iterations = parts[1].toInt(&ok);
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    // Strict base64 rejects any stray character. Any failure here leaves Valid false and Salt and
    // Key empty, though Iterations may already hold the parsed number. The salt may have any
    // non-empty length; the key must be exactly 32 bytes.
    if (!ok || hash.Iterations < LeastIterations || hash.Iterations > MostIterations || !salt ||
        !key || salt.decoded.isEmpty() || key.decoded.size() != KeyBytes)
        return hash;
    hash.Salt = salt.decoded;
    hash.Key = key.decoded;
    hash.Valid = true;
    return hash;
}

bool WebPasswordMatches(const TWebPasswordHash& hash, const QByteArray& password) {
    if (!hash.Valid)
        return false;
    return ConstantTimeEquals(DeriveKey(password, hash.Salt, hash.Iterations), hash.Key);
}

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b) {
    // Returns early on different lengths, so the time tells only whether the lengths differ.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // ORs together every byte's XOR, so the loop always runs the full length whatever the first
    // differing byte.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace av
