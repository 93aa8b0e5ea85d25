// The simulated block-check framing: check characters appended on send,
// tested and cut off on receipt.
#include "simulator/SimTestKit.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "simulator/ProtSimClass.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qor;
using namespace qortest;

namespace {

QString ProtConfig(const QString &checkSum, const QString &ignore, const QString &recMax = QStringLiteral("64000"))
{
    return QStringLiteral("<QOR5><QOR1><PROT Layer2=\"LLC_SIM\" CheckSum=\"%1\" RecMaxLength=\"%3\">"
                          "<LLC_SIM LLC_IgnoreChecksum=\"%2\"/></PROT></QOR1><PMS1/><GENERAL/></QOR5>")
        .arg(checkSum, ignore, recMax);
}

class ProtSimTest : public ::testing::Test
{
protected:
    bool start(const QString &config)
    {
        conf.reset();
        conf = std::make_unique<ConfFile>(config);
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        prot.SetProtEvt(&sink);
        return prot.Init(col);
    }
    std::unique_ptr<ConfFile> conf;
    ObjPropertyCol col;
    ProtSimClass prot;
    RecordingProtSink sink;
};

TEST_F(ProtSimTest, WithoutACheckRecordsPassUnchanged)
{
    ASSERT_TRUE(start(ProtConfig(QStringLiteral("N"), QStringLiteral("N"))));
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QStringLiteral("<GuestIn/>"), result, QStringLiteral("m")));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].bytes, QStringLiteral("<GuestIn/>"));
    prot.Received(QStringLiteral("<GuestOut/>"));
    EXPECT_EQ(sink.records(), QStringList{QStringLiteral("<GuestOut/>")});
    EXPECT_EQ(prot.ReplyTimeOut(), 1);
}

TEST_F(ProtSimTest, BlockChecksAreAppendedAndCutOff)
{
    const QString record = QStringLiteral("<LinkAlive Date=\"260101\"/>");
    for (const QString &check : GetChecksumList()) {
        SCOPED_TRACE(check.toStdString());
        ProtSimClass framing;
        RecordingProtSink rec;
        conf.reset();
        conf = std::make_unique<ConfFile>(ProtConfig(check, QStringLiteral("N")));
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        framing.SetProtEvt(&rec);
        ASSERT_TRUE(framing.Init(col));
        const QString expected = CalcChecksum(check, record, GetChecksumLen(check));
        qint32 result = 0;
        EXPECT_TRUE(framing.Send(record, result));
        ASSERT_EQ(rec.sent.size(), 1u);
        EXPECT_EQ(rec.sent[0].bytes, record + expected);
        EXPECT_EQ(framing.lastCheck(), expected);
        framing.Received(rec.sent[0].bytes);
        EXPECT_EQ(rec.records(), QStringList{record});
        EXPECT_TRUE(rec.errors.empty());
    }
}

TEST_F(ProtSimTest, AWrongCheckIsRefusedUnlessIgnored)
{
    const QString record = QStringLiteral("ABC");
    const QString good = CalcChecksum(QStringLiteral("CKS_XOR"), record, 1);
    const QString bad = QString(QChar(good.at(0).unicode() ^ 0x01));
    struct Case
    {
        const char *ignore;
        bool passed;
    };
    for (const Case &c : {Case{"N", false}, Case{"Y", true}, Case{"y", false}}) {
        SCOPED_TRACE(c.ignore);
        ProtSimClass framing;
        RecordingProtSink rec;
        conf.reset();
        conf = std::make_unique<ConfFile>(ProtConfig(QStringLiteral("CKS_XOR"), QString::fromLatin1(c.ignore)));
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        framing.SetProtEvt(&rec);
        ASSERT_TRUE(framing.Init(col));
        framing.Received(record + bad);
        if (c.passed) {
            EXPECT_EQ(rec.records(), QStringList{record});
            EXPECT_TRUE(rec.errors.empty());
        } else {
            EXPECT_TRUE(rec.records().isEmpty());
            ASSERT_EQ(rec.errors.size(), 1u);
            EXPECT_EQ(rec.errors[0].number, Prot_CheckSum);
            EXPECT_EQ(rec.errors[0].source, QStringLiteral("ProtSimClass/Received"));
            EXPECT_EQ(rec.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"") + good
                                               + QStringLiteral("\"/Received:\"") + bad + QLatin1Char('"'));
        }
    }
}

TEST_F(ProtSimTest, ATextShorterThanItsCheckIsReported)
{
    ASSERT_TRUE(start(ProtConfig(QStringLiteral("CRCB"), QStringLiteral("Y"))));
    prot.Received(QStringLiteral("A"));
    EXPECT_TRUE(sink.records().isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Prot_CheckSum);
}

TEST_F(ProtSimTest, AnEmptyRecordSendsNothing)
{
    ASSERT_TRUE(start(ProtConfig(QStringLiteral("CKS_XOR"), QStringLiteral("Y"))));
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QString(), result));
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(ProtSimTest, InitNeedsItsSettings)
{
    EXPECT_THROW(start(ProtConfig(QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("big"))), RaisedError);
    EXPECT_THROW(start(QStringLiteral("<QOR5><QOR1><PROT CheckSum=\"N\" RecMaxLength=\"1\"/></QOR1><PMS1/></QOR5>")),
                 RaisedError);
}

} // namespace
