// The GTF driver end to end: the real link controller with the layers the
// definitions create (GTF driver, BMP framing, serial transport) on the Qt
// event loop, over a pseudo-terminal pair made by socat, against a register
// scripted in Python with pyserial. The register's guest inquiry reaches
// the PMS side as PostInquiry, and the PMS's PostList comes back to the
// register as its answer record. Skipped when socat or pyserial is missing.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The register: acknowledges every framed record (STX data ETX xor) and
// prints it; it asks for the guests of room 101 every two seconds until an
// answer comes, and ends once its answer is acknowledged.
const char *const RegisterScript = R"PY(
asked = 0
deadline = time.time() + 30
while time.time() < deadline:
    if time.time() - asked > 2:
        port.write(frame('ANF200605141944250101010004000000002505015000100255037')); asked = time.time()
    data = next_record()
    if data is not None and data.startswith(b'ANT'):
        time.sleep(0.2); print('DONE', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using GtfPtyLinkTest = PtyLinkTest;

TEST_F(GtfPtyLinkTest, AnInquiryOfTheRegisterIsAnsweredFromThePmsGuestList)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Register\">"
            "<PARSE FktLogo=\"GTF\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
            "ParseCharSet=\"1252\"><GTF/></PARSE>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
            "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
            "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        RegisterScript));

    const QString inquiry = toPms(QStringLiteral("PostInquiry"));
    ASSERT_FALSE(inquiry.isEmpty());
    EXPECT_TRUE(inquiry.contains(QStringLiteral(R"(PostInformation="101")"))) << inquiry.toStdString();
    form->Send(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" "
                              "PostNum=\"ANF200605141944250101010004000000002505015000100255037\">"
                              "<PostListItem RoomNum=\"101\" GuestName=\"Smith\"/></PostList>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("DONE"));
    ASSERT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC ANT1037Smith               "))) << output.toStdString();
    endLink();
}

} // namespace
