#include "audio/capture/DSResult.h"

#include <iterator>

namespace av {

namespace {

struct TResultEntry {
    TDSResult Code;
    const char* Text;
};

using namespace DSResult;

constexpr TResultEntry ResultTable[] = {
    {E_NOTIMPL, "The function called is not supported at this time"},
    {E_NOINTERFACE, "The requested COM interface is not available"},
    {E_FAIL, "An undetermined error occurred inside the DirectSound subsystem"},
    {CLASS_E_NOAGGREGATION, "This object does not support aggregation"},
    {E_ACCESSDENIED, "Access is denied"},
    {E_OUTOFMEMORY, "Not enough free memory is available to complete the operation"},
    {E_INVALIDARG, "An invalid parameter was passed to the returning function"},
    {DSERR_ALLOCATED, "The call failed because resources (such as a priority level) were already "
                      "being used by another caller"},
    {DSERR_CONTROLUNAVAIL, "The control (vol, pan, etc.) requested by the caller is not available"},
    {DSERR_INVALIDCALL, "This call is not valid for the current state of this object"},
    {DSERR_PRIOLEVELNEEDED,
     "The caller does not have the priority level required for the function to succeed"},
    {DSERR_BADFORMAT, "The specified WAVE format is not supported"},
    {DSERR_NODRIVER, "No sound driver is available for use"},
    {DSERR_ALREADYINITIALIZED, "This object is already initialized"},
    {DSERR_BUFFERLOST, "The buffer memory has been lost, and must be restored"},
    {DSERR_OTHERAPPHASPRIO,
     "Another app has a higher priority level, preventing this call from succeeding"},
    {DSERR_UNINITIALIZED, "This object has not been initialized"},
    {DSERR_BUFFERTOOSMALL,
     "Tried to create a DSBCAPS_CTRLFX buffer shorter than DSBSIZE_FX_MIN milliseconds"},
    {DSERR_DS8_REQUIRED,
     "Attempt to use DirectSound 8 functionality on an older DirectSound object"},
    {DSERR_SENDLOOP, "A circular loop of send effects was detected"},
    {DSERR_BADSENDBUFFERGUID,
     "The GUID specified in an audiopath file does not match a valid MIXIN buffer"},
    {DSERR_FXUNAVAILABLE, "The effects requested could not be found on the system, or they were "
                          "found but in the wrong order, or in the wrong hardware/software "
                          "locations"},
    {DSERR_OBJECTNOTFOUND,
     "The object requested was not found (numerically equal to DMUS_E_NOT_FOUND)"},
};

} // namespace

QString DSResultText(TDSResult code) {
    if (code == OK)
        return QString();
    for (const TResultEntry& entry : ResultTable) {
        if (entry.Code == code)
            return QString::fromLatin1(entry.Text);
    }
    return QStringLiteral("Unknown Error.");
}

QString DSResultMessage(TDSResult code) {
    return QStringLiteral("(") + QString::number(code) + QStringLiteral(") ") + DSResultText(code);
}

EDirectXError::EDirectXError(TDSResult code, const QString& detail)
    : EAuravoxError(detail.isEmpty() ? DSResultMessage(code)
                                     : DSResultMessage(code) + QStringLiteral(" (") + detail +
                                           QStringLiteral(")")),
      FCode(code) {}

} // namespace av
