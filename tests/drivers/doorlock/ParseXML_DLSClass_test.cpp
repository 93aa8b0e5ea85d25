// The generic XML door-lock driver on the rig: action documents renamed for
// the lock system and back, its schema set by keying and tracks, the lock
// system's link start, refused link records and the whole-hotel
// resynchronisations it may ignore; the simulation entries in the lock
// system's form.
#include "drivers/doorlock/DoorLockRig.h"
#include "support/EntryForm.h"

#include "core/QorErrorModule.h"
#include "drivers/common/DriverTable.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Joins the documents into one string, so a test can compare a whole list with a single literal; a
// surplus document shows up as an extra part after " | ".
std::string Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

// Each test starts with the driver linked under default options. A test that needs other options
// calls begin() again, which restarts the driver and replaces describe.
class XmlDlsTest : public DoorLockRig
{
protected:
    void SetUp() override { begin(); }
    // Starts the driver and lets the lock system describe itself.
    void begin(const QString &options = QString())
    {
        start(QStringLiteral("XML_DLS"), RegisterDoorLockDrivers, options);
        // The link state is set by hand: LinkStart while the description arrives, then LinkAlive
        // for whatever the test sends next.
        host.linkState = LinkStart;
        describe = receive(QStringLiteral(R"(<LinkDescription VerNum="2.0" FktLogo="XML_DLS"/>)"));
        host.linkState = LinkAlive;
        // Drops what the link start left in the sink, so a test counts only its own records; the
        // answer to the description survives in describe.
        sink.clear();
    }
    QStringList describe;
};

