// The SLB driver end to end: the real link controller with the layers the
// definitions create (SLB driver, SLB framing, serial transport) over a
// pseudo-terminal pair, against a Bytec box scripted in Python with
// pyserial. A wake-up call reaches the box under its sequence number and is
// answered; the box's room status comes back as an action once the framing
// has answered it.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The box: resynchronises the link, answers every data record (positively,
// under its number and op-code + 1) and prints it; after the wake-up call it
// sends one room-status record and ends once that is answered.
const char *const BoxScript = R"PY(
import sys, time, serial
STX, ETX = 2, 3
port = serial.Serial(sys.argv[1], 9600, timeout=0.05)
def frame(body):
    check = (-sum(body.encode('latin-1'))) & 0xFF
    return bytes([STX]) + body.encode('latin-1') + ('%02X' % check).encode() + bytes([ETX])
time.sleep(0.5)
port.write(frame('00000'))
buf = b''
deadline = time.time() + 30
while time.time() < deadline:
    buf += port.read(256)
    while buf:
        if buf[0] != STX:
            buf = buf[1:]; continue
        end = buf.find(bytes([ETX]))
        if end < 0:
            break
        body = buf[1:end - 2].decode('latin-1'); buf = buf[end + 1:]
        seq, op = body[:2], int(body[2:4])
        if op == 0:
            port.write(frame(seq + '010')); continue
        if op == 21:
            print('ACKED', flush=True); sys.exit(0)
        if op % 2 == 1:
            continue
        port.write(frame(seq + '%02d' % (op + 1) + '0'))
        print('REC ' + body[2:], flush=True)
        if body[2:].startswith('70SE WA'):
            time.sleep(0.2)
            port.write(frame('0120ST     101 PR'))
sys.exit(1)
)PY";

using SlbPtyLinkTest = PtyLinkTest;

TEST_F(SlbPtyLinkTest, AWakeupCallReachesTheBoxAndItsRoomStatusComesBack)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"SLB\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<SLB/><Language Lang_Default=\"EN\"/></PARSE>"
            "<PROT Layer2=\"LLC_SLB\" CheckSum=\"CKS_DTW\" ReInit_On_ExpEnq=\"N\"><LLC_SLB LLC_IgnoreChecksum=\"N\" "
            "LLC_TimeOutWaitingForACK=\"3000\" LLC_SendRetries=\"3\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        BoxScript));

    form->Send(QStringLiteral("<WakeupSet xmlns=\"x-schema:WakeupSetSchema_O\" RoomNum=\"101\" Time=\"063000\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC 70SE WA   101 TI 0630"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    const QString status = toPms(QStringLiteral("RoomEquipment"));
    for (const char *field : {"RoomNum=\"101\"", "RoomStatus=\"2\""})
        EXPECT_TRUE(status.contains(QLatin1String(field))) << field << " in " << status.toStdString();
    endLink();
}

} // namespace
