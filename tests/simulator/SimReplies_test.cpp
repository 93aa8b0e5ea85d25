// The simulated partner's replies to requests, its data resynchronisation
// and its card swipe.
#include "monitor/MonLineTags.h"
#include "simulator/SimDriverStage.h"

#include "core/RegionalSettings.h"
#include "actions/PaymentSchemas.h"

#include <QDateTime>

#include <deque>

using namespace qor;
using namespace qortest;

namespace {


// A swipe window whose track box shows a scripted text per look; the last
// text stays.
class ScriptedSwipe : public SimUserInput
{
public:
    bool ShowSwipe(const QString &caption) override
    {
        captions.append(caption);
        shown = true;
        return true;
    }
    QString SwipeTrack() const override
    {
        auto *self = const_cast<ScriptedSwipe *>(this);
        if (self->onLook)
            self->onLook();
        if (self->texts.size() > 1) {
            const QString text = self->texts.front();
            self->texts.pop_front();
            return text;
        }
        return texts.empty() ? QString() : texts.front();
    }
    void ClearSwipeTrack() override { ++clears; }
    void SetSwipeProgress(int value) override { progress = value; }
    void HideSwipe() override { shown = false; }

    std::function<void()> onLook;
    std::deque<QString> texts;
    QStringList captions;
    bool shown = false;
    int clears = 0;
    int progress = -1;
};

QString cardSettlement(const QString &cardNum, const QString &expiry)
{
    return QStringLiteral("<CcSettl xmlns=\"x-schema:CcSettlSchema_O\" CreditcardNum=\"%1\" ExpyDate=\"%2\" "
                          "GuestNum=\"77\" SequenceNum=\"12\" TotalAmount=\"10\" WSNum=\"3\"/>")
        .arg(cardNum, expiry);
}

// A payment link: the payment schema set.
class SimEftTest : public SimDriverTest
{
protected:
    SimEftTest() : SimDriverTest(SimConfig(QStringLiteral("SIM_EFT"))) {}
};

TEST_F(SimEftTest, DeviceRepliesTakeOverTheRequestAndCountAuthorisations)
{
    start(QStringLiteral("QOR1"), 0);
    const QString request = QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" GuestNum=\"77\" "
                                           "SequenceNum=\"12\" WSNum=\"3\" CreditcardNum=\"4012888888881881\" "
                                           "ExpyDate=\"1299\" TotalAmount=\"10\"/>");
    send(request);
    send(request);
    ASSERT_EQ(sink.roots(), (QStringList{QStringLiteral("CcAuthor"), QStringLiteral("CcAuthor")}));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("AuthNum")), QStringLiteral("A1234"));
    EXPECT_EQ(RootAttr(sink.received[1], QStringLiteral("AuthNum")), QStringLiteral("A1235"));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("x-schema:CcAuthorSchema_I")));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("GuestNum")), QStringLiteral("77"));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("SequenceNum")), QStringLiteral("12"));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("WSNum")), QStringLiteral("3"));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("CardType")), QStringLiteral("VA"));
    // The card number never reaches the monitor in clear.
    for (const MonLine &line : sink.mon)
        EXPECT_FALSE(line.value.toString().contains(QStringLiteral("4012888888881881")));
    for (const QString &mon : sink.sentMon)
        EXPECT_FALSE(mon.contains(QStringLiteral("4012888888881881")));
}

// The counters move with every reply, whether its schema has their field or
// not.
TEST_F(SimEftTest, TheAuthorisationCounterMovesWithRepliesThatLackIt)
{
    start(QStringLiteral("QOR1"), 0);
    send(QStringLiteral("<CcCurrency xmlns=\"x-schema:CcCurrencySchema_O\" SequenceNum=\"1\" WSNum=\"2\" "
                        "TotalAmount=\"10\"/>"));
    ASSERT_EQ(sink.roots(), QStringList{QStringLiteral("CcCurrency")});
    ASSERT_EQ(RootAttr(sink.received[0], QStringLiteral("AuthNum")), QStringLiteral("<absent>"));
    send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" GuestNum=\"77\" SequenceNum=\"12\" WSNum=\"3\" "
                        "CreditcardNum=\"4012888888881881\" ExpyDate=\"1299\" TotalAmount=\"10\"/>"));
    ASSERT_EQ(sink.received.size(), 2);
    EXPECT_EQ(RootAttr(sink.received[1], QStringLiteral("AuthNum")), QStringLiteral("A1235"));
}

