// The F96 driver end to end: the real link controller with the layers the
// definitions create (F96 driver, BMP framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial.
// The driver's first status record is answered by the switch, which brings
// the link up; a check-out reaches the switch packed, and the switch's
// room-status record comes back as room equipment and is answered through
// the send queue.
#include "drivers/common/PtyLinkTest.h"

#include <QRegularExpression>

using namespace qor;
using namespace qortest;

namespace {

const char *const F96Switch = R"PY(
def pack(digits):
    nib = lambda c: 10 if c in '0 ' else (int(c) if c.isdigit() else 15)
    if len(digits) % 2:
        digits += '\x00'
    return bytes((nib(digits[i]) << 4) | (0 if digits[i + 1] == '\x00' else nib(digits[i + 1]))
                 for i in range(0, len(digits), 2))
def unpack(data):
    out = ''
    for b in data:
        for n in (b >> 4, b & 15):
            out += '0' if n == 10 else ('?' if n == 15 else str(n))
    return out
print('READY', flush=True)
sent = False
deadline = time.time() + 30
while time.time() < deadline:
    data = next_record()
    if data is None:
        continue
    digits = unpack(data)
    print('DIG ' + digits, flush=True)
    if digits.startswith('70') and digits[3:6] == '???':
        port.write(frame(pack('70' + digits[2] + '0').decode('latin-1')))
    elif digits.startswith('16') and digits[3] == '2' and not sent:
        time.sleep(0.2)
        port.write(frame(pack('11532301000000').decode('latin-1'))); sent = True
    elif digits.startswith('11') and digits[3] == '9':
        print('ACKED', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using F96PtyLinkTest = PtyLinkTest;

TEST_F(F96PtyLinkTest, TheStatusRecordBringsTheLinkUpAndRoomStatusIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startLinkInSteps(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"F96\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
            "ReInit_On_LnkErr=\"Y\">"
            "<F96 F96_Model=\"2\" F96_RoomNum_Length=\"4\" F96_COS_Bar=\"01\" F96_COS_Unbar=\"00\" "
            "F96_Additional_GuestdataChange=\"2\" F96_StatusRequest_Option=\"0\" F96_AllowDbSwap=\"M\" "
            "F96_PortSelection=\"0\"/><Language Lang_Default=\"1\"/></PARSE>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" "
            "BMP_UseETXforChecksum=\"Y\" BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" "
            "BMP_ETXSelector=\"0\" BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        F96Switch));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"123\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QRegularExpression(QStringLiteral("DIG 16\\d22301\\?\\?\n")))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_EQ(toPms(QStringLiteral("RoomEquipment")),
              QStringLiteral("<RoomEquipment RoomNum=\"123\" RoomStatus=\"3\"/>"));
    endLink();
}

} // namespace
