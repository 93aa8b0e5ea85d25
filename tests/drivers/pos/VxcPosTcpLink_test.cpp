// The VXC POS driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (the driver, the VXCTCP framing,
// the TCP client transport) on the Qt event loop, against a workstation
// scripted in Python. The version request is answered by the driver through
// the controller's send road; the guest inquiry goes to the PMS side and the
// guest list comes back as the inquiry's reply; the charge that the PMS
// refuses comes back to the workstation as a refusal with the PMS's text.
#include "drivers/common/TcpLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The workstation: once told to go it asks for the version, then for the
// guests of room 101; on the guest list it posts a charge; it prints every
// record it gets (FS as "~", STX as "^") and ends after the charge's reply.
const char *const WorkstationScript = R"PY(
SOH = 1
HEADER = '000000007BAR TERMINAL    '
def send_msg(data):
    conn.sendall(bytes([SOH]) + (HEADER + '\x02\x1c' + data.replace('~', '\x1c')).encode('latin-1') + bytes([ETX]))
def next_msg():
    global buf
    start = buf.find(bytes([SOH]))
    end = buf.find(bytes([ETX]), start + 1)
    if start < 0 or end < 0:
        return None
    m = buf[start + 1:end]; buf = buf[end + 1:]
    return m.decode('latin-1').replace('\x1c', '~').replace('\x02', '^')
sys.stdin.readline()
send_msg('01 FO_MV_VERSION')
deadline = time.time() + 30
while time.time() < deadline:
    receive()
    m = next_msg()
    while m is not None:
        print('REPLY ' + m, flush=True)
        if 'FO_AG_VERSION' in m:
            send_msg('05 QOR_GST_INQ~101')
        elif 'QOR_GST_INQ~' in m:
            send_msg('23 QOR_CHG_PST~101~101/MILLER~S1~9~23.40~1~23.40~0~0~0~4711~12~~10~2~20260105~11:30:15')
        elif 'QOR_CHG_PST~' in m:
            print('DONE', flush=True); stay(3); sys.exit(0)
        m = next_msg()
sys.exit(1)
)PY";

using VxcPosTcpLink = TcpLinkTest;

TEST_F(VxcPosTcpLink, TheWorkstationIsAnsweredAndARefusedChargeIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"POS\">"
                                 "<PARSE FktLogo=\"VXCPOS\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                                 "Simulation=\"N\" ParseCharSet=\"1252\"><VXCPOS/></PARSE>"
                                 "<PROT Layer2=\"VXCTCP\" CheckSum=\"N\" RecBuffTimeOut=\"0\" RecMaxLength=\"4000\"/>"
                                 "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>"),
                  WorkstationScript));
    device.write("GO\n");
    const QString inquiry = toPms(QStringLiteral("PostInquiry"), DeviceWaitMs);
    ASSERT_FALSE(inquiry.isEmpty()) << output.toStdString() << host.toPms.join(u'\n').toStdString();
    for (const char *part : {R"(PostInformation="101")", R"(PostNum="05 ")", R"(WSNum="000000007")"})
        EXPECT_TRUE(inquiry.contains(QLatin1String(part))) << part << " in " << inquiry.toStdString();
    form->Send(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" WSNum=\"000000007\" PostNum=\"05 \">"
                              "<PostListItem RoomNum=\"101\" GuestNum=\"G1\" GuestName=\"Miller\"/></PostList>"),
               QOR5Form::PrioLink);
    const QString charge = toPms(QStringLiteral("PostRequest"), DeviceWaitMs);
    ASSERT_FALSE(charge.isEmpty()) << output.toStdString() << host.toPms.join(u'\n').toStdString();
    for (const char *part :
         {R"(TotalAmount="2340")", R"(RoomNum="101")", R"(PostListItemNum="1")", R"(CheckNum="104711")"})
        EXPECT_TRUE(charge.contains(QLatin1String(part))) << part << " in " << charge.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" AnswerStat=\"NG\" "
                              "ClearText=\"Room closed\" PostNum=\"23 \" WSNum=\"000000007\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("DONE"))) << output.toStdString();
    const QString head = QStringLiteral("REPLY 000000007BAR TERMINAL    ^~");
    EXPECT_TRUE(output.contains(head + QStringLiteral("01 FO_AG_VERSION~FOUX2.0a~"))) << output.toStdString();
    EXPECT_TRUE(output.contains(head + QStringLiteral("05 QOR_GST_INQ~N~1~101/Miller") + QString(30, u' ')))
        << output.toStdString();
    EXPECT_TRUE(output.contains(head + QStringLiteral("23 QOR_CHG_PST~N~D~Room closed") + QString(19, u' ')))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("QOR_CHG_PST~N~P~"))) << output.toStdString();
}

} // namespace
