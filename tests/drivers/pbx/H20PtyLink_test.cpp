// The H20 driver end to end: the real link controller with the layers the
// definitions create (H20 driver, BMP framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python. The start
// record goes at link start, a check-in reaches the switch as its record,
// and the switch's room status comes back as room equipment, answered
// through the send queue.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

using H20PtyLinkTest = PtyLinkTest;

TEST_F(H20PtyLinkTest, ACheckInReachesTheSwitchAndItsRoomStatusIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(QStringLiteral(
                      "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                      "<PARSE FktLogo=\"H20\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
                      "<H20 H20_AllowDbSwap=\"Y\" H20_SendNameChange=\"N\"/><Language Lang_Default=\"EN\"/>"
                      "<VIP VIP_Default=\"0\"/></PARSE>"
                      "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
                      "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" "
                      "BMP_UseETXforChecksum=\"Y\" BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" "
                      "BMP_ETXSelector=\"0\" BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
                      "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                      "<PMS1/></QOR5>"),
                  AcknowledgingSwitch, {QStringLiteral("101"), QStringLiteral("125101 123456")}));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Abc\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC 210\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 101101 Abc,             EN   \n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_EQ(toPms(QStringLiteral("RoomEquipment")),
              QStringLiteral("<RoomEquipment RoomNum=\"101\" RoomStatus=\"5\" UserID=\"123456\"/>"));
    endLink();
}

} // namespace
