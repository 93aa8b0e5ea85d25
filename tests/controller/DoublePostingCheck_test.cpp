// The double-posting check alone, on a fake owner: the comparison of framed
// records (DoublePostingType "ProtRec") with a fix attribute, and the
// answers promised to repetitions that differ only in the fix attribute.
#include "ControllerRig.h"

#include "controller/ControllerPartOwner.h"
#include "controller/DoublePostingCheck.h"
#include "layers/QorQueueClass.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Runs a DoublePostingCheck against an owner that merely records, so each outcome can be read from
// plain vectors. A test writes a configuration, feeds postings through receive(), and compares the
// returned result with the texts in descr and action. Answers the check makes itself land in sent,
// its hints in lines and its errors in errors. Order matters: the settings are read before the
// first posting, and AnswerSent() is called between a posting and its later repetition to move
// that posting from pending to answered.
class FakeOwner : public ControllerPartOwner
{
public:
    FakeOwner()
    {
        // The three documents are set up alike, but the schemas go to out and in only. The tests
        // later lend out's schema cache to the answers they build.
        for (XmlDocClass *doc : {&in, &out, &scratch})
            doc->Init(QStringLiteral("N"), true);
        AddSchemaTexts(StdSchemaTexts(), out, in);
    }
    void ShowMonText(qint32 messType, const QString &text) override { lines.push_back({messType, text}); }
    void ReportError(qint32 number, const QString &source, const QString &descr, const QString &action, qint32) override
    {
        errors.push_back({number, source, descr, action});
    }
    void Send(const QString &xml, qint32 priority) override { sent.push_back({xml, priority}); }
    // The overrides are const yet must hand out changeable objects, hence the casts. They are well
    // defined as long as the FakeOwner itself is not a const object, as in the fixture.
    XmlDocClass *DriverXmlOut() const override { return const_cast<XmlDocClass *>(&out); }
    QorQueueClass *ReceiveQueue() const override { return const_cast<QorQueueClass *>(&queue); }
    XmlDocClass &ScratchXml() override { return scratch; }
    XmlDocClass *DriverXmlIn() const override { return const_cast<XmlDocClass *>(&in); }
    XmlDocClass *DriverLinkDescription() const override { return nullptr; }
    ObjPropertyCol &PropertyCol() override { return col; }
    ControllerHost &Host() const override { return HeadlessControllerHost::instance(); }
    QString GetPathIdList(QString &) const override { return QString(); }
    void RedeclareObject() override {}

    std::vector<std::pair<qint32, QString>> lines;
    std::vector<ErrorSeen> errors;
    std::vector<std::pair<QString, qint32>> sent;
    XmlDocClass in, out, scratch;
    QorQueueClass queue;
    ObjPropertyCol col;
};

class DoublePostingCheckTest : public VirtualTimeTest
{
protected:
    void configure(std::initializer_list<ConfAttr> attrs)
    {
        // The configuration must be in place before ReadSettings() looks up the CSB path of QOR1.
        // The optional then keeps it for the rest of the test.
        conf.emplace(ObjectConf(attrs));
        check.ReadSettings(GetParsePath(QStringLiteral("QOR1")) + QStringLiteral("/CSB"));
    }
    // The posting as the driver parsed it, with its framed record in the
    // receive queue's work when raw is given.
    qint32 receive(const QString &xml, const QString &raw = QString())
    {
        // The framed record has to be queued before Check() runs, as the ProtRec comparison works
        // on it and not on the XML. Without raw the queue stays untouched and only the parsed
        // document is there to compare.
        if (!raw.isEmpty())
            owner.queue.SetQueue(Variant(raw), Variant(QString()), true, 2, Variant(), nullptr, 0);
        owner.in.LoadXml(xml);
        // Both texts are members and outlive the call, so they are emptied to keep an earlier
        // posting's text from satisfying a later expectation.
        descr.clear();
        action.clear();
        const qint32 result = check.Check(owner.in, descr, action);
        // Takes the record out again once the check is done, so that the next call finds its own
        // record in the queue and not this one.
        if (!raw.isEmpty()) {
            Variant obj, ref;
            qint32 state = 2;
            owner.queue.GetQueue(obj, ref, state, 0);
        }
        return result;
    }

    FakeOwner owner;
    // Built from a reference to owner, so owner must stay declared above it: members are
    // constructed in this order and destroyed in reverse.
    DoublePostingCheck check{owner};
    std::optional<ConfFile> conf;
    QString descr, action;
};

