/*
 * Turns a stored exception back into text by rethrowing it and catching it by type.
 */
#include "Errors.h"

namespace av {

QString ExceptionMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace av
