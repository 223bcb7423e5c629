#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace av {

// Base of the program's exceptions: carries the text that the handler shows or logs.
class EAuravoxError : public std::exception {
public:
    explicit EAuravoxError(QString message)
        : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Settings could not be set up (special folder missing, default files not copyable).
class ESettingsError : public EAuravoxError {
public:
    using EAuravoxError::EAuravoxError;
};

// The text of a caught exception: what() of a standard one, else "Unknown error".
QString ExceptionMessage(const std::exception_ptr& error);

} // namespace av
