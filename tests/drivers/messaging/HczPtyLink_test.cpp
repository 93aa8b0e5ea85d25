// The HCZ driver end to end: the real link controller with the layers the
// definitions create (HCZ driver, HCZ framing, serial transport) over a
// pseudo-terminal pair, against a message-lamp system scripted in Python
// with pyserial. The system polls; a lamp command of the PMS reaches it in
// the HCZ frame, is sent again after a NAK within the same poll, and the
// system's status reply is answered NAK while its check digits are wrong
// and ACK once they are right.
#include "drivers/common/PtyLinkTest.h"

#include "layers/KeptLinkRecords.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const HczSystemScript = R"PY(
NAK = 0x15
END = b'\r\n\x03'
def hcz(data, check=None):
    raw = data.encode('latin-1')
    if check is None:
        check = '%02X' % (255 - (sum(raw) & 0xFF))
    return bytes([STX]) + raw + check.encode('latin-1') + END
def read_frame(poll, seconds=15):
    data = b''
    end = time.time() + seconds
    last = 0
    while time.time() < end:
        if poll and time.time() - last > 0.5:
            port.write(bytes([ENQ]))
            last = time.time()
        got = port.read(1)
        if not got:
            continue
        data += got
        if data.endswith(END):
            at = data.find(bytes([STX]))
            return data[at + 1:-len(END)] if at >= 0 else None
    return None
def wait_byte(seconds=8):
    end = time.time() + seconds
    while time.time() < end:
        got = port.read(1)
        if got:
            return got[0]
    return None
first = read_frame(True)
if first is None: sys.exit(1)
print('FIRST [' + first.decode('latin-1') + ']', flush=True)
port.write(bytes([NAK]))
again = read_frame(False)
if again != first: sys.exit(2)
port.write(bytes([ACK]))
print('REC [' + again.decode('latin-1') + ']', flush=True)
time.sleep(0.2)
port.write(hcz('0', 'CE'))
if wait_byte() != NAK: sys.exit(3)
print('NAKED', flush=True)
port.write(hcz('0'))
if wait_byte() != ACK: sys.exit(4)
print('ACKED', flush=True)
)PY";

using HczPtyLinkTest = PtyLinkTest;

TEST_F(HczPtyLinkTest, ALampCommandReachesThePollingSystemAndItsReplyIsCheckedAndAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Lamps\">"
            "<PARSE FktLogo=\"HCZ\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
            "ReInit_On_LnkErr=\"Y\"><HCZ HCZ_CommandTimeout=\"25000\"/><Language Lang_Default=\"EN\"/></PARSE>"
            "<PROT Layer2=\"LLC_HCZ\" CheckSum=\"CKS_HCZ\" ReInit_On_ExpEnq=\"N\" RecBuffTimeOut=\"2000\" "
            "RecMaxLength=\"64000\" MaxStackCount=\"32\"><LLC_HCZ LLC_ACKTimeOut=\"3000\" "
            "HCZ_ENQValidityTimeOut=\"25000\" LLC_SendRetries=\"3\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        HczSystemScript));

    form->Send(QStringLiteral(
                   "<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_O\" RoomNum=\"101\" MessageLightstatus=\"1\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    // 255 less the low byte of the sum of "101F1" is F6.
    EXPECT_TRUE(output.contains(QStringLiteral("FIRST [101F1F6]"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC [101F1F6]"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("NAKED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1")));
    endLink();
}

} // namespace
