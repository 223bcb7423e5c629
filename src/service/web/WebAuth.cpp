/*
 * Checks the Basic "Authorization" header against the configured user and password key. A header
 * whose SHA-256 digest was remembered passes without a key derivation. Any other header is
 * decoded, must take a derivation from the ration, and must match both user and password before
 * its digest is remembered. Configure replaces the user and the hash and forgets every remembered
 * digest.
 */
#include "service/web/WebAuth.h"

#include "time/Clock.h"

#include <QCryptographicHash>

#include <algorithm>

namespace av {

namespace {

// Enough for a handful of browsers and scrapers; an attacker cannot grow it, only one who knows
// the password.
constexpr qsizetype RememberedHeaders = 32;

} // namespace

void TWebAuth::Configure(const QString& user, const QString& passwordHash) {
    FUser = user.toUtf8();
    FHash = ParseWebPasswordHash(passwordHash);
    FPassed.clear();
}

bool TWebAuth::Allows(const QByteArray& authorization) {
    // An invalid or empty hash means no password is set.
    if (!FHash.Valid)
        return true;
    const QByteArray digest = QCryptographicHash::hash(authorization, QCryptographicHash::Sha256);
    bool known = false;
    // Compares against every remembered digest with no early exit.
    for (const QByteArray& passed : std::as_const(FPassed))
        known = ConstantTimeEquals(passed, digest) || known;
    if (known)
        return true;

    const QByteArray prefix = QByteArrayLiteral("Basic ");
    if (!authorization.startsWith(prefix))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(authorization.mid(prefix.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (colon < 0)
        return false;
    // The ration is spent only after the header parses, so a malformed header costs nothing from
    // it.
    if (!TakeDerivation())
        return false;
    const QByteArray user = decoded.decoded.left(colon);
    const QByteArray password = decoded.decoded.mid(colon + 1);
    // Both checks run whatever the first gives, so the answer's time tells nothing about which.
    const bool userMatches = ConstantTimeEquals(user, FUser);
    const bool passwordMatches = WebPasswordMatches(FHash, password);
    if (!userMatches || !passwordMatches)
        return false;
    // At 32 remembered digests the oldest one is dropped.
    if (FPassed.size() >= RememberedHeaders)
        FPassed.removeFirst();
    FPassed.append(digest);
    return true;
}

// Refills in proportion to the time passed, capped at the burst: 1.5 s since the last call adds 3,
// with the total capped at 4. On the first call FRationMs is -1, so the initial burst of 4 stands
// as it is.
bool TWebAuth::TakeDerivation() {
    const qint64 now = Clock().SteadyMs();
    if (FRationMs >= 0)
        FRation = std::min(DerivationBurst, FRation + static_cast<double>(now - FRationMs) *
                                                          DerivationsPerSecond / 1000.0);
    FRationMs = now;
    if (FRation < 1)
        return false;
    FRation -= 1;
    return true;
}

} // namespace av
