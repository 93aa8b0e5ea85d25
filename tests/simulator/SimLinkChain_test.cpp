// A simulated object's three layers wired as the link controller wires
// them: what the driver passes down ends at the transport's monitor line,
// with card data masked.
#include "monitor/MonLineTags.h"
#include "simulator/SimDriverStage.h"

#include "simulator/CommSimClass.h"
#include "simulator/ProtSimClass.h"

using namespace qor;
using namespace qortest;

namespace {


// The driver's side of the controller: every record goes to the framing.
class ForwardingDriverSink : public RecordingDriverSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        RecordingDriverSink::OnSend(psBuffer, piResult, psMonBuffer);
        if (framing)
            framing->Send(psBuffer, piResult, psMonBuffer);
    }
    ProtSimClass *framing = nullptr;
};

class SimChainTest : public SimDriverTest
{
protected:
    SimChainTest() : SimDriverTest(chainConfig()) {}
    static QString chainConfig()
    {
        QString config = SimConfig(QStringLiteral("SIM_EFT"));
        config.replace(QStringLiteral("</PARSE></QOR1>"),
                       QStringLiteral("</PARSE><PROT Layer2=\"LLC_SIM\" CheckSum=\"CKS_XOR\" RecMaxLength=\"64000\">"
                                      "<LLC_SIM LLC_IgnoreChecksum=\"Y\"/></PROT></QOR1>"));
        return config;
    }
    void wire()
    {
        prot.SetProtEvt(&protSink);
        comm.SetCommEvt(&commSink);
        ASSERT_TRUE(prot.Init(col));
        ASSERT_TRUE(comm.Init(col));
        comm.CommAllow(CommSync);
        protSink.forward = [this](const QString &bytes, qint32 &result, const QString &mon) {
            comm.Send(bytes, result, mon);
        };
        chainSink.framing = &prot;
        driver.SetParseEvt(&chainSink);
    }
    ProtSimClass prot;
    CommSimClass comm;
    RecordingProtSink protSink;
    RecordingCommSink commSink;
    ForwardingDriverSink chainSink;
};

TEST_F(SimChainTest, CardDataReachesTheMonitorMasked)
{
    start(QStringLiteral("QOR1"), 0);
    wire();
    const QString card = QStringLiteral("4012888888881881");
    qint32 result = 256;
    driver.Send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" WSNum=\"3\" CreditcardNum=\"%1\" "
                               "ExpyDate=\"1299\" TotalAmount=\"10\"/>")
                    .arg(card),
                result);
    ASSERT_EQ(commSink.sent.size(), 1u);
    EXPECT_TRUE(commSink.sent[0].buffer.contains(card));
    const QStringList lines = commSink.monOf(MonRecReceived);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].isEmpty());
    EXPECT_FALSE(lines[0].contains(card));
    for (const MonLine &line : chainSink.mon)
        EXPECT_FALSE(line.value.toString().contains(card));
    EXPECT_EQ(result & 256, 0);
    // The simulated reply comes up from the driver, not from the transport.
    EXPECT_EQ(chainSink.roots(), QStringList{QStringLiteral("CcAuthor")});
    EXPECT_TRUE(commSink.received.isEmpty());
}

TEST_F(SimChainTest, ARecordWithoutCardDataIsShownFramed)
{
    start(QStringLiteral("QOR1"), 0);
    wire();
    qint32 result = 256;
    driver.Send(linkRecord(QStringLiteral("LinkAlive")), result);
    const QStringList lines = commSink.monOf(MonRecReceived);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_EQ(lines[0], commSink.sent[0].buffer);
    EXPECT_EQ(prot.lastCheck().size(), 1);
}

} // namespace
