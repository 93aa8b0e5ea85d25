// The SLV call-record framing: its settings of the block framing, lines
// ended by a line feed.
#include "drivers/pbx/ProtSLVCDRClass.h"

#include "core/TimerControl.h"

namespace qor {

namespace {
BlockFramingSettings slvCdrSettings()
{
    BlockFramingSettings s;
    s.className = QStringLiteral("ProtSLVCDRClass");
    s.optionNode = QStringLiteral("LLC_SLVCDR");
    // The characters a call-record line can begin with.
    s.startChars = QStringLiteral(" NSXEITAL");
    s.startInData = true;
    // The line ends between records are no noise.
    s.quietChars = QStringLiteral("\r\n");
    s.endChar = u'\n';
    s.endInData = true;
    s.lengthWithCheck = false;
    s.overlongOwnSource = false;
    s.maskOverlong = true;
    s.heldDelivery = false;
    s.readCharInMs = true;
    s.replyTimeOut = 3;
    return s;
}
} // namespace

ProtSLVCDRClass::ProtSLVCDRClass(QObject *parent) : BlockFramingClass(slvCdrSettings(), parent) {}

ProtSLVCDRClass::~ProtSLVCDRClass() = default;

bool ProtSLVCDRClass::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    EndBlockInit();
    return true;
}

bool ProtSLVCDRClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendPlain(Buffer, piResult, psMonBuffer);
}

} // namespace qor