TEST_F(DoublePostingCheckTest, FramedRecordsAreComparedWithTheFixValueSetBack)
{
    configure({{"CSB", "DoublePostingSize", "3"},
               {"CSB", "DoublePostingType", "ProtRec"},
               {"CSB", "DoublePostingFixAttr", "CheckNum"}});
    // Makes sure the settings really chose the framed comparison; otherwise the cases below would
    // exercise the document comparison instead.
    ASSERT_FALSE(check.ComparesParsed());
    const QString first = QStringLiteral("P 101 0100 124");
    ASSERT_EQ(
        receive(QStringLiteral("<PostSimple RoomNum=\"101\" TotalAmount=\"100\" PostType=\"1\" CheckNum=\"124\"/>"),
                first),
        DoublePostingCheck::NewPosting);

    struct Case
    {
        const char *raw;
        const char *room;
        const char *checkNum;
        qint32 result;
    };
    // Each case is held against the kept "P 101 0100 124". In the second, 125 stands where 124
    // stood; with the CheckNum value levelled the records are equal, so it is refused. In the
    // third CheckNum is the same, but 102 against 101 remains, so it counts as new.
    const Case cases[] = {
        {"P 101 0100 124", "101", "124", DoublePostingCheck::RepostingRefused}, // the same bytes
        {"P 101 0100 125", "101", "125", DoublePostingCheck::RepostingRefused}, // only the fix value differs
        {"P 102 0100 124", "102", "124", DoublePostingCheck::NewPosting},       // another room
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        // The parsed documents differ in the room only: the bytes decide.
        const qint32 result
            = receive(QStringLiteral("<PostSimple RoomNum=\"%1\" TotalAmount=\"100\" PostType=\"1\" CheckNum=\"%2\"/>")
                          .arg(QLatin1String(c.room), QLatin1String(c.checkNum)),
                      QString::fromLatin1(c.raw));
        EXPECT_EQ(result, c.result) << descr.toStdString();
        // The description names the comparison that was used, which shows that the refusal did not
        // come from the fallback to the documents.
        if (c.result == DoublePostingCheck::RepostingRefused)
            EXPECT_TRUE(descr.contains(u" ProtRec(")) << descr.toStdString();
    }
    EXPECT_TRUE(owner.errors.empty());
}

TEST_F(DoublePostingCheckTest, AFixValueThatIsNotInTheFramedRecordFallsBackToTheDocuments)
{
    configure({{"CSB", "DoublePostingSize", "3"},
               {"CSB", "DoublePostingType", "ProtRec"},
               {"CSB", "DoublePostingFixAttr", "CheckNum"}});
    // "P 101" does not contain the CheckNum value 124, so there is no place in the record where
    // the fix value could be set back.
    receive(QStringLiteral("<PostSimple RoomNum=\"101\" PostType=\"1\" CheckNum=\"124\"/>"), QStringLiteral("P 101"));
    // The documents differ only in CheckNum, 124 against 125, which is the fix attribute, so the
    // fallback still finds a repetition.
    EXPECT_EQ(receive(QStringLiteral("<PostSimple RoomNum=\"101\" PostType=\"1\" CheckNum=\"125\"/>"),
                      QStringLiteral("P 101")),
              DoublePostingCheck::RepostingRefused);
    EXPECT_TRUE(descr.contains(u" ParseRec(")) << descr.toStdString();
    // The fallback must also leave a hint on the monitor. Other lines may be shown too, so it is
    // searched for by level and beginning.
    bool hinted = false;
    for (const auto &[type, text] : owner.lines)
        hinted |= type == MonMessLvl2 && text.startsWith(u"DoublePostingType=\"ProtRec\" not possible");
    EXPECT_TRUE(hinted);
}

// The fix attribute is one the answer's schema has: the device resends a
// posting with a new time.
TEST_F(DoublePostingCheckTest, ARepetitionWithAnotherFixValueGetsItsOwnAnswerOnceThePmsAnswers)
{
    configure({{"CSB", "DoublePostingSize", "3"}, {"CSB", "DoublePostingFixAttr", "Time"}});
    ASSERT_EQ(receive(QStringLiteral("<PostSimple RoomNum=\"101\" PostType=\"1\" Time=\"120000\"/>")),
              DoublePostingCheck::NewPosting);
    // The first posting has no answer yet, so the repetition is refused with a promise for its own
    // time, 120100, and nothing is sent at this point.
    ASSERT_EQ(receive(QStringLiteral("<PostSimple RoomNum=\"101\" PostType=\"1\" Time=\"120100\"/>")),
              DoublePostingCheck::RepostingRefused);
    EXPECT_EQ(action, u"Posting ignored, PostAnswer.Time=\"120100\" will be sent after pending reply");
    EXPECT_TRUE(owner.sent.empty());

    XmlDocClass answer;
    answer.Init(QStringLiteral("N"), true);
    answer.SetSchemaCache(owner.out.SchemaCache());
    answer.LoadXml(QStringLiteral("<PostAnswer AnswerStat=\"OK\" RoomNum=\"101\" Time=\"120000\"/>"));
    std::vector<QString> further;
    // AnswerSent() calls back with a document for each promised repetition. The one promise made
    // above yields one call, with Time 120100 in place of the answer's 120000.
    check.AnswerSent(answer, [&](XmlDocClass &doc) {
        doc.SelectRootElement();
        further.push_back(doc.GetAttrNameVal(QStringLiteral("Time")).toString());
    });
    EXPECT_EQ(further, std::vector<QString>{QStringLiteral("120100")});
    answer.SelectRootElement();
    EXPECT_EQ(answer.GetAttrNameVal(QStringLiteral("Time")).toString(), u"120000") << "the answer itself is kept";

    // Answered now: the next repetition is answered locally and urgently.
    EXPECT_EQ(receive(QStringLiteral("<PostSimple RoomNum=\"101\" PostType=\"1\" Time=\"120000\"/>")),
              DoublePostingCheck::RepostingRefused);
    // Asserted, not just expected, because the lines below index the first element.
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(ElementOf(owner.sent[0].first), u"PostAnswer");
    EXPECT_EQ(owner.sent[0].second, ControllerPartOwner::PrioUrgent);
    EXPECT_TRUE(owner.errors.empty());
}

