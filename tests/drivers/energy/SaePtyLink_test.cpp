// The HON driver in its SAE dialect end to end: the real link controller
// with the layers the definitions create (HON driver, SAE framing, serial
// transport) over a pseudo-terminal pair, against an energy-management
// system scripted in Python with pyserial. A check-in reaches the system as
// its six-character frame, sent again after a NAK, and a frame of the
// system is acknowledged.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The system: reads six-character frames (E or V, four data characters,
// the check digit: the sum of the data's low four bits modulo 10); it
// refuses the first frame with NAK and acknowledges the rest, printing each;
// after the check-in of room 101 it sends a frame of its own, with a wrong
// check first, and ends once the good one is acknowledged.
const char *const SaeSystemScript = R"PY(
NAK = 0x15
def check(data):
    return str(sum(b & 0x0F for b in data) % 10).encode()
def sae_frame(text):
    body = text.encode('latin-1')
    return body + check(body[1:])
def read_frame(seconds=10):
    buf = b''
    end = time.time() + seconds
    while time.time() < end:
        got = port.read(1)
        if not got:
            continue
        if not buf and got[0] not in b'EV':
            continue
        buf += got
        if len(buf) == 6:
            return buf
    return None
def wait_byte(seconds=5):
    end = time.time() + seconds
    while time.time() < end:
        got = port.read(1)
        if got:
            return got[0]
    return None
first = read_frame()
if first is None: sys.exit(1)
print('FIRST ' + first.decode('latin-1'), flush=True)
port.write(bytes([NAK]))
again = read_frame()
if again != first: sys.exit(2)
ok = again[5:6] == check(again[1:5])
port.write(bytes([ACK]))
print('REC ' + again.decode('latin-1') + (' OK' if ok else ' BADCHECK'), flush=True)
time.sleep(0.2)
port.write(b'V01017')
if wait_byte() != NAK: sys.exit(3)
port.write(sae_frame('V0101'))
if wait_byte() != ACK: sys.exit(4)
print('ACKED', flush=True)
)PY";

using SaePtyLinkTest = PtyLinkTest;

TEST_F(SaePtyLinkTest, ACheckInReachesTheSystemAfterANakAndItsFrameIsAcknowledged)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Energy\">"
            "<PARSE FktLogo=\"SAE\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<SAE/><Language Lang_Default=\"EN\"/></PARSE>"
            "<PROT Layer2=\"LLC_SAE\" CheckSum=\"CKS_SAE\" ReInit_On_ExpEnq=\"N\"><LLC_SAE SAE_IgnoreChecksum=\"N\" "
            "LLC_ACKTimeOut=\"3000\" LLC_SendRetries=\"3\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        SaeSystemScript));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("FIRST E01012"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC E01012 OK"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
