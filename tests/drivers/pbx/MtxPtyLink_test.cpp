// The MTX driver end to end: the real link controller with the layers the
// definitions create (MTX driver, MTX framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial.
// The switch acknowledges the enable record of the link start, sends a
// room status that our framing acknowledges and that reaches the PMS side,
// and acknowledges the check-in that follows.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
LF = b'\n'
def ack(seq):
    port.write(b'0000' + b'97' + seq + b'      01011200' + LF)
print('READY', flush=True)
line = b''
deadline = time.time() + 30
while time.time() < deadline:
    b = port.read(1)
    if not b:
        continue
    line += b
    if not line.endswith(LF):
        continue
    rec, line = line[:-1], b''
    if not rec.endswith(b'\r'):
        print('NO CR', rec, flush=True); sys.exit(2)
    rec = rec[:-1].decode('latin-1')
    if rec[4:6] == '97':
        print('ACKED ' + rec, flush=True)
        continue
    print('REC ' + rec, flush=True)
    ack(rec[:4].encode('latin-1'))
    if rec[4:6] == '99':
        time.sleep(0.3)
        port.write(b'4711020000000101           03' + LF)
    elif rec[4:6] == '01':
        time.sleep(0.3)
        print('DONE', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using MtxPtyLinkTest = PtyLinkTest;

TEST_F(MtxPtyLinkTest, EnableRecordRoomStatusAndACheckIn)
{
    ASSERT_NO_FATAL_FAILURE(startLinkInSteps(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"MTX\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\"/>"
                       "<PROT Layer2=\"LLC_MTX\" CheckSum=\"CKS_NONE\" RecBuffTimeOut=\"2000\" ReInit_On_ExpEnq=\"N\">"
                       "<LLC_MTX LLC_ACKTimeOut=\"3000\" LLC_SendRetries=\"3\"/></PROT>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        SwitchScript));
    EXPECT_EQ(toPms(QStringLiteral("RoomEquipment")),
              QStringLiteral("<RoomEquipment RoomNum=\"101\" RoomStatus=\"3\"/>"));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("REC 000199          "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("ACKED 0000974711"))) << out.toStdString();
    const QRegularExpression checkIn(QStringLiteral("REC 0001010000000101\\d{8}1002Smith {19}\\n"));
    EXPECT_TRUE(checkIn.match(out).hasMatch()) << out.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
