#pragma once

#include "Errors.h"

namespace av {

// A record could not be set up (capture format out of range, WAV file not creatable).
class ERecordingError : public EAuravoxError {
public:
    using EAuravoxError::EAuravoxError;
};

} // namespace av
