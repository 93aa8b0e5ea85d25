// The INF driver end to end: the real link controller with the layers the
// definitions create (INF driver, FDX framing, serial transport) over a
// pseudo-terminal pair, against a hotel telephone system scripted in Python.
// A check-in reaches the system as its 220-character record, and the
// system's call record comes back as a posting for the PMS side.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

QString CallRecord()
{
    QString record(220, u' ');
    const auto put = [&record](int at, const QString &text) { record.replace(at - 1, text.size(), text); };
    put(1, QStringLiteral("TIC0101"));
    put(139, QStringLiteral("2601051615"));
    put(149, QStringLiteral("0049301234"));
    put(165, QStringLiteral("0001200120"));
    return record;
}

using InfPtyLinkTest = PtyLinkTest;

TEST_F(InfPtyLinkTest, ACheckInReachesTheSystemAndACallComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(QStringLiteral(
                      "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                      "<PARSE FktLogo=\"INF\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
                      "ParseCharSet=\"1252\" CharPlaceHolder_Def=\"|GE_UML|46|46\">"
                      "<INF/><Language Lang_Default=\"E\"/><VIP VIP_Default=\"0\"/></PARSE>"
                      "<PROT Layer2=\"LLC_FDX\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_FDX/></PROT>"
                      "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                      "<PMS1/></QOR5>"),
                  AcknowledgingSwitch, {QStringLiteral("INP"), CallRecord()}));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC INP101       ") + QString(9, u' ') + QStringLiteral("Smith")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_EQ(
        toPms(QStringLiteral("PostSimple")).toStdString(),
        R"(<PostSimple Date="260105" DialedDigits="0049301234" Duration="000200" MeterPulse="12" PostType="T" RoomNum="101" Time="161500"/>)");
    endLink();
}

} // namespace
