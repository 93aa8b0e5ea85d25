// The PEG driver end to end: the real link controller with the layers the
// definitions create (PEG driver, PEG framing, serial transport) over a
// pseudo-terminal pair, against an energy-management system scripted in
// Python with pyserial. A check-in reaches the system as its CR-ended
// occupancy record, sent again after a NAK, and a resynchronisation request
// of the system is acknowledged.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The system: reads CR-ended records, refuses the first with NAK and
// acknowledges the repeat, printing it; then sends REQINI and ends once it
// is acknowledged.
const char *const PegSystemScript = R"PY(
NAK = 0x15
def read_record(seconds=10):
    buf = b''
    end = time.time() + seconds
    while time.time() < end:
        got = port.read(1)
        if not got:
            continue
        if got == b'\r':
            return buf
        buf += got
    return None
def wait_byte(seconds=5):
    end = time.time() + seconds
    while time.time() < end:
        got = port.read(1)
        if got:
            return got[0]
    return None
first = read_record()
if first is None: sys.exit(1)
print('FIRST [' + first.decode('latin-1') + ']', flush=True)
port.write(bytes([NAK]))
again = read_record()
if again != first: sys.exit(2)
port.write(bytes([ACK]))
print('REC [' + again.decode('latin-1') + ']', flush=True)
time.sleep(0.2)
port.write(b'REQINI\r')
if wait_byte() != ACK: sys.exit(3)
print('ACKED', flush=True)
)PY";

using PegPtyLinkTest = PtyLinkTest;

TEST_F(PegPtyLinkTest, ACheckInReachesTheSystemAfterANakAndItsRequestIsAcknowledged)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Energy\">"
            "<PARSE FktLogo=\"PEG\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<PEG/><Language Lang_Default=\"EN\"/></PARSE>"
            "<PROT Layer2=\"LLC_PEG\" CheckSum=\"CKS_NONE\" ReInit_On_ExpEnq=\"N\" RecBuffTimeOut=\"2000\" "
            "RecMaxLength=\"64000\" MaxStackCount=\"32\"><LLC_PEG LLC_ACKTimeOut=\"3000\" LLC_SendRetries=\"3\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        PegSystemScript));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("FIRST [O                 101]"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC [O                 101]"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
