// The S20 framing: its settings of the block framing, lines ended by CR.
#include "drivers/pbx/ProtS20Class.h"

#include "core/TimerControl.h"

namespace qor {

namespace {
const QString kStartChars = QStringLiteral(" ACDEFHNOQRW");

BlockFramingSettings s20Settings()
{
    BlockFramingSettings s;
    s.className = QStringLiteral("ProtS20Class");
    s.optionNode = QStringLiteral("LLC_S20");
    s.startChars = kStartChars;
    s.startInData = true;
    s.endChar = u'\r';
    s.endInData = true;
    s.lengthWithCheck = false;
    s.overlongOwnSource = false;
    s.hideOverlongWhenMasked = true;
    s.heldDelivery = false;
    s.readCharInMs = true;
    s.replyTimeOut = 3;
    return s;
}
} // namespace

ProtS20Class::ProtS20Class(QObject *parent) : BlockFramingClass(s20Settings(), parent)
{
    m_maxDepth = 30;
}

ProtS20Class::~ProtS20Class() = default;

bool ProtS20Class::BeginsRecord(QChar c)
{
    return kStartChars.contains(c);
}

bool ProtS20Class::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    EndBlockInit();
    return true;
}

bool ProtS20Class::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendPlain(Buffer, piResult, psMonBuffer);
}

} // namespace qor
