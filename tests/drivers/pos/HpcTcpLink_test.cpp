// The Hypercom driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (the HPC driver, the framing
// LLC_HPC with its two length bytes, the TCP client transport) on the Qt
// event loop, against a terminal scripted in Python. The terminal's
// network-management message is answered through the controller's send
// road, its sale goes to the PMS side as a PostRequest, and the PMS's answer
// comes back to the terminal as its 0210.
#include "drivers/common/TcpLinkTest.h"

#include <QRegularExpression>

using namespace qor;
using namespace qortest;

namespace {

// The terminal: once told to go (a line on its input) it sends a 0800 echo
// test, then, on the 0810, a sale; it prints every reply in hexadecimal and
// ends after the 0210.
const char *const TerminalScript = R"PY(
def send_msg(data):
    conn.sendall(len(data).to_bytes(2, 'big') + data)
def next_msg():
    global buf
    if len(buf) < 2:
        return None
    n = int.from_bytes(buf[:2], 'big')
    if len(buf) < 2 + n:
        return None
    m = buf[2:2 + n]; buf = buf[2 + n:]
    return m
h = lambda digits: bytes.fromhex(digits.replace(' ', ''))
echo = h('0800 2020000000000004 920000 000007 0005') + b'HELLO'
sale = (h('0200 703C048028C00000 16 4103111111123456 000000 000000002500 000123 101500 0715 2612 0051 00')
        + h('36 4103111111123456D2612101000000000000') + b'REF1        TERM0001SHOP01         ')
sys.stdin.readline()
send_msg(echo)
deadline = time.time() + 30
while time.time() < deadline:
    receive()
    m = next_msg()
    while m is not None:
        print('REPLY ' + m.hex().upper(), flush=True)
        if m[:2] == b'\x08\x10':
            send_msg(sale)
        elif m[:2] == b'\x02\x10':
            print('DONE', flush=True); stay(3); sys.exit(0)
        m = next_msg()
sys.exit(1)
)PY";

using HpcTcpLink = TcpLinkTest;

TEST_F(HpcTcpLink, ASaleOfTheTerminalIsPostedAndAnswered)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(QStringLiteral(
                      "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"POS\">"
                      "<PARSE FktLogo=\"HPC\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
                      "<HPC HPC_Use_PathId_Translation=\"N\"/></PARSE>"
                      "<PROT Layer2=\"LLC_HPC\"/>"
                      "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>"),
                  TerminalScript));
    device.write("GO\n");
    const QString request = toPms(QStringLiteral("PostRequest"), DeviceWaitMs);
    ASSERT_FALSE(request.isEmpty()) << output.toStdString() << host.toPms.join(u'\n').toStdString();
    for (const char *part : {R"(TotalAmount="2500")", R"(Track2="4103111111123456")", R"(WSNum="TERM0001")",
                             R"(PostNum="000000|000123|101500|0715|REF1|123456")"})
        EXPECT_TRUE(request.contains(QLatin1String(part))) << part << " in " << request.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" AnswerStat=\"OK\" "
                              "PostNum=\"000000|000123|101500|0715|REF1|123456\" WSNum=\"TERM0001\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("DONE"))) << output.toStdString();
    // The 0810 of the echo test: 3, 11, 12, 13, 39 "00" and 62 echoed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("REPLY 08102038000002000004920000000007[0-9]{10}30300005")
                                   + QStringLiteral("48454C4C4F"))
                    .match(output)
                    .hasMatch())
        << output.toStdString();
    // The 0210: element 38 the account's last digits, 39 "00".
    const QString reply = QStringLiteral("REPLY 0210203800000E800000000000000123101500071552454631")
                          + QStringLiteral("2020202020202020") + QStringLiteral("313233343536") + QStringLiteral("3030")
                          + QStringLiteral("5445524D30303031");
    EXPECT_TRUE(output.contains(reply)) << output.toStdString();
}

} // namespace
