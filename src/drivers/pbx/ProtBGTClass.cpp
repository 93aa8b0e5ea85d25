// The BGT framing: blocks up as records, records down as they are.
#include "drivers/pbx/ProtBGTClass.h"

#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtBGTClass");
} // namespace

ProtBGTClass::ProtBGTClass(QObject *parent) : ProtMainClass(parent) {}

ProtBGTClass::~ProtBGTClass() = default;

bool ProtBGTClass::Init(ObjPropertyCol &poComm)
{
    m_col = &poComm;
    m_maxDepth = FramingWhole(LayerProtPath(poComm), QStringLiteral("MaxStackCount"));
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtBGTClass-->done"));
    return true;
}

void ProtBGTClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    ReadRec(psBuffer);
}

void ProtBGTClass::ReadRec(const QString &record)
{
    try {
        try {
            OnMonDisplay(MonRecSend, m_col ? FrameMonValue(*m_col, record, record) : Variant(record));
            if (m_depth >= m_maxDepth)
                throw RaisedError(Prot_Stack, kClass + QStringLiteral("/ReadRec"),
                                  QStringLiteral("Internal stack overflow, record ignored"));
            DeliverHeld(*this, kClass, record, m_depth, m_deliverWord, [] {});
        } catch (const RaisedError &e) {
            ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

bool ProtBGTClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    if (Buffer.isEmpty())
        return true;
    BusyScope busy(this);
    try {
        OnSend(Buffer, piResult, HasValue(Variant(psMonBuffer)) ? psMonBuffer : Buffer);
    } catch (const RaisedError &e) {
        piResult |= 8;
        OnError(e.number(), kClass + QStringLiteral("/Send/") + e.source(), e.description());
    }
    return true;
}

} // namespace qor
