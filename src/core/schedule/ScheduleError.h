#pragma once

#include "Errors.h"

namespace av {

// A schedule value cannot be used (a block length outside the list).
class EScheduleError : public EAuravoxError {
public:
    using EAuravoxError::EAuravoxError;
};

} // namespace av