TEST_F(XmlDlsTest, TheLockSystemsLinkDescriptionStartsTheLink)
{
    ASSERT_EQ(describe.size(), 8) << "description, three out, three in, LinkAlive";
    // The driver's own description adds InterfaceFamily and writes the attributes in alphabetical
    // order, unlike the one received.
    EXPECT_EQ(describe[0], QStringLiteral(R"(<LinkDescription FktLogo="XML_DLS" InterfaceFamily="DL" VerNum="2.0"/>)"));
    EXPECT_TRUE(describe[7].startsWith(QStringLiteral("<LinkAlive")));
    begin(QStringLiteral(R"(DlsType="RoomMove")"));
    EXPECT_EQ(describe.size(), 9) << "with the key data change";

    // The controller's link records.
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(send(QStringLiteral("<LinkEnd/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    // The same LinkEnd that vanished under LinkAlive is reported back as received once the host
    // has requested the end of the link.
    host.linkState = LinkEndReq;
    send(QStringLiteral("<LinkEnd/>"));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkEnd")));
    // RoomNum serves as a probe here: in an action document it would leave as RoomNumber.
    const QStringList sent = send(QStringLiteral(R"(<LinkAlive RoomNum="1"/>)"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(QStringLiteral(R"(RoomNum="1")"))) << "passed on without renaming";

    // Link records of the lock system are refused.
    for (const char *root : {"LinkAlive", "LinkStart", "LinkEnd"}) {
        receive(QStringLiteral("<%1/>").arg(QLatin1String(root)));
        ASSERT_EQ(sink.errors.size(), 1u) << root;
        EXPECT_EQ(sink.errors[0].number, Parse_NotSupported);
        // The text is compared to the letter, with the root element's name filled in, so rewording
        // the message in the driver fails here.
        EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Incomming \"%1\" are not supported").arg(QLatin1String(root)));
    }
}

TEST_F(XmlDlsTest, ActionDocumentsGoToTheLockSystemUnderItsNames)
{
    const QStringList sent = send(QStringLiteral(
        R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" PathId="2" RoomNum="101" GuestNum="77" GuestArrival="260105" GuestDeparture="260107" GuestShareflag="N" KeyType="N" KeyCoder="3" SuiteInfo="102" WSNum="4" ClearText=""/>)"));
    ASSERT_EQ(sent.size(), 1);
    // Names change while values stay: PathId 2 leaves as HotelId 2, GuestNum 77 as ReservationId
    // 77, GuestShareflag N as ActiveKeys N. The empty ClearText is packed away.
    EXPECT_EQ(
        ActionText(sent[0]),
        QStringLiteral(
            R"(<KeyRequest ActiveKeys="N" ArrivalDate="260105" DepartureDate="260107" HotelId="2" KeyCoder="3" KeyType="N" ReservationId="77" RoomNumber="101" SuiteInfo="102" WorkstationId="4"/>)"));
    // Checked on the raw document, because the comparison above sees only what ActionText returns.
    EXPECT_FALSE(sent[0].contains(QStringLiteral("xmlns")));

    // Unpacked, empty attributes go too.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("XmlPackEmptyAttr"), false, QStringLiteral("N"));
    // The setting is written after the driver has started, so Init runs again to make it take
    // effect.
    ASSERT_TRUE(driver->Init(col));
    const QStringList unpacked = send(QStringLiteral(
        R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" RoomNum="101" AnswerStat="OK" ClearText=""/>)"));
    ASSERT_EQ(unpacked.size(), 1);
    EXPECT_TRUE(unpacked[0].contains(QStringLiteral(R"(ClearText="")"))) << unpacked[0].toStdString();
    EXPECT_TRUE(unpacked[0].contains(QStringLiteral(R"(AnswerStatus="OK")")));
}

// One row: the driver is restarted with options, receives peer in the lock system's names and must
// hand on action in the controller's names.
struct InCase
{
    const char *options;
    const char *peer;
    const char *action;
};

TEST_F(XmlDlsTest, TheLockSystemsDocumentsBecomeActions)
{
    // With default options both tracks are left out of the answer. In row two Track1Type="DLS"
    // lets Track1 through, while the room-based lock system's ReservationId 77 yields no GuestNum.
    // In row three the article names are easily swapped: NumberOfArticles 2 becomes MinibarArtNum,
    // ArticleNumber 44 becomes MinibarArticle.
    const InCase cases[] = {
        {"",
         R"(<KeyAnswer AnswerStatus="OK" RoomNumber="101" WorkstationId="4" ReservationId="77" Track1="T1" Track2="T2" KeyCoder="3"/>)",
         R"(<KeyAnswer AnswerStat="OK" GuestNum="77" KeyCoder="3" RoomNum="101" WSNum="4"/>)"},
        {R"(DlsType="RoomBased" Track1Type="DLS")",
         R"(<KeyAnswer AnswerStatus="RY" RoomNumber="101" ReservationId="77" Track1="T1"/>)",
         R"(<KeyAnswer AnswerStat="RY" RoomNum="101" Track1="T1"/>)"},
        {"",
         R"(<PostSimple RoomNumber="101" RevenueCenter="5" NumberOfArticles="2" ArticleNumber="44" TotalAmount="350"/>)",
         R"(<PostSimple MinibarArtNum="2" MinibarArticle="44" RoomNum="101" SalesOutlet="5" TotalAmount="350"/>)"},
        {"", R"(<RoomEquipment RoomNumber="101" RoomStatus="2"/>)", R"(<RoomEquipment RoomNum="101" RoomStatus="2"/>)"},
    };
    for (const InCase &c : cases) {
        // A fresh start for each row keeps the options of row two from reaching row three.
        begin(QString::fromUtf8(c.options));
        EXPECT_EQ(Lines(receive(QString::fromUtf8(c.peer))), c.action);
        EXPECT_TRUE(sink.errors.empty()) << c.peer << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // No schema, or no document at all: dropped without a word.
    EXPECT_TRUE(receive(QStringLiteral(R"(<DataResync/>)")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("not xml")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(XmlDlsTest, TracksGoOneWayByWhoWritesThem)
{
    // PMS marks a track that the controller writes and the lock system only gets; DLS marks the
    // opposite direction.
    begin(QStringLiteral(R"(Track1Type="PMS" Track2Type="DLS" Track3Type="PMS")"));
    const QStringList sent = send(QStringLiteral(
        R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="1" KeyType="N" WSNum="4" Track1="a" Track3="c"/>)"));
    ASSERT_EQ(sent.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_TRUE(sent[0].contains(QStringLiteral(R"(Track1="a")")));
    // Track2 is written by the lock system: the request may not carry it.
    send(QStringLiteral(
        R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="1" KeyType="N" WSNum="4" Track2="b"/>)"));
    EXPECT_EQ(sink.errors.size(), 1u) << Lines(sink.sent);
    // Inbound, a track of the wrong direction is no reason to refuse the document: Track3 is left
    // out and the rest of the answer arrives.
    EXPECT_EQ(Lines(receive(QStringLiteral(R"(<KeyAnswer AnswerStatus="OK" Track2="b" Track3="c"/>)"))),
              R"(<KeyAnswer AnswerStat="OK" Track2="b"/>)");
}

TEST_F(XmlDlsTest, AWholeHotelResyncIsIgnoredForAMinuteAfterTheLinkStart)
{
    begin(QStringLiteral(R"(DataResyncOption="2")"));
    // Under default options DataResync has no schema and is dropped silently, which would look
    // just like the ignoring tested here. A schema added by hand makes the option the deciding
    // factor.
    SchemaRow resync;
    resync.name = QStringLiteral("DataResyncSchema_I");
    SchemaAttribute room;
    room.name = QStringLiteral("RoomNum");
    SchemaAttribute guest;
    guest.name = QStringLiteral("GuestNum");
    resync.attributes = {room, guest};
    driver->XmlIn()->AddSchemaCache(resync.xdrText(), nullptr);
    // 30 s after the start is still inside the minute.
    loop.advance(30 * 1000);
    EXPECT_TRUE(receive(QStringLiteral("<DataResync/>")).isEmpty());
    // The monitor line proves that the option stopped the request, not a failed parse.
    EXPECT_TRUE(sink.hasMon(
        MonMessLvl3, QStringLiteral("Incoming DataResync request will be ignored (XmlConfig/DataResyncOption=\"2\")")));
    // A resync naming a room does not concern the whole hotel, so it passes even within the
    // minute.
    EXPECT_EQ(receive(QStringLiteral(R"(<DataResync RoomNumber="101"/>)")),
              QStringList{QStringLiteral(R"(<DataResync RoomNum="101"/>)")});
    // Now 90 s after the start, the same empty request goes through.
    loop.advance(60 * 1000);
    EXPECT_EQ(receive(QStringLiteral("<DataResync/>")), QStringList{QStringLiteral("<DataResync/>")});
}

TEST_F(XmlDlsTest, SimulationEntriesOfferTheLockSystemsForm)
{
    // Takes the place of the user at the entry form: offered collects each text shown, and edit
    // decides what comes back.
    EntryForm form;
    // An incoming sample is the lock system's document, received as if sent.
    qint16 answer = EntryForm::SchemaNumber(*driver->XmlIn(), QStringLiteral("KeyAnswerSchema_I"));
    ASSERT_GT(answer, 0);
    // Whatever room the sample holds becomes 205, so RoomNum="205" in the received action shows
    // that the edited text was used and then renamed.
    form.edit = [](QString text) {
        return text.replace(QRegularExpression(QStringLiteral(R"(RoomNumber="[^"]*")")),
                            QStringLiteral(R"(RoomNumber="205")"));
    };
    driver->ReadSimRec(answer);
    ASSERT_EQ(form.offered.size(), 1);
    const QString offered = form.offered[0];
    EXPECT_TRUE(offered.startsWith(QStringLiteral("<KeyAnswer "))) << offered.toStdString();
    for (const char *peerName :
         {"HotelId=\"", "RoomNumber=\"", "ReservationId=\"", "AnswerStatus=\"", "WorkstationId=\""})
        EXPECT_TRUE(offered.contains(QLatin1String(peerName))) << offered.toStdString() << " lacks " << peerName;
    EXPECT_FALSE(offered.contains(QStringLiteral("RoomNum=\"")));
    EXPECT_FALSE(offered.contains(QStringLiteral("xmlns")));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<KeyAnswer")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(RoomNum="205")"))) << sink.received[0].toStdString();
    EXPECT_TRUE(sink.errors.empty());
    QStringList shown;
    for (const MonLine &line : sink.mon)
        if (line.type == MonRecSend)
            shown.append(line.value.toString());
    // Exactly one line is shown, holding the edited text in the lock system's names and masked by
    // the driver. Calling edit again on the offered text rebuilds it, which works because edit
    // depends on its argument alone.
    EXPECT_EQ(shown, QStringList{driver->GetMonMask(Variant(form.edit(offered)))});

    // An outgoing one shows its empty attributes too (the driver packs) and
    // goes to the lock system as the user left it: not renamed again by Send.
    qint16 request = EntryForm::SchemaNumber(*driver->XmlOut(), QStringLiteral("KeyRequestSchema_O"));
    ASSERT_GT(request, 0);
    sink.clear();
    // Without an edit function the form returns the text as offered, so the document sent must
    // equal form.offered[1].
    form.edit = nullptr;
    driver->WriteSimRec(request);
    ASSERT_EQ(form.offered.size(), 2);
    for (const char *peerName : {"HotelId=\"", "RoomNumber=\"", "ArrivalDate=\"", "DepartureDate=\"", "ActiveKeys=\"",
                                 "LastName=\"", "FirstName=\"", "KeyType=\"", "ClearText=\""})
        EXPECT_TRUE(form.offered[1].contains(QLatin1String(peerName)))
            << form.offered[1].toStdString() << " lacks " << peerName;
    EXPECT_EQ(sink.sent, QStringList{form.offered[1]});
    sink.clear();
    // RoomNum is deliberately the controller's name: a second renaming in Send would turn it into
    // RoomNumber.
    form.edit = [](const QString &) { return QStringLiteral(R"(<KeyRequest RoomNum="101" KeyType="N"/>)"); };
    driver->WriteSimRec(request);
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral(R"(<KeyRequest RoomNum="101" KeyType="N"/>)")});

    // Cancel: nothing goes either way, nothing is shown.
    sink.clear();
    // A null string stands for the cancelled form.
    form.edit = [](const QString &) { return QString(); };
    driver->ReadSimRec(answer);
    driver->WriteSimRec(request);
    // One answer and two requests were offered before, and the two cancelled entries make five:
    // the form still opens, only its result is discarded.
    EXPECT_EQ(form.offered.size(), 5);
    EXPECT_TRUE(sink.sent.isEmpty() && sink.received.isEmpty() && sink.mon.empty());
}

} // namespace
