// The ITC driver end to end: the real link controller with the layers the
// definitions create (ITC driver, BMP framing, serial transport) over a
// pseudo-terminal pair, against a room controller scripted in Python with
// pyserial. A check-in reaches the controller as its block of two keyword
// records, and the controller's do-not-disturb record comes back as a
// RoomEquipment action for the PMS side.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

using ItcPtyLinkTest = PtyLinkTest;

TEST_F(ItcPtyLinkTest, ACheckInReachesTheControllerAndItsDoNotDisturbComesBack)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Rooms\">"
            "<PARSE FktLogo=\"ITC\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<ITC ITC_SendSharerCheckin=\"Y\" ITC_ArticleSwapOption=\"0\"/><Language Lang_Default=\"ENGLISH\"/></PARSE>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
            "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
            "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        AcknowledgingSwitch, {QStringLiteral("ZONE=\"101\":BAT"), QStringLiteral("MSG=\"DND_SET\":ZONE=\"101\"")}));
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Alpha\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC BLOCK:ZONE=\"101\":PAR=\"WELCOME\":SET=\"Alpha\"")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC ZONE=\"101\":BAT=\"ENGLISH\":BAT=\"CHECKIN\":EBLOCK")))
        << output.toStdString();

    const QString dnd = toPms(QStringLiteral("RoomEquipment"));
    EXPECT_TRUE(dnd.contains(QStringLiteral("DoNotdisturb=\"1\""))) << dnd.toStdString();
    EXPECT_TRUE(dnd.contains(QStringLiteral("RoomNum=\"101\""))) << dnd.toStdString();
    endLink();
}

} // namespace
