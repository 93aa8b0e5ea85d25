// The CSB driver end to end: the real link controller with the layers the
// definitions create (CSB driver, BMP framing, serial transport) over a
// pseudo-terminal pair, against a device scripted in Python with pyserial.
// A check-in reaches the device as its part record, and the device's call
// record comes back as a posting for the PMS side.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

using CsbPtyLinkTest = PtyLinkTest;

TEST_F(CsbPtyLinkTest, ACheckInReachesTheSwitchAndACallComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"CSB\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<CSB CSB_SwapMode=\"0\"/><Language Lang_Default=\"EN\"/></PARSE>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
            "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
            "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        AcknowledgingSwitch, {QStringLiteral("R101\\I\\"), QStringLiteral("R101\\G0012_1615_10_123_3\\")}));
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"123\" "
                              "GuestName=\"Alpha\" GuestTitle=\"Dr.\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC R101\\I\\NAlpha_Dr._EN_0__00123\\"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    EXPECT_TRUE(posting.contains(QStringLiteral("TotalAmount=\"12\""))) << posting.toStdString();
    EXPECT_TRUE(posting.contains(QStringLiteral("DialedDigits=\"123\""))) << posting.toStdString();
    EXPECT_TRUE(posting.contains(QStringLiteral("RoomNum=\"101\""))) << posting.toStdString();
    endLink();
}

} // namespace
