// The WSW pay-TV driver end to end over a pseudo-terminal pair: the real
// link controller with the layers the definitions create (WSW driver, WSW
// framing, serial transport) against a pay-TV system scripted with
// pyserial. The system answers the first poll, which brings the supervised
// link up, posts a charge that reaches the PMS side and is answered as
// taken, and gets the TV rights of a check-in.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const PayTvSystem = R"PY(
CR = 13
def wsw(text):
    body = text.encode('latin-1') + bytes([ETX])
    check = 0
    for b in body:
        check ^= b
    return bytes([STX]) + body + bytes([check, CR])
wbuf = b''
def wsw_record(prefix, seconds=15):
    # Reads records STX text ETX check CR; polls are answered on the way.
    global wbuf
    end = time.time() + seconds
    while time.time() < end:
        wbuf += port.read(256)
        while True:
            start = wbuf.find(bytes([STX]))
            if start < 0:
                wbuf = b''
                break
            stop = wbuf.find(bytes([ETX]), start)
            if stop < 0 or len(wbuf) < stop + 3:
                wbuf = wbuf[start:]
                break
            text = wbuf[start + 1:stop].decode('latin-1')
            wbuf = wbuf[stop + 3:]
            print('REC ' + text, flush=True)
            if text.startswith(prefix):
                return text
            if text == '99':
                port.write(wsw('02'))
    print('MISSING ' + prefix, flush=True)
    sys.exit(1)
print('READY', flush=True)
wsw_record('99')
port.write(wsw('02'))
time.sleep(0.3)
port.write(wsw('0120000029169001013310194233000010294005000010190000000010294000011010294002626'))
answer = wsw_record('52')
print('ANSWER ' + answer, flush=True)
wsw_record('51')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using WswPtyLink = PtyLinkTest;

TEST_F(WswPtyLink, TheFirstAnswerBringsTheLinkUpAPostingIsTakenAndRightsAreSent)
{
    ASSERT_NO_FATAL_FAILURE(startLinkInSteps(
        SerialDeviceConfig(QStringLiteral("WSW"), QStringLiteral("<WSW WSW_Charge=\"925\"/>"),
                           QStringLiteral("<PROT Layer2=\"LLC_WSW\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"/>")),
        PayTvSystem));
    ASSERT_TRUE(deviceOutput(QStringLiteral("ANSWER")).contains(QStringLiteral("ANSWER 5200000291691")))
        << output.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(CheckNum="29169")", R"(TotalAmount="925")", R"(Date="940201")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("REC 51001011111111111"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
