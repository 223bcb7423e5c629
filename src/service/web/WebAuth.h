#pragma once

#include "service/web/WebPassword.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace av {

// HTTP basic authentication against the configured user and password key. Deriving the key
// costs tens of milliseconds by design, so a header that passed once is remembered by its
// SHA-256 digest (never in clear) and later compared in constant time; a new configuration
// forgets them.
class TWebAuth {
public:
    // An empty hash means no password: every request passes.
    void Configure(const QString& user, const QString& passwordHash);
    bool PasswordSet() const { return FHash.Valid; }
    // Whether the value of an "Authorization" header grants access.
    bool Allows(const QByteArray& authorization);

private:
    QByteArray FUser;
    TWebPasswordHash FHash;
    QList<QByteArray> FPassed; // digests of headers that passed, newest last
};

} // namespace av