TEST_F(SimEftTest, TheFirstReplyWithATransactionNumberCarriesT5678)
{
    start(QStringLiteral("QOR1"), 0);
    send(cardSettlement(QStringLiteral("4012888888881881"), QStringLiteral("1299")));
    ASSERT_EQ(sink.roots(), QStringList{QStringLiteral("CcSettl")});
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("TransNum")), QStringLiteral("T5678"));
    // Init starts the counters again.
    start(QStringLiteral("QOR1"), 0);
    send(cardSettlement(QStringLiteral("4012888888881881"), QStringLiteral("1299")));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("TransNum")), QStringLiteral("T5678"));
}

// A reply takes over only the fields that its schema declares, with their
// values exactly as the request had them; its own fields keep their order.
TEST_F(SimDriverTest, AKeyAnswerTakesOverTheDeclaredFieldsOfItsRequest)
{
    start(QStringLiteral("QOR1"), 0);
    send(QStringLiteral("<KeyDelete xmlns=\"x-schema:KeyDeleteSchema_O\" WSNum=\"W &amp; &quot;1&quot; &lt;\u00fc\u20ac&gt;\" "
                        "RoomNum=\"101\"/>"));
    ASSERT_EQ(sink.roots(), QStringList{QStringLiteral("KeyAnswer")});
    const QString &reply = sink.received[0];
    EXPECT_TRUE(reply.contains(QStringLiteral("x-schema:KeyAnswerSchema_I")));
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.SetSchemaCache(driver.XmlIn()->SchemaCache());
    doc.LoadXml(reply);
    doc.SelectRootElement();
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("WSNum")).toString(), QStringLiteral("W & \"1\" <\u00fc\u20ac>"));
    // RoomNum is taken over where a reply declares it; the KeyAnswer does not.
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("RoomNum")).isNull());
    const QStringList names = RootAttrNames(reply);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), u"xmlns");
    EXPECT_EQ(names.count(QStringLiteral("WSNum")), 1);
}

TEST_F(SimDriverTest, AReplyWithoutSchemaIsReportedAndNotSent)
{
    start(QStringLiteral("QOR1"), 0);
    driver.XmlIn()->ClearSchemaCache(QStringLiteral("x-schema:KeyAnswerSchema_I"));
    send(QStringLiteral("<KeyDelete xmlns=\"x-schema:KeyDeleteSchema_O\" WSNum=\"1\" RoomNum=\"101\"/>"));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(sink.monOf(MonMessLvl2),
              QStringList{QStringLiteral("Schema: \"KeyAnswerSchema_I\" not defined. Create Reply impossible!")});
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SimDriverTest, GuestMovesGetARoomAssignmentOnlyWithEquipmentStatus)
{
    start(QStringLiteral("QOR1"), 0);
    const QString guestIn = QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"55\" RoomNum=\"204\" "
                                           "DefRef0=\"x\" %1/>");
    send(guestIn.arg(QString()));
    EXPECT_TRUE(sink.received.isEmpty());
    send(guestIn.arg(QStringLiteral("EquipmentStatus=\"0\"")));
    ASSERT_EQ(sink.roots(), QStringList{QStringLiteral("RoomAssignment")});
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("GuestNum")), QStringLiteral("55"));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("RoomNum")), QStringLiteral("204"));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("EquipmentStatus")), QStringLiteral("0"));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("GuestPin")), QStringLiteral("<absent>"));
    sink.clear();
    driver.XmlIn()->ClearSchemaCache(QStringLiteral("x-schema:RoomAssignmentSchema_I"));
    send(guestIn.arg(QStringLiteral("EquipmentStatus=\"1\"")));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(sink.monOf(MonMessLvl2).isEmpty());
}

