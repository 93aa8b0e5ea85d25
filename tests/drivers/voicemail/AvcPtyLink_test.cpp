// The AVC driver end to end: the real link controller with the layers the
// definitions create (AVC driver, FDX framing, serial transport) over a
// pseudo-terminal pair, against a voicemail system scripted in Python with
// pyserial. A check-in reaches the system as its room record, and the
// system's message-waiting report comes back as room equipment.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The voicemail system: acknowledges and prints every framed record; once
// the room record of the check-in has come it sends a message-waiting
// report for the room and ends once that is acknowledged, printing ACKED.
const char *const VoicemailScript = R"PY(
print('READY', flush=True)
sent = False
def on_control(byte):
    if byte == ACK and sent:
        print('ACKED', flush=True); sys.exit(0)
deadline = time.time() + 30
while time.time() < deadline:
    data = next_record(on_control)
    if data is not None and data.startswith(b'2101') and not sent:
        time.sleep(0.2)
        port.write(frame('40001010100')); sent = True
sys.exit(1)
)PY";

using AvcPtyLinkTest = PtyLinkTest;

TEST_F(AvcPtyLinkTest, ACheckInReachesTheSystemAndItsReportComesBackAsRoomEquipment)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(QStringLiteral(
                      "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Voicemail\">"
                      "<PARSE FktLogo=\"CTG\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
                      "<CTG CTG_EncoreMode=\"Y\" CTG_SendLanguageRecord=\"Y\"/><Language Lang_Default=\"01\"/></PARSE>"
                      "<PROT Layer2=\"LLC_FDX\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_FDX/></PROT>"
                      "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                      "<PMS1/></QOR5>"),
                  VoicemailScript));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" ClassofService=\"2\" "
                              "GuestLanguage=\"EN\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC 2101         \n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 8101   01    \n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    const QString report = toPms(QStringLiteral("RoomEquipment"));
    EXPECT_EQ(report, QStringLiteral("<RoomEquipment RoomNum=\"101\" VoiceMail=\"Y\"/>"));
    endLink();
}

} // namespace
