// The double-posting check's kept postings: their file and their way in and
// out of a queue.
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "layers/KeptPostings.h"
#include "layers/ParseMainClass.h"
#include "layers/QorQueueClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace qor;
using namespace qortest;

namespace {

class KeptPostingsTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("Qor5Config_QOR1.DPC"));
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("ParseClass"), Variant::object(&driver));
        queue.Init(col, 1000);
    }
    static KeptPosting posting(const QString &key, qint32 state, double start, const QString &doc)
    {
        return KeptPosting{key, {QStringLiteral("PS|RN101|"), doc}, state, start};
    }

    QTemporaryDir dir;
    QString file;
    ObjPropertyCol col;
    ControlHost host;
    ParseMainClass driver;
    QorQueueClass queue;
};

TEST_F(KeptPostingsTest, TheFileLiesBesideTheConfiguration)
{
    EXPECT_EQ(KeptPostingsFile(QStringLiteral("/srv/hotel/Qor5Config.Xml"), QStringLiteral("QOR2")),
              u"/srv/hotel/Qor5Config_QOR2.DPC");
}

TEST_F(KeptPostingsTest, SavedPostingsReadBackEncipheredAndOwnerOnly)
{
    const QList<KeptPosting> postings = {
        posting(QStringLiteral("DblPstChk_WSNum=\"3\""), 4, 46010.5, QStringLiteral("<PostSimple RoomNum=\"101\"/>")),
        posting(QStringLiteral("DblPstChk_"), 8, 46010.25, QStringLiteral("<PostSimple RoomNum=\"102\"/>")),
    };
    QString why;
    ASSERT_TRUE(SaveKeptPostings(file, postings, &why)) << why.toStdString();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("RoomNum")) << "postings are kept enciphered";
    EXPECT_EQ(QFile(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    int skipped = -1;
    const QList<KeptPosting> back = LoadKeptPostings(file, &skipped);
    EXPECT_EQ(skipped, 0);
    ASSERT_EQ(back.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].key, postings[i].key);
        EXPECT_EQ(back[i].values, postings[i].values);
        EXPECT_EQ(back[i].state, postings[i].state);
        EXPECT_DOUBLE_EQ(back[i].start, postings[i].start);
    }

    // No postings left: no file.
    ASSERT_TRUE(SaveKeptPostings(file, {}));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(LoadKeptPostings(file).isEmpty());
}

TEST_F(KeptPostingsTest, AFailedWriteLeavesTheOldFileWhole)
{
    const KeptPosting first = posting(QStringLiteral("DblPstChk_"), 4, 1.0, QStringLiteral("<PostSimple A=\"1\"/>"));
    ASSERT_TRUE(SaveKeptPostings(file, {first}));
    const qint64 oldSize = QFileInfo(file).size();
    // A file may grow no further than the old one: the write of the
    // replacement fails as on a full disk.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = rlim_t(oldSize + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString why;
    const bool saved = SaveKeptPostings(file, QList<KeptPosting>(50, first), &why);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(LoadKeptPostings(file).size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no half-written file is left beside it";
}

TEST_F(KeptPostingsTest, ALineThatDoesNotReadIsLeftOut)
{
    ASSERT_TRUE(SaveKeptPostings(file, {posting(QStringLiteral("DblPstChk_"), 8, 2.0, QStringLiteral("<P/>"))}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("not a kept posting\r\n");
    f.close();
    int skipped = 0;
    EXPECT_EQ(LoadKeptPostings(file, &skipped).size(), 1);
    EXPECT_EQ(skipped, 1);
}

TEST_F(KeptPostingsTest, OnlyStoredPostingsLeaveTheQueueAndComeBackInOrder)
{
    double t1 = 46010.1, t2 = 46010.2;
    queue.SetQueue(Variant(QStringLiteral("a framed record")), Variant(), true, 1);
    queue.SetQueue(Variant::array({Variant(QStringLiteral("raw1")), Variant(QStringLiteral("<P N=\"1\"/>"))}),
                   Variant(QStringLiteral("DblPstChk_WSNum=\"1\"")), true, 4, Variant(), &t1, -1);
    queue.SetQueue(Variant::array({Variant(QStringLiteral("raw2")), Variant(QStringLiteral("<P N=\"2\"/>")),
                                   Variant(QStringLiteral("<A/>"))}),
                   Variant(QStringLiteral("DblPstChk_WSNum=\"1\"")), true, 8, Variant(), &t2, -1);
    const QList<KeptPosting> kept = KeptPostingsOf(queue, QStringLiteral("DblPstChk_"));
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].state, 4);
    EXPECT_EQ(kept[1].values.size(), 3);

    QorQueueClass other;
    other.Init(col, 1000);
    RestoreKeptPostings(other, kept);
    Variant obj, ref(QStringLiteral("DblPstChk_WSNum=\"1\""));
    qint32 state = 4 | 8;
    EXPECT_EQ(other.GetQueue(obj, ref, state, state), 2);
    // The oldest stored posting is the one an answer looks at first.
    state = 4;
    double start = 0;
    ASSERT_EQ(other.GetQueue(obj, ref, state, state, nullptr, &start), 1);
    EXPECT_EQ(obj.elements().value(1).toString(), u"<P N=\"1\"/>");
    EXPECT_DOUBLE_EQ(start, t1);
    // Nothing of it is waiting to be processed as a received record.
    Variant any;
    state = 1;
    EXPECT_EQ(other.GetQueue(obj, any, state, state), 0);
}

} // namespace