// A terminal that asks again while the answer of its first transmission is
// on its way (its repetition waiting behind other records in the receive
// queue) has that answer: the repetition gets no second one. One received
// after the answer went is answered from the kept posting.
TEST_F(DoublePostingCheckTest, ARepetitionThatCrossedTheAnswerGetsNoSecondOne)
{
    configure({{"CSB", "DoublePostingSize", "3"}});
    const QString posting = QStringLiteral("<PostSimple RoomNum=\"101\" PostType=\"1\" WSNum=\"7\"/>");
    const QString raw = QStringLiteral("PS|RN101|PT1|WS7|");
    ASSERT_EQ(receive(posting, raw), DoublePostingCheck::NewPosting);

    // The repetition comes in, and waits.
    loop.advance(100);
    // Queued directly and not through receive(), which would check it at once. Here the arrival,
    // 100 after the posting, and the check, 300 after it, must lie on either side of the answer at
    // 200.
    owner.queue.SetQueue(Variant(raw), Variant(QString()), true, 2, Variant(), nullptr, 0);
    loop.advance(100);
    XmlDocClass answer;
    answer.Init(QStringLiteral("N"), true);
    answer.SetSchemaCache(owner.out.SchemaCache());
    answer.LoadXml(QStringLiteral("<PostAnswer AnswerStat=\"OK\" RoomNum=\"101\" WSNum=\"7\"/>"));
    check.AnswerSent(answer, [](XmlDocClass &) {});
    loop.advance(100);

    // Its turn comes after the answer went.
    owner.in.LoadXml(posting);
    // What decides is when the record was received, not when it is checked: 100 is before the
    // answer at 200, so no second answer is made.
    EXPECT_EQ(check.Check(owner.in, descr, action), DoublePostingCheck::RepostingRefused);
    EXPECT_EQ(action, u"Posting ignored, it crossed the PostAnswer sent already");
    EXPECT_TRUE(owner.sent.empty());
    Variant obj, ref;
    qint32 state = 2;
    // Removes the crossed record by hand, as receive() would, before the same text is queued anew
    // with a later arrival.
    owner.queue.GetQueue(obj, ref, state, 0);

    // Asked again later: answered locally.
    loop.advance(100);
    // This copy arrives at 400, after the answer at 200, so the same posting now gets a local
    // answer.
    EXPECT_EQ(receive(posting, raw), DoublePostingCheck::RepostingRefused);
    EXPECT_EQ(action, u"Posting ignored, PostAnswer created by QOR5Form.DblPstQueueChk");
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(ElementOf(owner.sent[0].first), u"PostAnswer");
}

TEST_F(DoublePostingCheckTest, AnAnswerWithoutItsPostingIsReported)
{
    configure({{"CSB", "DoublePostingSize", "3"}});
    XmlDocClass answer;
    answer.Init(QStringLiteral("N"), true);
    answer.SetSchemaCache(owner.out.SchemaCache());
    answer.LoadXml(QStringLiteral("<PostAnswer AnswerStat=\"OK\" RoomNum=\"101\"/>"));
    bool queued = false;
    // No posting was checked before, so the answer matches nothing: the callback must stay
    // uncalled and one error is reported to the owner.
    check.AnswerSent(answer, [&](XmlDocClass &) { queued = true; });
    EXPECT_FALSE(queued);
    ASSERT_EQ(owner.errors.size(), 1u);
    EXPECT_EQ(owner.errors[0].number, Parse_DblPost);
    EXPECT_EQ(owner.errors[0].action, u"DblPstChk may not be possible");
}

} // namespace
