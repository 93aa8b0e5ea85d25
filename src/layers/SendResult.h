// The send-result word: a bit set handed by reference down the send road
// (driver Send, framing Send, transport Send) and written by the layers below.
#pragma once

#include <QtGlobal>

namespace qor {

enum SendResultBits : qint32 {
    SendCommFailed = 0x1,     // the transport could not send
    SendNakExpired = 0x2,     // negative acknowledgements until the retries ran out
    SendEnqExpired = 0x4,     // no acknowledgement after all enquiries
    SendOtherError = 0x8,     // any other error while sending
    SendKeepParseRec = 0x20,  // keep the record in LinkParseRec while it cannot go
    SendAckInReceive = 0x100, // an acknowledgement written from the framing's receive processing
};

// The bits by which drivers tell that a record did not get through. A framing
// whose NAK retries ran out sets SendOtherError beside SendNakExpired, so the
// drivers' test of this mask counts the refused record as not delivered.
inline constexpr qint32 SendFailedMask = SendEnqExpired | SendOtherError;

inline bool IsSendFailed(qint32 piResult)
{
    return (piResult & SendFailedMask) != 0;
}

// Bit 0x20 of a driver's send-result word.
inline bool HasParseRecFlag(qint32 flags)
{
    return (flags & SendKeepParseRec) != 0;
}
inline qint32 ClearParseRecFlag(qint32 flags)
{
    return flags & ~qint32(SendKeepParseRec);
}

} // namespace qor
