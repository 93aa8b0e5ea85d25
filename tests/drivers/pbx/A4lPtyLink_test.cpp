// The A4L driver end to end: the real link controller with the layers the
// definitions create (A4L driver, BMP framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python. A check-in
// reaches the switch as its modification record, a room move as its move
// record, and the switch's call charge comes back as a posting for the PMS
// side.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// A call charge of extension 2101: 5 January 2026 at 16:15, 125 minutes 30
// seconds, 2.00, to 0049301234.
const QString Call = QStringLiteral("J      2101          0501261615 1253000002.00   0049301234          ");

using A4lPtyLinkTest = PtyLinkTest;

TEST_F(A4lPtyLinkTest, ACheckInAndAMoveReachTheSwitchAndACallComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(QStringLiteral(
                      "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                      "<PARSE FktLogo=\"A4L\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
                      "<A4L UseUnits=\"1\" A4L_SendRoomOrGuestNumber=\"0\" A4L_VoicemailFlag=\"1\"/>"
                      "<Language Lang_Default=\"E\"/></PARSE>"
                      "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
                      "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" "
                      "BMP_UseETXforChecksum=\"Y\" BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" "
                      "BMP_ETXSelector=\"0\" BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
                      "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                      "<PMS1/></QOR5>"),
                  AcknowledgingSwitch, {QStringLiteral("Y"), Call}));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"4711\" "
                              "GuestName=\"Smith\" GuestShareflag=\"N\"/>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestdataChange xmlns=\"x-schema:GuestdataChangeSchema_O\" RoomNum=\"102\" "
                              "RoomOldNum=\"101\" GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC M   101 Smith               E0   471105          00001 1\n")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC Y   101   102\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    EXPECT_EQ(
        toPms(QStringLiteral("PostSimple")).toStdString(),
        R"(<PostSimple Date="260105" DialedDigits="0049301234" Duration="020530" PostType="C" RequestType="16" RoomNum="2101" Time="161500" TotalAmount="200"/>)");
    endLink();
}

} // namespace
