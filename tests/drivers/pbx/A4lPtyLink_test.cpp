// The A4L driver end to end: the real link controller with the layers the
// definitions create (A4L driver, BMP framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python. A check-in
// reaches the switch as its modification record, a room move as its move
// record, and the switch's call charge comes back as a posting for the PMS
// side.
#include "drivers/common/PtyLinkRig.h"

using namespace qor;
using namespace qortest;

namespace {

// The switch: answers every framed record (STX data ETX xor) with ACK and
// prints it; after the room move it sends one call charge and ends once
// that is acknowledged.
const char *const SwitchScript = R"PY(
import sys, time, serial
STX, ETX, ACK, ENQ = 2, 3, 6, 5
port = serial.Serial(sys.argv[1], 9600, timeout=0.05)
def frame(text):
    body = text.encode('latin-1') + bytes([ETX])
    check = 0
    for b in body:
        check ^= b
    return bytes([STX]) + body + bytes([check])
call = 'J    ' + '  2101' + ' ' * 10 + '050126' + '1615' + ' ' + '12530' + '00002.00' + '   ' + '0049301234'.ljust(20)
buf = b''
sent = False
deadline = time.time() + 30
while time.time() < deadline:
    buf += port.read(256)
    while buf:
        if buf[0] == ENQ:
            port.write(bytes([ACK])); buf = buf[1:]; continue
        if buf[0] == ACK:
            buf = buf[1:]
            if sent:
                print('ACKED', flush=True); sys.exit(0)
            continue
        if buf[0] != STX:
            buf = buf[1:]; continue
        end = buf.find(bytes([ETX]))
        if end < 0 or len(buf) < end + 2:
            break
        data = buf[1:end]; buf = buf[end + 2:]
        port.write(bytes([ACK]))
        print('REC ' + data.decode('latin-1'), flush=True)
        if data.startswith(b'Y') and not sent:
            time.sleep(0.2)
            port.write(frame(call)); sent = True
sys.exit(1)
)PY";

class A4lPtyLinkTest : public PtyLinkRig
{};

TEST_F(A4lPtyLinkTest, ACheckInAndAMoveReachTheSwitchAndACallComesBackAsAPosting)
{
    startLink(QStringLiteral(
                  "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                  "<PARSE FktLogo=\"A4L\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
                  "<A4L UseUnits=\"1\" A4L_SendRoomOrGuestNumber=\"0\" A4L_VoicemailFlag=\"1\"/>"
                  "<Language Lang_Default=\"E\"/></PARSE>"
                  "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
                  "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" "
                  "BMP_UseETXforChecksum=\"Y\" BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" "
                  "BMP_ETXSelector=\"0\" BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
                  "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                  "<PMS1/></QOR5>"),
              SwitchScript);
    if (HasFatalFailure())
        return;

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"4711\" "
                              "GuestName=\"Smith\" GuestShareflag=\"N\"/>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestdataChange xmlns=\"x-schema:GuestdataChangeSchema_O\" RoomNum=\"102\" "
                              "RoomOldNum=\"101\" GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutputUntil(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC M   101 Smith               E0   471105          00001 1\n")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC Y   101   102\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    EXPECT_EQ(
        toPms(QStringLiteral("PostSimple")).toStdString(),
        R"(<PostSimple Date="260105" DialedDigits="0049301234" Duration="020530" PostType="C" RequestType="16" RoomNum="2101" Time="161500" TotalAmount="200"/>)");
}

} // namespace
