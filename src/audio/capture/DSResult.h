#pragma once

#include "Errors.h"

#include <QString>
#include <QtGlobal>

namespace av {

// A result code of the sound service in the DirectSound convention: 0 is success, anything else
// a failure. Backends report their failures as the nearest of these codes, so the operator sees
// the same texts on every platform.
using TDSResult = qint32;

namespace DSResult {
inline constexpr TDSResult OK = 0;
inline constexpr TDSResult E_NOTIMPL = -2147467263;
inline constexpr TDSResult E_NOINTERFACE = -2147467262;
inline constexpr TDSResult E_FAIL = -2147467259;
inline constexpr TDSResult CLASS_E_NOAGGREGATION = -2147221232;
inline constexpr TDSResult E_ACCESSDENIED = -2147024891;
inline constexpr TDSResult E_OUTOFMEMORY = -2147024882;
inline constexpr TDSResult E_INVALIDARG = -2147024809;
inline constexpr TDSResult DSERR_ALLOCATED = -2005401590;
inline constexpr TDSResult DSERR_CONTROLUNAVAIL = -2005401570;
inline constexpr TDSResult DSERR_INVALIDCALL = -2005401550;
inline constexpr TDSResult DSERR_PRIOLEVELNEEDED = -2005401530;
inline constexpr TDSResult DSERR_BADFORMAT = -2005401500;
inline constexpr TDSResult DSERR_NODRIVER = -2005401480;
inline constexpr TDSResult DSERR_ALREADYINITIALIZED = -2005401470;
inline constexpr TDSResult DSERR_BUFFERLOST = -2005401450;
inline constexpr TDSResult DSERR_OTHERAPPHASPRIO = -2005401440;
inline constexpr TDSResult DSERR_UNINITIALIZED = -2005401430;
inline constexpr TDSResult DSERR_BUFFERTOOSMALL = -2005401420;
inline constexpr TDSResult DSERR_DS8_REQUIRED = -2005401410;
inline constexpr TDSResult DSERR_SENDLOOP = -2005401400;
inline constexpr TDSResult DSERR_BADSENDBUFFERGUID = -2005401390;
inline constexpr TDSResult DSERR_FXUNAVAILABLE = -2005401380;
inline constexpr TDSResult DSERR_OBJECTNOTFOUND = -2005397151;
} // namespace DSResult

// The text of a failure code ("Unknown Error." for codes outside the table); empty for 0.
QString DSResultText(TDSResult code);

// The operator's message for a failure: the text of its code, which names the sound server
// (the Windows-style number is not shown on Linux).
QString DSResultMessage(TDSResult code);

// A failed call of the sound service, for callers that raise instead of keeping LastError.
class EDirectXError : public EAuravoxError {
public:
    explicit EDirectXError(TDSResult code, const QString& detail = QString());
    TDSResult Code() const noexcept { return FCode; }

private:
    TDSResult FCode;
};

} // namespace av
