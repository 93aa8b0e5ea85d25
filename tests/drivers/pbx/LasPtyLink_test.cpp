// The LAS driver end to end: the real link controller with the layers the
// definitions create (LAS driver, FDX framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial.
// The switch answers the link test, so the link comes alive; a check-in
// reaches it as its check-in record, and its room-status record comes back
// as room equipment and is acknowledged through the send queue.
#include "drivers/common/PtyLinkTest.h"

#include <QRegularExpression>

using namespace qor;
using namespace qortest;

namespace {

const char *const LasSwitch = R"PY(
print('READY', flush=True)
sent = False
deadline = time.time() + 30
while time.time() < deadline:
    data = next_record()
    if data is None:
        continue
    if data[:1] == b'q' and data[2:6] == b'STSF':
        port.write(frame('q/STS0'))
    elif data[:1] == b'&' and not sent:
        time.sleep(0.2)
        port.write(frame('!/ABC1001011FFFFF  ')); sent = True
    elif data[:1] == b'!' and data[5:6] == b'9':
        print('ACKED', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using LasPtyLinkTest = PtyLinkTest;

TEST_F(LasPtyLinkTest, TheLinkTestBringsTheLinkUpAndRoomStatusIsAcknowledged)
{
    ASSERT_NO_FATAL_FAILURE(
        startLinkInSteps(QStringLiteral(
                      "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                      "<PARSE FktLogo=\"LAS\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
                      "<LAS LAS_RecordFormat=\"0\" LAS_CoveragePath=\"0000\" LAS_IgnoreSwapRequest=\"0\" "
                      "LAS_PortSelection=\"0\"/><Language Lang_Default=\"EN\"/></PARSE>"
                      "<PROT Layer2=\"LLC_FDX\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_FDX/></PROT>"
                      "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                      "<PMS1/></QOR5>"),
                  LasSwitch));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QRegularExpression(QStringLiteral("REC &.CKI1001010000Smith {14}ENn {3}\n"))))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_EQ(toPms(QStringLiteral("RoomEquipment")),
              QStringLiteral("<RoomEquipment RoomNum=\"101\" RoomStatus=\"1\" UserID=\"1\"/>"));
    endLink();
}

} // namespace
