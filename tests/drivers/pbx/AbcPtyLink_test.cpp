// The ABC driver end to end: the real link controller with the layers the
// definitions create (ABC driver, BLK framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial
// that plays the login dialogue: a check-out goes as two sessions (CR
// accepted with CR, the record answered with CR, the logout "h0" confirmed
// with "*"), and the switch's call charge comes back as a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
CR, LF = b'\r', b'\n'
charge = '\t00101    251231 23:59 01H02M03 TRK1  00005 0049301234'
mode, rec, logout, sessions = 'idle', b'', b'', 0
deadline = time.time() + 30
while time.time() < deadline:
    b = port.read(1)
    if not b:
        continue
    if mode == 'idle':
        if b == CR:
            port.write(CR); mode, rec = 'record', b''
    elif mode == 'record':
        if b == CR:
            print('REC ' + rec.decode('latin-1').replace('\t', '|'), flush=True)
            port.write(CR); mode, logout = 'logout', b''
        else:
            rec += b
    elif mode == 'logout':
        logout += b
        if logout.endswith(CR):
            if logout != b'h0\r': sys.exit(2)
            port.write(b'*'); mode = 'idle'; sessions += 1
            print('SESSION', sessions, flush=True)
            if sessions == 2:
                time.sleep(0.5)
                port.write(charge.encode('latin-1') + LF)
                time.sleep(1)
                print('DONE', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using AbcPtyLinkTest = PtyLinkTest;

TEST_F(AbcPtyLinkTest, ACheckOutGoesInTwoLoginSessionsAndACallComesBack)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"ABC\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\" ReInit_On_LnkErr=\"Y\"><ABC ABC_CommandTimeout=\"2000\"/></PARSE>"
                       "<PROT Layer2=\"LLC_BLK\" CheckSum=\"N\" RecBuffTimeOut=\"200\" ReInit_On_ExpEnq=\"N\">"
                       "<LLC_BLK BLK_SendStartCharacter=\"0\" BLK_SendStopCharacter=\"2\" "
                       "BLK_ReceiveStartCharacter=\"0\" BLK_ReceiveStopCharacter=\"1\" BLK_ReceiveOnTimeout=\"Y\" "
                       "BLK_InitialDelay=\"0\" BLK_InterbyteDelay=\"0\"/></PROT>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        SwitchScript));

    form->Send(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC h5|101|0"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC h4|101|0"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("SESSION 2"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field : {"RoomNum=\"101\"", "MeterPulse=\"5\"", "DialedDigits=\"0049301234\"", "Date=\"251231\"",
                              "Duration=\"010203\"", "PostType=\"T\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
