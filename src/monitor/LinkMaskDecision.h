// Whether a link masks its monitor lines, decided once for the settings of
// its property collection and again only when they changed, instead of
// reading the collection for every record.
#pragma once

#include <QtGlobal>

namespace qor {

class ObjPropertyCol;

class LinkMaskDecision
{
public:
    // What IsMaskNeeded gives for the collection and message type.
    bool needed(const ObjPropertyCol &col, qint32 messType);

private:
    quint64 m_revision = 0; // the collection's revision decided for, 0: none yet
    bool m_received = true;
    bool m_sent = true;
};

} // namespace qor