TEST_F(SimEftTest, ACurrencyReplyConvertsTheTotal)
{
    start(QStringLiteral("QOR1"), 0);
    send(QStringLiteral("<CcCurrency xmlns=\"x-schema:CcCurrencySchema_O\" SequenceNum=\"1\" WSNum=\"2\" "
                        "TotalAmount=\"10\"/>"));
    ASSERT_EQ(sink.roots(), QStringList{QStringLiteral("CcCurrency")});
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("CurrencyRate")), QStringLiteral("1.5"));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("ForeignTotal")),
              QStringLiteral("15") + GetNumSeparator() + QStringLiteral("00"));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("TotalAmount")), QStringLiteral("10"));
}

TEST_F(SimDriverTest, NoticesAreNotAnswered)
{
    start(QStringLiteral("QOR1"), 0);
    send(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"1\" GuestNum=\"2\"/>"));
    send(QStringLiteral("<Unknown/>"));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SimDriverTest, ThePmsResynchronisesDataOnRequest)
{
    start(QStringLiteral("PMS1"), 0);
    send(QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\" RequestType=\"8\"/>"));
    ASSERT_EQ(sink.roots(), (QStringList{QStringLiteral("DataresyncStart"), QStringLiteral("GuestIn"),
                                         QStringLiteral("DataresyncEnd")}));
    EXPECT_EQ(RootAttr(sink.received[1], QStringLiteral("SwapFlag")), QStringLiteral("Y"));
    EXPECT_EQ(RootAttr(sink.received[1], QStringLiteral("GuestNum")), QStringLiteral("4711"));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SimDriverTest, ThePmsAnswersItsRequestsWithTheirReplies)
{
    struct Case
    {
        const char *request;
        const char *reply;
        const char *field;
        const char *value;
    };
    const Case cases[] = {
        {"<PostInquiry xmlns=\"x-schema:PostInquirySchema_I\" WSNum=\"4\"/>", "PostList", "WSNum", "4"},
        {"<GuestBillRequest xmlns=\"x-schema:GuestBillRequestSchema_I\" GuestNum=\"9\"/>", "GuestBillBalance",
         "GuestNum", "9"},
        {"<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" RoomNum=\"305\" PostType=\"1\"/>", "PostAnswer", "RoomNum", "305"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        start(QStringLiteral("PMS1"), 0);
        send(QString::fromLatin1(c.request));
        for (const auto &e : sink.errors)
            ADD_FAILURE() << e.descr.toStdString();
        ASSERT_EQ(sink.roots(), QStringList{QString::fromLatin1(c.reply)});
        EXPECT_EQ(RootAttr(sink.received[0], QString::fromLatin1(c.field)), QString::fromLatin1(c.value));
    }
}

TEST_F(SimEftTest, ACustomerCardAsksForASwipeAndTheReplyCarriesTheTrack)
{
    ScriptedSwipe swipe;
    swipe.texts = {QString(), QStringLiteral("noise:"), QStringLiteral("TRACK"), QStringLiteral("TRACK3DATA?")};
    install(&swipe);
    start(QStringLiteral("QOR1"), 0);
    send(cardSettlement(QStringLiteral("6712345678901234"), QStringLiteral("1299")));
    EXPECT_EQ(swipe.captions, QStringList{QStringLiteral("Please swipe the card !")});
    EXPECT_EQ(swipe.clears, 1);
    EXPECT_FALSE(swipe.shown);
    ASSERT_EQ(sink.roots(), QStringList{QStringLiteral("CcSettl")});
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("Track3")), QStringLiteral("TRACK3DATA"));
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("CardType")), QStringLiteral("CH"));
    EXPECT_EQ(form.findControl(QStringLiteral("timQOR1Sim")), nullptr);
    // What went down the link is the request as the controller gave it.
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_FALSE(sink.sent[0].contains(QStringLiteral("TRACK3DATA")));
}

