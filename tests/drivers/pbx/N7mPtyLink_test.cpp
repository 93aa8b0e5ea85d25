// The N7M driver end to end: the real link controller with the layers the
// definitions create (N7M driver, JIS framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial.
// The link opening "SO" and a message-lamp record reach the switch in the
// JIS frame with its header; the switch then bids with its enquiry,
// sends a do-not-disturb record and ends with EOT, and the record reaches
// the PMS side as a room-equipment action.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
def wait_byte(want, seconds=5):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        buf += port.read(64)
        at = buf.find(bytes([want]))
        if at >= 0:
            buf = buf[at + 1:]
            return True
    return False
print('READY', flush=True)
deadline = time.time() + 30
while time.time() < deadline:
    data = next_record()
    if data is None:
        continue
    if data.startswith(b'1!LMA'):
        time.sleep(0.5)
        buf = b''
        port.write(b'1!' + bytes([ENQ]))
        if not wait_byte(ACK):
            print('NO ACK TO ENQ', flush=True); sys.exit(2)
        port.write(frame('1!LDD0001011'))
        if not wait_byte(ACK):
            print('NO ACK TO RECORD', flush=True); sys.exit(3)
        port.write(bytes([EOT]))
        time.sleep(0.5)
        print('DONE', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using N7mPtyLinkTest = PtyLinkTest;

TEST_F(N7mPtyLinkTest, TheLinkOpensALampGoesAndTheSwitchsRecordComesBack)
{
    ASSERT_NO_FATAL_FAILURE(startLinkInSteps(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"N7M\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\"><Language Lang_Default=\"EN\"/><VIP VIP_Default=\"0\"/></PARSE>"
                       "<PROT Layer2=\"LLC_JIS\" CheckSum=\"CKS_XOR\" RecBuffTimeOut=\"2000\" ReInit_On_ExpEnq=\"N\">"
                       "<LLC_JIS JIS_ENQ_String=\"49;33;5\" JIS_Record_Header=\"49;33;76\" "
                       "JIS_IncomingRecord_RemoveHeader=\"0\" JIS_AnswerRVIWithEOT=\"N\" "
                       "JIS_CheckForTrailingENQs=\"N\" LLC_ENQTimeOut=\"3000\" LLC_ENQRetries=\"3\"/></PROT>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        SwitchScript));
    form->Send(QStringLiteral("<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_O\" RoomNum=\"101\" "
                              "MessageLightstatus=\"1\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("REC 1!LSO"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("REC 1!LMA0001011"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    EXPECT_EQ(toPms(QStringLiteral("RoomEquipment")),
              QStringLiteral("<RoomEquipment DoNotdisturb=\"1\" RoomNum=\"101\"/>"));
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
