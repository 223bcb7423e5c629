/*
 * Maps result codes of the sound service to texts for the operator. A constant table pairs each
 * known code with its text, and DSResultText looks codes up in it. DSResultMessage passes that
 * text on unchanged. EDirectXError builds its message from the text, adds an optional detail in
 * parentheses, and keeps the code for the program.
 */
#include "audio/capture/DSResult.h"

#include <iterator>

namespace av {

namespace {

// One row of the table: a result code and its fixed text, read as Latin-1 when returned.
struct TResultEntry {
    TDSResult Code;
    const char* Text;
};

using namespace DSResult;

// The lookup returns the first matching row, so the order of rows matters only if a code were
// listed twice.
constexpr TResultEntry ResultTable[] = {
    {E_NOTIMPL, "The sound server (PulseAudio) does not support this"},
    {E_NOINTERFACE, "The requested COM interface is not available"},
    {E_FAIL, "An undetermined error occurred in the sound server (PulseAudio)"},
    {CLASS_E_NOAGGREGATION, "This object does not support aggregation"},
    {E_ACCESSDENIED, "Access is denied"},
    {E_OUTOFMEMORY, "Not enough free memory is available to complete the operation"},
    {E_INVALIDARG, "The sound capture was given a value that is not valid"},
    {DSERR_ALLOCATED, "The sound device is busy or may not be used (PulseAudio)"},
    {DSERR_CONTROLUNAVAIL, "The control (vol, pan, etc.) requested by the caller is not available"},
    {DSERR_INVALIDCALL, "This call is not valid for the current state of this object"},
    {DSERR_PRIOLEVELNEEDED,
     "The caller does not have the priority level required for the function to succeed"},
    {DSERR_BADFORMAT, "The sound server (PulseAudio) does not take this sound format"},
    {DSERR_NODRIVER, "The sound server (PulseAudio) or the device is not available"},
    {DSERR_ALREADYINITIALIZED, "This object is already initialized"},
    {DSERR_BUFFERLOST, "The buffer memory has been lost, and must be restored"},
    {DSERR_OTHERAPPHASPRIO,
     "Another app has a higher priority level, preventing this call from succeeding"},
    {DSERR_UNINITIALIZED, "The sound stream is not open"},
    {DSERR_BUFFERTOOSMALL,
     "Tried to create a DSBCAPS_CTRLFX buffer shorter than DSBSIZE_FX_MIN milliseconds"},
    {DSERR_DS8_REQUIRED, "The sound service is too old for this"},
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
    // Success is handled before the table, which has no row for OK, so 0 gives an empty string.
    if (code == OK)
        return QString();
    // A plain linear scan, cheap for a table of this size.
    for (const TResultEntry& entry : ResultTable) {
        if (entry.Code == code)
            return QString::fromLatin1(entry.Text);
    }
    // Any code without a row, of whatever sign, gets this one fixed text.
    return QStringLiteral("Unknown Error.");
}

// Returns exactly the DSResultText text, so an OK code gives an empty message here too.
QString DSResultMessage(TDSResult code) {
    // The code stays with the error (EDirectXError::Code) for the program; the operator reads
    // what went wrong on this system, and the sound server's own text the callers add.
    return DSResultText(code);
}

// Example: DSERR_BADFORMAT with detail "44100 Hz" gives "The sound server (PulseAudio) does not
// take this sound format (44100 Hz)"; an empty detail leaves the text without parentheses.
EDirectXError::EDirectXError(TDSResult code, const QString& detail)
    : EAuravoxError(detail.isEmpty() ? DSResultMessage(code)
                                     : DSResultMessage(code) + QStringLiteral(" (") + detail +
                                           QStringLiteral(")")),
      FCode(code) {}

} // namespace av