TEST_F(SimEftTest, ASwipeTimesOutAfterTheSwipeTimeOut)
{
    ScriptedSwipe swipe;
    install(&swipe);
    set(typePath(QStringLiteral("QOR1"), QStringLiteral("SIM_EFT")), QStringLiteral("SwipeTimeOut"), QStringLiteral("15000"));
    start(QStringLiteral("QOR1"), 0);
    const qint64 before = loop.monotonicMs();
    send(cardSettlement(QStringLiteral("6712345678901234"), QStringLiteral("1299")));
    const qint64 waited = loop.monotonicMs() - before;
    EXPECT_GE(waited, 15000);
    EXPECT_LE(waited, 15200);
    EXPECT_EQ(swipe.progress, 100);
    ASSERT_EQ(sink.roots(), QStringList{QStringLiteral("CcSettl")});
    const QString track3 = RootAttr(sink.received[0], QStringLiteral("Track3"));
    EXPECT_TRUE(track3.isEmpty() || track3 == QStringLiteral("<absent>")) << track3.toStdString();
    EXPECT_EQ(form.findControl(QStringLiteral("timQOR1Sim")), nullptr);
}

TEST_F(SimEftTest, LinkEndDuringASwipeEndsTheSwipe)
{
    ScriptedSwipe swipe;
    install(&swipe);
    start(QStringLiteral("QOR1"), 0);
    bool ended = false;
    swipe.onLook = [&] {
        if (ended)
            return;
        ended = true;
        send(linkRecord(QStringLiteral("LinkEnd")));
    };
    const qint64 before = loop.monotonicMs();
    send(cardSettlement(QStringLiteral("6712345678901234"), QStringLiteral("1299")));
    EXPECT_LT(loop.monotonicMs() - before, 1000);
    EXPECT_FALSE(swipe.shown);
    EXPECT_EQ(form.findControl(QStringLiteral("timQOR1Sim")), nullptr);
    EXPECT_EQ(sink.roots(), QStringList{QStringLiteral("CcSettl")});
}

TEST_F(SimEftTest, OtherCardsAndHeadlessRunsAskForNoSwipe)
{
    ScriptedSwipe swipe;
    install(&swipe);
    start(QStringLiteral("QOR1"), 0);
    send(cardSettlement(QStringLiteral("4012888888881881"), QStringLiteral("1299")));
    send(cardSettlement(QStringLiteral("6712345678901234"), QStringLiteral("0100")));
    send(QStringLiteral("<CcSettl xmlns=\"x-schema:CcSettlSchema_O\" CreditcardNum=\"6712345678901234\" "
                        "ExpyDate=\"1299\" Track3=\"GIVEN\" WSNum=\"3\"/>"));
    EXPECT_TRUE(swipe.captions.isEmpty());
    EXPECT_EQ(RootAttr(sink.received.last(), QStringLiteral("Track3")), QStringLiteral("GIVEN"));
    SimUserInput::install(nullptr);
    const qint64 before = loop.monotonicMs();
    send(cardSettlement(QStringLiteral("6712345678901234"), QStringLiteral("1299")));
    EXPECT_EQ(loop.monotonicMs(), before);
    EXPECT_EQ(sink.roots().size(), 4);
}

TEST_F(SimDriverTest, CardTypesComeFromTheNumberAndExpiredCardsHaveNone)
{
    loop.setWallClock(QDateTime(QDate(2099, 12, 15), QTime(12, 0)));
    struct Case
    {
        const char *number;
        const char *expiry;
        const char *type;
    };
    const Case cases[] = {
        {"EP1", "1299", "EP"}, {"6712", "1299", "CH"}, {"3412", "1299", "AX"}, {"3712", "1299", "AX"},
        {"3512", "1299", "JC"}, {"2512", "1299", "JC"}, {"5912", "1299", "MC"}, {"5212", "1299", "MC"},
        {"5412", "1299", "MC"}, {"4012", "1299", "VA"}, {"4912", "1299", "VA"}, {"3012", "1299", "DC"},
        {"3612", "1299", "DC"}, {"3812", "1299", "DC"}, {"1234", "1299", ""},   {"5012", "1299", ""},
        {"6712", "1199", ""},   {"6712", "0100", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseSimClass::GetCardType(QString::fromLatin1(c.number), QString::fromLatin1(c.expiry)),
                  QString::fromLatin1(c.type))
            << c.number << " " << c.expiry;
}

} // namespace
