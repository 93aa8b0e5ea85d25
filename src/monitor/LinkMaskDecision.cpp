// The per-link masking decision.
#include "monitor/LinkMaskDecision.h"

#include "core/ObjPropertyCol.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"

namespace qor {

bool LinkMaskDecision::needed(const ObjPropertyCol &col, qint32 messType)
{
    if (col.revision() != m_revision) {
        // The decision depends on the direction alone, not on the kind of
        // line: one message type of each direction decides for all.
        m_received = IsMaskNeeded(col, MonRecReceived);
        m_sent = IsMaskNeeded(col, MonRecSend);
        m_revision = col.revision();
    }
    return IsReceivedMessType(messType) ? m_received : m_sent;
}

} // namespace qor
