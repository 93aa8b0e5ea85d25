// The S20 framing: its settings of the block framing, lines ended by CR.
#include "drivers/pbx/ProtS20Class.h"

#include "core/TimerControl.h"

namespace qor {

namespace {
const QString kStartChars = QStringLiteral(" ACDEFHNOQRW");

BlockFramingSettings s20Settings()
{
    return {.className = QStringLiteral("ProtS20Class"), .optionNode = QStringLiteral("LLC_S20"),
            .startChars = kStartChars, .startInData = true, .endChar = u'\r', .endInData = true,
            .lengthWithCheck = false, .overlongOwnSource = false, .hideOverlongWhenMasked = true, .heldDelivery = false,
            .readCharInMs = true, .replyTimeOut = 3, .maxDepth = 30};
}
} // namespace

ProtS20Class::ProtS20Class(QObject *parent) : BlockFramingClass(s20Settings(), parent) {}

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
