// The HC3 driver end to end: the real link controller with the layers the
// definitions create (HC3 driver, HSK framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial
// that polls with ESC and handshakes every character. A check-in reaches
// the switch character by character, and the switch's call record comes
// back as a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The switch: polls with ESC while idle; a character other than the ESC
// answer starts the program's record, whose characters it echoes until CR,
// answered with ACK. Once the check-in of room 101 is in, it announces its
// call record with SYN, sends it one character at a time as each is echoed,
// ends it with CR and stops once the program answered ACK.
const char *const SwitchScript = R"PY(
ESC, SYN, CR, DC1 = 27, 22, 13, 17
def read_byte(seconds):
    end = time.time() + seconds
    while time.time() < end:
        got = port.read(1)
        if got:
            return got[0]
    return None
charge = '0101      0891234MMMMMMMMMMM14053000012'
deadline = time.time() + 30
while time.time() < deadline:
    port.write(bytes([ESC]))
    c = read_byte(0.2)
    if c is None or c == ESC:
        time.sleep(0.05)
        continue
    record = bytes([c]); port.write(bytes([c]))
    while True:
        c = read_byte(2)
        if c is None: sys.exit(2)
        if c == CR:
            port.write(bytes([ACK])); break
        record += bytes([c]); port.write(bytes([c]))
    print('REC ' + record.decode('latin-1'), flush=True)
    if record.startswith(b'B0101'):
        time.sleep(0.2)
        port.reset_input_buffer()
        port.write(bytes([SYN]))
        if read_byte(2) != DC1: sys.exit(3)
        for ch in charge.encode('latin-1'):
            port.write(bytes([ch]))
            if read_byte(2) != ch: sys.exit(4)
        port.write(bytes([CR]))
        if read_byte(2) != ACK: sys.exit(5)
        print('ACKED', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using Hc3PtyLinkTest = PtyLinkTest;

TEST_F(Hc3PtyLinkTest, ACheckInIsHandshakedAndACallComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                                 "<PARSE FktLogo=\"HC3\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                                 "Simulation=\"N\"><HC3 HC3_MinibarMode=\"0\" HC3_SendSwapCO=\"N\"/></PARSE>"
                                 "<PROT Layer2=\"LLC_HSK\" CheckSum=\"CKS_NONE\" RecBuffTimeOut=\"500\" "
                                 "RecMaxLength=\"64000\" MaxStackCount=\"32\" ReInit_On_ExpEnq=\"N\">"
                                 "<LLC_HSK LLC_SendRetries=\"20\"/></PROT>"
                                 "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                                 "<PMS1/></QOR5>"),
                  SwitchScript));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Alpha\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC B0101") + QStringLiteral("Alpha").leftJustified(31) + u'1'))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field :
         {"RoomNum=\"101\"", "DialedDigits=\"0891234\"", "MeterPulse=\"12\"", "Time=\"140530\"", "PostType=\"T\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    endLink();
}

} // namespace
