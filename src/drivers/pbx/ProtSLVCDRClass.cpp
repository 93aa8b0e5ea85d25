// The SLV call-record framing: its settings of the block framing, lines
// ended by a line feed.
#include "drivers/pbx/ProtSLVCDRClass.h"

#include "core/TimerControl.h"

namespace qor {

namespace {
// Lines begin with a record-type character; the line ends between records
// are no noise.
BlockFramingSettings slvCdrSettings()
{
    return {.className = QStringLiteral("ProtSLVCDRClass"), .optionNode = QStringLiteral("LLC_SLVCDR"),
            .startChars = QStringLiteral(" NSXEITAL"), .startInData = true, .quietChars = QStringLiteral("\r\n"),
            .endChar = u'\n', .endInData = true, .lengthWithCheck = false, .overlongOwnSource = false,
            .maskOverlong = true, .heldDelivery = false, .readCharInMs = true, .replyTimeOut = 3};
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
