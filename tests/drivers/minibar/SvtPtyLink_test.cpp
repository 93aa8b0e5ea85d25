// The Servitron minibar driver end to end over a pseudo-terminal pair: the
// real link controller with the BMP framing and the serial transport
// against a minibar scripted with pyserial, whose consumption reaches the
// PMS side as a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const Minibar = R"PY(
print('READY', flush=True)
time.sleep(0.3)
record = 'BCR00013100000000x0071058' + '-' * 18 + '000150' + 'CHK00042' + '-' * 5 + '2--' + 'Mineral water 0.5l '
port.write(frame(record))
end = time.time() + 10
while time.time() < end:
    buf += port.read(64)
    if bytes([ACK]) in buf:
        print('ACKED', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using SvtPtyLink = PtyLinkTest;

TEST_F(SvtPtyLink, AConsumptionIsPosted)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Minibar\">"
            "<PARSE FktLogo=\"SVT\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\"/>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
            "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
            "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        Minibar));
    EXPECT_TRUE(deviceOutput(QStringLiteral("ACKED")).contains(QStringLiteral("ACKED"))) << output.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="131")", R"(TotalAmount="-150")", R"(CheckNum="CHK00042")", R"(SalesOutlet="B")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    endLink();
}

} // namespace
