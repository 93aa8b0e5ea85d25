// The printer-port driver end to end: the real link controller with the
// layers the definitions create (PRN driver, PRN framing, serial transport)
// over a pseudo-terminal pair, against a switch that prints its call
// records, scripted in Python with pyserial. A line of noise before the sync
// text is thrown away, the three printed lines of a call become one
// PostSimple towards the PMS, and the framing's DC1 poll reaches the switch.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const PrinterScript = R"PY(
DC1 = 0x11
time.sleep(0.3)
port.write(b'--- noise ---\r\n')
port.write(b'Charge 0042 4711\r\n')
port.write(b'260301 0930 15\r\n')
port.write(b' 0125  3  12,50\r\n')
port.flush()
print('PRINTED', flush=True)
end = time.time() + 10
while time.time() < end:
    got = port.read(1)
    if got and got[0] == DC1:
        print('POLLED', flush=True)
        sys.exit(0)
sys.exit(1)
)PY";

using PrnPtyLinkTest = PtyLinkTest;

TEST_F(PrnPtyLinkTest, APrintedCallBecomesAPostingAndThePollReachesTheSwitch)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Printer\">"
            "<PARSE FktLogo=\"PRN_TST\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<PRN_TST><Posting PRN_TST_Extention_Line=\"1\" PRN_TST_Extention_Pos=\"8\" "
            "PRN_TST_Extention_Length=\"4\" PRN_TST_Call_Line=\"1\" PRN_TST_Call_Pos=\"13\" "
            "PRN_TST_Call_Length=\"10\" PRN_TST_Charge_Line=\"5\" PRN_TST_Charge_Pos=\"10\" "
            "PRN_TST_Charge_Length=\"6\" PRN_TST_Charge_Multiplier=\"100\"/></PRN_TST>"
            "<Language Lang_Default=\"EN\"/></PARSE>"
            "<PROT Layer2=\"LLC_PRN\" ReInit_On_ExpEnq=\"N\" RecBuffTimeOut=\"2000\">"
            "<LLC_PRN PRN_LineCount=\"3\" PRN_LineEndCharacter=\"10\" PRN_Sync_Sequence=\"Charge\" "
            "PRN_EnablePolling=\"Y\" PRN_PollingTimeout=\"1000\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        PrinterScript));

    const QString output = deviceOutput(QStringLiteral("POLLED"));
    EXPECT_TRUE(output.contains(QStringLiteral("PRINTED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("POLLED"))) << output.toStdString();
    // Printed with CR LF and ended by LF, each printed line is followed by
    // an empty one in the record: the third printed line is record line 5.
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field : {R"(RoomNum="42")", R"(DialedDigits="4711")", R"(TotalAmount="1250")", R"(PostType="C")"})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
