// The MIA driver end to end over loopback TCP: the real link controller with
// the layers the definitions create (MIA driver, BMP framing, TCP client
// transport on Qt sockets) on the Qt event loop, against a key encoder
// scripted in Python. A key request reaches the encoder as its DIC record
// and the encoder's reply comes back as the KeyAnswer for the PMS side.
#include "drivers/common/TcpLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The encoder: acknowledges every framed record (STX data ETX xor); a DIC
// record of 197 characters for encoder 07 is answered with "PI 070" (card
// made), and the script ends once that is acknowledged.
const char *const EncoderScript = R"PY(
def answer(data):
    record = data.decode('latin-1')
    print('REC %d %s' % (len(record), record[:6]), flush=True)
    if record.startswith('DIC073') and len(record) == 197:
        return 'PI 070'
    return None
serve(answer)
)PY";

using MiaTcpLink = TcpLinkTest;

TEST_F(MiaTcpLink, AKeyRequestReachesTheEncoderAndItsReplyComesBackAsTheKeyAnswer)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Key encoders\">"
            "<PARSE FktLogo=\"MIA\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
            "Simulation=\"N\"><MIA/></PARSE>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
            "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
            "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>"),
        EncoderScript));

    form->Send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"12\" KeyCoder=\"7\" "
                              "KeyType=\"D\" KeyCount=\"1\" WSNum=\"4\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 197 DIC073"))) << output.toStdString();
    const QString keyAnswer = toPms(QStringLiteral("KeyAnswer"));
    ASSERT_FALSE(keyAnswer.isEmpty());
    for (const char *part : {R"(AnswerStat="OK")", R"(RoomNum="12")", R"(KeyCoder="7")", R"(WSNum="4")"})
        EXPECT_TRUE(keyAnswer.contains(QLatin1String(part))) << part << " in " << keyAnswer.toStdString();
}

} // namespace
