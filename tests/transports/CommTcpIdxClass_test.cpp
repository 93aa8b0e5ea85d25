// The placeholder transport of indexed TCP connections: its state is the
// owner's ceiling and its sends go nowhere.
#include "TransportTestKit.h"

#include "core/ConfStoreHost.h"
#include "core/QorErrorModule.h"
#include "transports/CommTcpIdxClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Covers a transport that stands in for a connection without opening one: its state is whatever
// ceiling the owner sets, and a send is only reported back. Each test builds a configuration from
// XML text, gives Init the object name PMS1, and reads the effects from the recording sink. This
// first configuration puts a second PMS object beside the indexed one to bring out the warning.
const char *const TwoPmsConfig = R"(<QOR5>
  <GENERAL/>
  <QOR1><COMM Layer1="TCP/S" Port="5001" Param="LOCAL"/></QOR1>
  <PMS1><COMM Layer1="TCP_IDX" Port="5701" Param="LOCAL"/></PMS1>
  <PMS2><COMM Layer1="TCP/C" Port="5702" Param="LOCAL"/></PMS2>
</QOR5>)";

class TcpIdxTest : public ::testing::Test
{
protected:
    bool init(const char *config)
    {
        // The configuration is made before Init, which takes the port and parameter of PMS1 from
        // it, and is kept as a member so that it lasts for the whole test.
        conf = std::make_unique<ConfFile>(QString::fromUtf8(config));
        col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        idx.SetCommEvt(&sink);
        return idx.Init(col);
    }

    std::unique_ptr<ConfFile> conf;
    ObjPropertyCol col;
    ControlHost host;
    RecordingCommSink sink;
    CommTcpIdxClass idx;
};

} // namespace

TEST_F(TcpIdxTest, WarnsOfASecondObjectOfItsSide)
{
    ASSERT_TRUE(init(TwoPmsConfig));
    const QString name = ConfStoreHost::current().configXmlName();
    // PMS2 uses plain TCP/C, yet the warning comes: a second PMS object is enough, whatever its
    // transport. The configurations with PMS1 alone give no such line.
    EXPECT_EQ(sink.lines(3),
              QStringList{QStringLiteral("Init CommTcpIdxClass-->Warning: Multi-PMS configuration in \"") + name
                          + QStringLiteral("\" detected! Only one PMS-Object is recommended in case of usage "
                                           "Layer1=\"TCP_IDX\"")});
    EXPECT_EQ(sink.lines(6), QStringList{QStringLiteral("Init CommTcpIdxClass & (5701:LOCAL)-->done")});
    // The warning is a monitor line only. It raises no error, and Init has succeeded.
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(TcpIdxTest, StateIsTheOwnersCeiling)
{
    ASSERT_TRUE(init(R"(<QOR5><QOR1/><PMS1><COMM Layer1="TCP_IDX" Port="5701" Param="LOCAL"/></PMS1></QOR5>)"));
    EXPECT_TRUE(sink.lines(3).isEmpty());
    EXPECT_EQ(idx.State(), CommOff);
    // Init shows Off on the panel but does not report it to the owner as a state change.
    EXPECT_TRUE(sink.states.empty());
    EXPECT_EQ(sink.panel().last(), CommOff);

    // No peer or loop turn is needed: the ceiling becomes the state within the call.
    EXPECT_TRUE(idx.CommAllow(CommSync));
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync}));
    // The monitor count is taken to show that setting the same ceiling again writes nothing at
    // all.
    const size_t lines = sink.mon.size();
    EXPECT_TRUE(idx.CommAllow(CommSync));
    EXPECT_EQ(sink.mon.size(), lines);
    EXPECT_TRUE(idx.CommAllow(CommOff));
    EXPECT_EQ(sink.states.back(), CommOff);
    // Off to Asyn shows on the panel only.
    EXPECT_TRUE(idx.CommAllow(CommAsyn));
    // The two reports are the earlier Sync and Off. The step to Asyn must not add a third.
    EXPECT_EQ(sink.states.size(), 2u);
    EXPECT_EQ(sink.panel().last(), CommAsyn);
    EXPECT_EQ(idx.State(), CommAsyn);
}

TEST_F(TcpIdxTest, SendGoesNowhereAndDatabaseMembersAnswer)
{
    ASSERT_TRUE(init(R"(<QOR5><QOR1/><PMS1><COMM Layer1="TCP_IDX" Port="5701" Param="LOCAL"/></PMS1></QOR5>)"));
    // Bit 0x100 stays set here, while the TCP client and server clear it on a successful send. The
    // owner still gets its send notice with the full record.
    qint32 result = 0x100;
    EXPECT_TRUE(idx.Send(QStringLiteral("rec"), result, QStringLiteral("mon")));
    EXPECT_EQ(result, 0x100);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].bytes, QStringLiteral("rec"));
    EXPECT_TRUE(sink.errors.empty());
    // The answers are fixed and need no data: four calls say True even with null arguments, while
    // FieldExist and MorAction say False and a field reads as empty.
    Variant id;
    EXPECT_TRUE(idx.GetNextId(QStringLiteral("T"), id));
    EXPECT_TRUE(idx.Query());
    EXPECT_TRUE(idx.NextRec());
    EXPECT_TRUE(idx.PostSimple(nullptr, 0, nullptr));
    EXPECT_FALSE(idx.FieldExist(QStringLiteral("F")));
    EXPECT_FALSE(idx.MorAction(nullptr));
    EXPECT_TRUE(idx.ReadField(QStringLiteral("F")).isEmpty());
}

TEST_F(TcpIdxTest, AMissingPortIsReportedButInitSucceeds)
{
    // Init reports the missing port as "Init unsuccessful!" and still returns True, so a caller
    // learns of the problem from the error, not from the return value.
    EXPECT_TRUE(init(R"(<QOR5><QOR1/><PMS1><COMM Layer1="TCP_IDX" Param="LOCAL"/></PMS1></QOR5>)"));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("CommTcpIdxClass/Init/")));
    EXPECT_EQ(sink.actions[0], QStringLiteral("Init unsuccessful!"));
    EXPECT_EQ(sink.errors[0].msgBox, 53);
}
