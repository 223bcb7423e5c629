#pragma once

#include "service/web/WebPassword.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace av {

// HTTP basic authentication against the configured user and password key. Deriving the key
// costs tens of milliseconds by design, so a header that passed once is remembered by its
// SHA-256 digest (never in clear) and later compared in constant time; a new configuration
// forgets them. Derivations are rationed (a burst, then a few a second on the steady clock), so
// guessing cannot keep the main thread busy; a guess beyond the ration is refused unchecked.
class TWebAuth {
public:
    static constexpr double DerivationBurst = 4;
    static constexpr double DerivationsPerSecond = 2;

    // An empty hash means no password: every request passes.
    void Configure(const QString& user, const QString& passwordHash);
    // Whether the value of an "Authorization" header grants access.
    bool Allows(const QByteArray& authorization);

private:
    // Takes one derivation from the ration; false when none is left.
    bool TakeDerivation();

    QByteArray FUser;
    TWebPasswordHash FHash;
    QList<QByteArray> FPassed; // digests of headers that passed, newest last
    double FRation = DerivationBurst;
    qint64 FRationMs = -1; // Clock().SteadyMs() when the ration was last topped up
};

} // namespace av
