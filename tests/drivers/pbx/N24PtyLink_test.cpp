// The N24 driver end to end: the real link controller with the layers the
// definitions create (N24 driver, JIS framing, serial transport) over a
// pseudo-terminal pair, against an NEC switch scripted in Python with
// pyserial that bids with "1!" ENQ, frames its records with the "1!L"
// header and the XOR check and closes with EOT. A check-in reaches the
// switch as its long record, and a room status entered at a telephone comes
// back as RoomEquipment and is answered through the send queue.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
BID = b'1!' + bytes([ENQ])
HEADER = b'1!L'
def check(body):
    c = 0
    for b in body:
        c ^= b
    return bytes([c])
def wait_for(text, seconds=10):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        at = buf.find(text)
        if at >= 0:
            buf = buf[at + len(text):]
            return True
        buf += port.read(64)
    return False
def read_record(seconds=10):
    global buf
    if not wait_for(BID, seconds): return None
    port.write(bytes([ACK]))
    end = time.time() + seconds
    while time.time() < end:
        s = buf.find(bytes([STX])); e = buf.find(bytes([ETX]), s + 1)
        if s >= 0 and e >= 0 and len(buf) > e + 1:
            body = buf[s + 1:e + 1]; got = buf[e + 1:e + 2]; buf = buf[e + 2:]
            if check(body) != got or not body.startswith(HEADER):
                port.write(bytes([NAK])); print('BADFRAME', flush=True); return None
            port.write(bytes([ACK]))
            if not wait_for(bytes([EOT]), seconds): return None
            data = body[len(HEADER):-1].decode('latin-1')
            print('REC ' + data, flush=True)
            return data
        buf += port.read(64)
    return None
def send_record(text):
    port.write(BID)
    if not wait_for(bytes([ACK])): sys.exit(5)
    body = HEADER + text.encode('latin-1') + bytes([ETX])
    port.write(bytes([STX]) + body + check(body))
    if not wait_for(bytes([ACK])): sys.exit(6)
    port.write(bytes([EOT]))
print('READY', flush=True)
rec = read_record()
if rec is None or not rec.startswith('56461'): sys.exit(2)
time.sleep(0.2)
send_record('51171101   5     xyyyyyyyyyy')
rec = read_record()
if rec is None: sys.exit(3)
print('DONE', flush=True)
time.sleep(1)
)PY";

using N24PtyLinkTest = PtyLinkTest;

TEST_F(N24PtyLinkTest, ACheckInGoesOutAndAnEnteredRoomStatusIsPostedAndAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"N24\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<N24 N24_Model=\"2\" N24_GroupFieldJustification=\"R\" N24_MinibarAccessCode=\"3123\" "
            "N24_MinibarDataLength=\"3\" N24_Charge_Multiplier=\"1\" N24_AliveRecordTimeout=\"0\"/>"
            "<Language Lang_Default=\"1\"/><VIP VIP_Default=\"0\"/></PARSE>"
            "<PROT Layer2=\"LLC_JIS\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_JIS "
            "JIS_ENQ_String=\"49;33;5\" JIS_Record_Header=\"49;33;76\" JIS_AnswerRVIWithEOT=\"Y\" "
            "JIS_CheckForTrailingENQs=\"Y\" JIS_IncomingRecord_RemoveHeader=\"0\" LLC_ENQTimeOut=\"3000\" "
            "LLC_ENQRetries=\"3\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        SwitchScript));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"GUEST\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("DONE"));
    const QString checkIn = QStringLiteral("56461101   000001101") + QStringLiteral("01")
                            + QStringLiteral("GUEST").leftJustified(16) + QString(8, u' ');
    EXPECT_TRUE(output.contains(QStringLiteral("REC ") + checkIn + u'\n')) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 51209101   xyyyyy000\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();

    const QString status = toPms(QStringLiteral("RoomEquipment"));
    for (const char *field : {"RoomNum=\"101\"", "RoomStatus=\"1\"", "UserID=\"5\""})
        EXPECT_TRUE(status.contains(QLatin1String(field))) << field << " in " << status.toStdString();
    endLink();
}

} // namespace
