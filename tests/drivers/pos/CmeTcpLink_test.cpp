// The CME driver end to end over loopback TCP: the real link controller with
// the layers the definitions create (the CME driver, the LLC_CME framing
// with its "<length>" headers and "<ACK>" answers, the TCP client
// transport) on the Qt event loop, against a message engine scripted in
// Python. The engine's room inquiry goes to the PMS side and the PMS's guest
// list comes back as the room response; a card authorisation of the PMS
// goes to the engine, whose approval comes back to the PMS side as the
// reply.
#include "drivers/common/TcpLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The engine: once told to go it sends a room inquiry; it answers every
// record and poll with "<ACK>", prints every record it gets, answers the
// card authorisation request with an approval of the request's sequence
// number, and ends once that approval is acknowledged.
const char *const EngineScript = R"PY(
import re
def send_msg(text):
    conn.sendall(('<%d>' % len(text) + text).encode('latin-1'))
def next_msg():
    global buf
    while buf:
        if not buf.startswith(b'<'):
            buf = buf[1:]; continue
        end = buf.find(b'>')
        if end < 0:
            return None
        head = buf[1:end].decode('latin-1')
        if head in ('ACK', 'NAK', 'ENQ'):
            buf = buf[end + 1:]
            return head
        n = int(head)
        if len(buf) < end + 1 + n:
            return None
        m = buf[end + 1:end + 1 + n].decode('latin-1'); buf = buf[end + 1 + n:]
        return m
    return None
sys.stdin.readline()
send_msg('<RoomInquiry><FromNode>POS01</FromNode><MsgSeqNum>77</MsgSeqNum><LoopID>1</LoopID>'
         '<Terminal>T1</Terminal><GuestProperty>HOTEL</GuestProperty><GuestRoomNum>101</GuestRoomNum></RoomInquiry>')
approved = False
deadline = time.time() + 30
while time.time() < deadline:
    receive()
    m = next_msg()
    while m is not None:
        if m == 'ENQ':
            conn.sendall(b'<ACK>')
        elif m == 'ACK':
            print('ACK', flush=True)
            if approved:
                print('DONE', flush=True); stay(3); sys.exit(0)
        elif m != 'NAK':
            conn.sendall(b'<ACK>')
            print('REPLY ' + m, flush=True)
            if m.startswith('<CCAuthRequest>'):
                seq = re.search('<MsgSeqNum>([^<]*)</MsgSeqNum>', m).group(1)
                time.sleep(0.2)
                send_msg('<CCAUTHRESPONSE><MSGSEQNUM>%s</MSGSEQNUM><AUTHCODE>654321</AUTHCODE>'
                         '<RESPONSECODE>0</RESPONSECODE><RESPONSEMSG>Approved</RESPONSEMSG></CCAUTHRESPONSE>' % seq)
                approved = True
        m = next_msg()
sys.exit(1)
)PY";

using CmeTcpLink = TcpLinkTest;

TEST_F(CmeTcpLink, ARoomInquiryIsAnsweredAndACardAuthorisationApproved)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"POS\">"
                       "<PARSE FktLogo=\"CME\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\" ParseCharSet=\"1252\"><CME>"
                       "<POS_Splitting CME_BinNumber_Default=\"Subtotal1\"/>"
                       "<EFT_Card_Types CME_Card_Type_Default=\"VISA\" CME_Card_Type_AX=\"AMEX\"/></CME></PARSE>"
                       "<PROT Layer2=\"LLC_CME\"/>"
                       "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>"),
        EngineScript));
    device.write("GO\n");
    const QString inquiry = toPms(QStringLiteral("PostInquiry"), DeviceWaitMs);
    ASSERT_FALSE(inquiry.isEmpty()) << output.toStdString() << host.toPms.join(u'\n').toStdString();
    for (const char *part : {R"(PostInformation="101")", R"(WSNum="POS01")"})
        EXPECT_TRUE(inquiry.contains(QLatin1String(part))) << part << " in " << inquiry.toStdString();
    form->Send(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" WSNum=\"POS01\" PathId=\"1\">"
                              "<PostListItem RoomNum=\"101\" GuestNum=\"R55\" GuestName=\"Smith\" "
                              "GuestFirstname=\"John\"/></PostList>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("REPLY <RoomResponse>"))) << output.toStdString();

    form->Send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" CreditcardNum=\"4111111111111111\" "
                              "ExpyDate=\"2612\" TotalAmount=\"2000\" WSNum=\"W1\" PathId=\"1\" GuestNum=\"G9\" "
                              "MerchantId=\"M1\" CardType=\"AX\" AuthNum=\"AUTH1\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("DONE"))) << output.toStdString();
    const QString reply = toPms(QStringLiteral("CcAuthor"), DeviceWaitMs);
    for (const char *part : {R"(AnswerStat="OK")", R"(AuthNum="654321")", R"(GuestNum="G9")", R"(WSNum="W1")"})
        EXPECT_TRUE(reply.contains(QLatin1String(part))) << part << " in " << reply.toStdString();
    // The room response answers the inquiry by its sequence number with the
    // PMS's guest; the engine got the card number whole.
    for (const char *part : {"REPLY <RoomResponse>", "<ToNode>POS01</ToNode><MsgSeqNum>77</MsgSeqNum>",
                             "<GuestRoomNum>101</GuestRoomNum>", "<NumGuests>1</NumGuests>",
                             "<GuestName>Smith, John</GuestName><Reservation>R55</Reservation>",
                             "REPLY <CCAuthRequest>", "<AccountNum>4111111111111111</AccountNum>",
                             "<TranAmount>20.00</TranAmount>", "<CardType>AMEX</CardType>"})
        EXPECT_TRUE(output.contains(QLatin1String(part))) << part << " in " << output.toStdString();
}

} // namespace
