// The EBP driver end to end: the real link controller with the layers the
// definitions create (EBP driver, EBP framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial
// that grants bids, checks the block check and acknowledges. A check-in
// reaches the switch as its sequenced record, and the switch's call charge
// comes back as a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The switch: grants every ENQ with ACK, acknowledges every good frame
// (STX data ETX xor-of-data-and-ETX), refuses a bad one with NAK and
// prints what it took; the polls (single NAKs) pass unanswered. Once the
// check-in of room 101 is in, it bids itself, sends one call charge, and
// ends when that is acknowledged.
const char *const SwitchScript = R"PY(
import sys, time, serial
STX, ETX, ENQ, ACK, NAK = 2, 3, 5, 6, 0x15
port = serial.Serial(sys.argv[1], 9600, timeout=0.05)
def xor(body):
    check = 0
    for b in body:
        check ^= b
    return check
def frame(text):
    body = text.encode('latin-1') + bytes([ETX])
    return bytes([STX]) + body + bytes([xor(body)])
def wait_for(byte, seconds=5):
    end = time.time() + seconds
    while time.time() < end:
        got = port.read(1)
        if got and got[0] == byte:
            return True
    return False
def field(record, position, text):
    return record[:position - 1] + text + record[position - 1 + len(text):]
charge = ' ' * 110
for position, text in ((1, '00'), (4, '004'), (8, '260104'), (15, '2359'), (20, '101'), (25, '00042'),
                       (31, '0003'), (41, '0049301234'), (62, 'a'), (92, '0012.50'), (106, '701')):
    charge = field(charge, position, text)
buf = b''
deadline = time.time() + 30
while time.time() < deadline:
    buf += port.read(256)
    while buf:
        if buf[0] == ENQ:
            port.write(bytes([ACK])); buf = buf[1:]; continue
        if buf[0] != STX:
            buf = buf[1:]; continue
        end = buf.find(bytes([ETX]))
        if end < 0 or len(buf) < end + 2:
            break
        body = buf[1:end + 1]; check = buf[end + 1]; buf = buf[end + 2:]
        if xor(body) != check:
            port.write(bytes([NAK])); continue
        port.write(bytes([ACK]))
        data = body[:-1].decode('latin-1')
        print('REC ' + data, flush=True)
        if data.startswith('61 '):
            time.sleep(0.2)
            port.write(bytes([ENQ]))
            if not wait_for(ACK): sys.exit(2)
            port.write(frame(charge))
            if not wait_for(ACK): sys.exit(3)
            print('ACKED', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using EbpPtyLinkTest = PtyLinkTest;

TEST_F(EbpPtyLinkTest, ACheckInReachesTheSwitchAndACallComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"EBP\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<EBP EBP_UseCLI3Charge=\"0\" EBP_AccountCode_Usage=\"0\" EBP_IgnoreWakeupOrder=\"1\"/>"
            "<Language Lang_Default=\"EN\"/><VIP VIP_Default=\"0\"/></PARSE>"
            "<PROT Layer2=\"LLC_EBP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_EBP EBP_CheckSumPos=\"0\" "
            "EBP_AnswerENQWithNAK=\"0\" LLC_ENQTimeOut=\"3000\" LLC_ENQRetries=\"4\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        SwitchScript));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Alpha\" "
                              "GuestArrival=\"260105\" GuestDeparture=\"260110\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    const QString guest = QStringLiteral("101  ") + QStringLiteral("Alpha").leftJustified(35)
                          + QStringLiteral(" 260105 260110 0EN 0 0 ");
    bool checkedIn = false;
    for (const QString &line : output.split(u'\n'))
        checkedIn |= line.startsWith(QLatin1String("REC 61 001 ")) && line.endsWith(guest) && line.size() == 4 + 82;
    EXPECT_TRUE(checkedIn) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field :
         {"RoomNum=\"101\"", "TotalAmount=\"1250\"", "DialedDigits=\"0049301234\"", "Date=\"260104\"",
          "Time=\"235900\"", "MeterPulse=\"3\"", "PostType=\"T\"", "PostRoute=\"701\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    endLink();
}

} // namespace
