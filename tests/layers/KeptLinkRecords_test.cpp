// Kept link records in the configuration file, and the framings reading
// their settings from the store.
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "core/ControlHost.h"
#include "xml/XmlConfigModule.h"
#include "layers/KeptLinkRecords.h"
#include "layers/ProtClass.h"
#include "core/RaisedError.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qor;
using namespace qortest;

namespace {

const QString Config = QStringLiteral(
    "<QOR5><QOR1/>"
    "<QOR2><PARSE/><PROT Layer2=\"STD\" CheckSum=\"CKS_XOR\" RecBuffTimeOut=\"500\" RecMaxLength=\"2000\" "
    "MaxStackCount=\"32\"><STD ReplyTimeOut=\"12000\"/></PROT></QOR2>"
    "<PMS1><PARSE/><PROT Layer2=\"STD\" CheckSum=\"CKS_XOR\" RecBuffTimeOut=\"500\"/></PMS1>"
    "</QOR5>");

// A notice from the PMS (kept on the device side), an order from the PMS,
// a device event (kept on the PMS side) and a card action of the PMS side.
const QString GuestIn = QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>");
const QString WakeupSet = QStringLiteral("<WakeupSet xmlns=\"x-schema:WakeupSetSchema_O\" RoomNum=\"7\"/>");
const QString WakeupResult = QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"7\"/>");
const QString CardEquipment = QStringLiteral(
    "<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_I\" RoomNum=\"9\" PrinterPort=\"1\" "
    "CreditcardNum=\"4111111111111111\"/>");

class KeptLinkRecordsTest : public ::testing::Test
{
protected:
    ConfFile conf{Config};
};

} // namespace

TEST_F(KeptLinkRecordsTest, SideDecidesWhichRecordsAreKept)
{
    const struct
    {
        const char *obj;
        const QString *record;
        bool kept;
    } cases[] = {
        {"QOR2", &GuestIn, true},       {"QOR2", &WakeupSet, true},    {"QOR2", &WakeupResult, false},
        {"PMS1", &GuestIn, false},      {"PMS1", &WakeupResult, true}, {"PMS1", &CardEquipment, true},
        {"XYZ1", &GuestIn, false},      {"QOR2", nullptr, false},
    };
    for (const auto &c : cases) {
        const QString obj = QString::fromUtf8(c.obj);
        const QString record = c.record ? *c.record : QStringLiteral("no action");
        EXPECT_EQ(IsKeptLinkRecKind(obj, record), c.kept) << c.obj << " " << record.toStdString();
    }
}

TEST_F(KeptLinkRecordsTest, SaveWritesAndSavesAtOnceGetAndClearRoundTrip)
{
    SaveLinkProtRec(QStringLiteral("QOR2"), GuestIn);
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR2")));
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR2")));
    EXPECT_FALSE(GetConfChanged());
    EXPECT_TRUE(conf.bytes().contains("LinkProtRec"));
    QString record;
    EXPECT_TRUE(GetLinkProtRec(QStringLiteral("QOR2"), record));
    EXPECT_EQ(record, GuestIn);

    SaveLinkParseRec(QStringLiteral("QOR2"), WakeupSet);
    EXPECT_TRUE(GetLinkParseRec(QStringLiteral("QOR2"), record));
    EXPECT_EQ(record, WakeupSet);
    ClearLinkProtRec(QStringLiteral("QOR2"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR2")));
    EXPECT_FALSE(conf.bytes().contains("LinkProtRec"));
    EXPECT_TRUE(conf.bytes().contains("LinkParseRec"));
    record = QStringLiteral("unchanged");
    EXPECT_FALSE(GetLinkProtRec(QStringLiteral("QOR2"), record));
    EXPECT_EQ(record, QStringLiteral("unchanged"));
}

TEST_F(KeptLinkRecordsTest, RecordOfAnotherKindIsNeitherWrittenNorSaved)
{
    const QByteArray before = conf.bytes();
    const QDateTime written = QFileInfo(conf.path()).lastModified();
    SaveLinkProtRec(QStringLiteral("PMS1"), GuestIn);
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("PMS1")));
    EXPECT_EQ(conf.bytes(), before);
    EXPECT_EQ(QFileInfo(conf.path()).lastModified(), written);
}

TEST_F(KeptLinkRecordsTest, CardDataIsNeverStoredInClear)
{
    SaveLinkProtRec(QStringLiteral("PMS1"), CardEquipment);
    const QByteArray onDisk = conf.bytes();
    EXPECT_TRUE(onDisk.contains("LinkProtRec"));
    EXPECT_FALSE(onDisk.contains("4111111111111111"));
    EXPECT_FALSE(onDisk.contains("CreditcardNum"));
    QString record;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("PMS1"), record));
    EXPECT_EQ(record, CardEquipment);
}

// Once a test's configuration file is gone, a kept record cleared before
// the next one is open (as a stage clearing it ahead of its start) saves the
// document left in the store into the kit's scratch file, never a
// Qor5Config.Xml into the folder the tests were started from.
TEST(KeptLinkRecordsWithoutConfiguration, AClearAfterTheConfigurationIsGoneWritesNothingIntoTheCurrentFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    {
        ConfFile conf(Config);
        SaveLinkProtRec(QStringLiteral("QOR2"), GuestIn);
    }
    ClearLinkProtRec(QStringLiteral("QOR2"));
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    QDir::setCurrent(previous);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    EXPECT_NE(QFileInfo(GetConfFileName()).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
}

class FramingFromStoreTest : public VirtualTimeTest
{
protected:
    ConfFile conf{Config};
};

TEST_F(FramingFromStoreTest, FramingReadsItsNodeAndFailsOnAMissingKey)
{
    ObjPropertyCol col;
    ControlHost host;
    col.set(QStringLiteral("ObjForm"), Variant::object(&host));
    col.set(QStringLiteral("ObjName"), QStringLiteral("QOR2"));
    ProtClass framing;
    ASSERT_TRUE(framing.Init(col));
    EXPECT_EQ(framing.ReplyTimeOut(), 12);

    col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    ProtClass other;
    try {
        other.Init(col);
        FAIL() << "Init passed without RecMaxLength";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), qint32(0x8004008Du));
        EXPECT_TRUE(e.source().startsWith(QStringLiteral("XmlConfigModule/ReadConf/")));
        EXPECT_TRUE(e.description().contains(QStringLiteral("RecMaxLength")));
    }
}
