// The HXQ driver end to end over loopback TCP: the real link controller with
// the layers the definitions create (HXQ driver, BMP framing, TCP client
// transport on Qt sockets) on the Qt event loop, against a minibar system
// scripted in Python. A check-in reaches the minibar as its record and the
// minibar's consumption comes back as a posting for the PMS side.
#include "drivers/common/TcpLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The minibar system: acknowledges every framed record (STX data ETX xor);
// after the check-in of room 101 it sends one consumption record and ends
// once that is acknowledged.
const char *const MinibarScript = R"PY(
def answer(record):
    print('REC ' + record.decode('latin-1'), flush=True)
    if record == b'320101':
        return '  00 0101 310105 1520  17  2 ProductName     13050  2255      '
    return None
serve(answer)
)PY";

using HxqTcpLink = TcpLinkTest;

TEST_F(HxqTcpLink, ACheckInReachesTheMinibarAndAConsumptionComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Minibar\">"
            "<PARSE FktLogo=\"HXQ\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\"><HXQ/></PARSE>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
            "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>"),
        MinibarScript));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 320101"))) << output.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    ASSERT_FALSE(posting.isEmpty());
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="13050")", R"(CheckNum="2255")",
                             R"(ClearText="ProductName")", R"(PostType="C")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
}

} // namespace
