// The TEB driver end to end: the real link controller with the layers the
// definitions create (TEB driver, BMP framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial.
// A check-out reaches the switch as its bar record, and the switch's call
// record comes back as a posting for the PMS side.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

using TebPtyLinkTest = PtyLinkTest;

TEST_F(TebPtyLinkTest, ACheckOutBarsTheTelephoneAndACallComesBack)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"TEB\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\"/>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
            "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
            "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        AcknowledgingSwitch, {QStringLiteral("030101"), QStringLiteral("00101 01234567895543 001200125908351")}));
    form->Send(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC 030101"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field : {"RoomNum=\"101\"", "DialedDigits=\"01234567895543\"", "MeterPulse=\"12\"",
                              "Duration=\"001259\"", "Time=\"083500\"", "CrossReference1=\"1\"", "PostType=\"T\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
