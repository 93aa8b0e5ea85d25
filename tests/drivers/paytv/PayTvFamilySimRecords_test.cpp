// The simulation entries of the pay-TV record family (LDG and the types on
// its protocol, CBC, GSV and PPV, MOV): the record-entry form offers for an
// incoming action the sample device record of the driver's form of the
// family, chosen by the action's element, or the driver's record for every
// other action; what the user sends is shown on the monitor and received as
// if the head end had sent it. An outgoing action is offered as its
// document and what the user sends goes to Send.
#include "drivers/common/DriverRig.h"

#include "core/DateTimeFormat.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "layers/SimUserInput.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The form: records what it was offered and sends the reply when one is
// given, else the offered text unchanged.
class ScriptedForm : public SimUserInput
{
public:
    explicit ScriptedForm(const QString &reply = QString()) : m_reply(reply), m_previous(install(this)) {}
    ~ScriptedForm() override { install(m_previous); }
    QString EditRecord(const QString &text) override
    {
        offered.append(text);
        return m_reply.isEmpty() ? text : m_reply;
    }
    QStringList offered;

private:
    QString m_reply;
    SimUserInput *m_previous;
};

// The types' options that keep a check-in from waiting for the head end's
// acknowledgement.
QString NoVerWait(const QString &fktLogo)
{
    return fktLogo.startsWith(QLatin1String("LDG")) ? fktLogo + QStringLiteral("_Timeout_Waiting_For_VER=\"0\"")
                                                    : QString();
}

class PayTvFamilySimRecords : public DriverRig
{
protected:
    void startType(const QString &fktLogo)
    {
        driver.reset();
        host.queued.clear();
        start(fktLogo, RegisterPayTvDrivers, NoVerWait(fktLogo));
    }
    // The number (from 1) of the schema of the action in the document's
    // cache; 0 when it has none.
    static qint16 schemaNumber(XmlDocClass &doc, const QString &action)
    {
        for (qint16 number = 1; number <= doc.SchemaItemNum(); ++number) {
            if (doc.GetSchemaName(number - 1) == action + QStringLiteral("Schema_I")
                || doc.GetSchemaName(number - 1) == action + QStringLiteral("Schema_O"))
                return number;
        }
        return 0;
    }
    QStringList raised() const
    {
        QStringList actions;
        for (const QString &xml : sink.received)
            actions.append(ActionText(xml));
        return actions;
    }
};

// "{date}" and "{time}" stand for the moment of reception.
QStringList Expected(const std::vector<const char *> &actions)
{
    QStringList texts = ActionTexts(actions);
    for (QString &text : texts)
        text.replace(QStringLiteral("{date}"), GetDateYymmdd()).replace(QStringLiteral("{time}"), GetTimeHhnnss());
    return texts;
}

TEST_F(PayTvFamilySimRecords, TheFormOffersTheSampleOfTheActionAndTheDriverReceivesIt)
{
    const struct
    {
        const char *fktLogo;
        const char *action;
        const char *sample;
        std::vector<const char *> raised;
        std::vector<const char *> answered;
    } cases[] = {
        {"LDG", "GuestMessRequest", "S6179999MSGR101        1",
         {R"(<GuestMessRequest RoomNum="101" GuestNum="1" PostNum="S617" RequestType="0"/>)"}, {}},
        {"LDG", "GuestBillRequest", "S6179999DISP101        1",
         {R"(<PostInquiry PostInformation="1" MaximumGuestsNum="6" PostNum="S6179999DISP101   " RequestType="224"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="1" PostNum="S617"/>)"},
         {}},
        {"LDG", "DataResync", "S6179999INIT", {R"(<DataResync Date="{date}" Time="{time}" RequestType="296"/>)"},
         {"S6179999VER "}},
        {"LDG", "PostSimple", "S0019999POST101   26PayTV Chn. B    925",
         {R"(<PostSimple RoomNum="101" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925" PostType="C" PostNum="S0019999POST101   "/>)"},
         {}},
        // Every other action: the room-status request.
        {"LDG", "RoomEquipment", "S6069999STAT101   ",
         {R"(<PostInquiry PostInformation="101" MaximumGuestsNum="6" PostNum="S6069999STAT101   " RequestType="208"/>)"},
         {}},
        {"LDG", "WakeupResult", "S6069999STAT101   ",
         {R"(<PostInquiry PostInformation="101" MaximumGuestsNum="6" PostNum="S6069999STAT101   " RequestType="208"/>)"},
         {}},
        {"LDG_EMO", "PostSimple", "S0019999POST101   26PayTV Chn. B    925",
         {R"(<PostSimple RoomNum="101" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925" PostType="C" PostNum="S0019999POST101   "/>)"},
         {}},
        // GSV: room and register number right-aligned in 6.
        {"GSV", "GuestMessRequest", "S6179999MSGR   101     1",
         {R"(<GuestMessRequest RoomNum="101" GuestNum="1" PostNum="S617" RequestType="0"/>)"}, {}},
        {"GSV", "GuestBillRequest", "S6179999DISP   101     1",
         {R"(<PostInquiry PostInformation="1" MaximumGuestsNum="6" PostNum="S6179999DISP   101" RequestType="224"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="1" PostNum="S617"/>)"},
         {}},
        // No resynchronisation sample: the status request.
        {"GSV", "DataResync", "S6069999STAT101   ",
         {R"(<PostInquiry PostInformation="101" MaximumGuestsNum="6" PostNum="S6069999STAT101   " RequestType="208"/>)"},
         {}},
        {"PPV", "PostSimple", "S0019999POST101   26PayTV Chn. B    925",
         {R"(<PostSimple RoomNum="101" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925" PostType="C" PostNum="S0019999POST101   "/>)"},
         {}},
        // CBC: room and guest number right-aligned in 8, a head of 28.
        {"CBC", "GuestMessRequest", "S7899999MSGR     102     120",
         {R"(<GuestMessRequest RoomNum="102" GuestNum="120" PostNum="S7899999MSGR     102     120" RequestType="0"/>)"},
         {}},
        {"CBC", "GuestBillRequest", "S7899999DISP     101     118",
         {R"(<PostInquiry PostInformation="118" MaximumGuestsNum="1" PostNum="S7899999DISP     101     118" RequestType="224"/>)"},
         {}},
        {"CBC", "PostSimple", "S0019999POST     101       126PayTV Ch   925",
         {R"(<PostSimple RoomNum="101" GuestNum="1" SalesOutlet="26" ClearText="PayTV Ch" TotalAmount="925" PostType="C" PostNum="S0019999POST     101       1"/>)"},
         {}},
        {"CBC", "DataResync", "S6069999STAT101   ",
         {R"(<PostInquiry PostInformation="101" MaximumGuestsNum="6" PostNum="S6069999STAT101             " RequestType="208"/>)"},
         {}},
        // MOV: no envelope, room in 6 and guest in 7 filled with "0".
        {"MOV", "GuestMessRequest", "MSGR0001010035688",
         {R"(<GuestMessRequest RoomNum="101" GuestNum="35688" RequestType="0"/>)"}, {}},
        {"MOV", "GuestBillRequest", "DISP0001010035688",
         {R"(<PostInquiry PostInformation="35688" MaximumGuestsNum="6" PostNum="DISP0001010035688" RequestType="224"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="35688" PostNum="DISP0001010035688"/>)"},
         {}},
        {"MOV", "PostSimple", "POST000101003568826PayTV Ch 000925",
         {R"(<PostSimple RoomNum="101" SalesOutlet="26" ClearText="PayTV Ch" TotalAmount="925" PostType="C" PostNum="POST0001010035688"/>)"},
         {}},
        {"MOV", "PostInquiry", "STAT0001010000000",
         {R"(<PostInquiry PostInformation="101" MaximumGuestsNum="6" PostNum="STAT0001010000000" RequestType="208"/>)"},
         {}},
        // Every other action, the resynchronisation among them: a guest look-up.
        {"MOV", "DataResync", "LOOK0001010035688",
         {R"(<PostInquiry PostInformation="101" MaximumGuestsNum="6" PostNum="LOOK0001010035688" RequestType="208"/>)"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fktLogo) + " " + c.action);
        startType(QString::fromLatin1(c.fktLogo));
        qint16 number = schemaNumber(*driver->XmlIn(), QString::fromLatin1(c.action));
        ASSERT_GT(number, 0);
        ScriptedForm form;
        sink.clear();
        driver->ReadSimRec(number);
        EXPECT_EQ(form.offered, QStringList{QString::fromLatin1(c.sample)});
        EXPECT_EQ(sink.monTexts(MonRecSend), QStringList{QString::fromLatin1(c.sample)});
        EXPECT_EQ(raised(), Expected(c.raised));
        QStringList answered;
        for (const char *record : c.answered)
            answered.append(QString::fromLatin1(record));
        EXPECT_EQ(sink.sent + queued(), answered);
        EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
    }
}

TEST_F(PayTvFamilySimRecords, WhatTheUserSendsIsReceivedNotTheSample)
{
    const struct
    {
        const char *fktLogo;
        const char *edited;
    } cases[] = {
        {"LDG", "S6069999STAT202   "},
        {"GSV", "S6069999STAT202   "},
        {"CBC", "S6069999STAT     202"},
        {"MOV", "STAT0002020000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fktLogo);
        startType(QString::fromLatin1(c.fktLogo));
        const QString edited = QString::fromLatin1(c.edited);
        ScriptedForm form(edited);
        sink.clear();
        qint16 number = schemaNumber(*driver->XmlIn(), QStringLiteral("PostInquiry"));
        ASSERT_GT(number, 0);
        driver->ReadSimRec(number);
        ASSERT_EQ(form.offered.size(), 1);
        EXPECT_NE(form.offered.first(), edited);
        EXPECT_EQ(sink.monTexts(MonRecSend), QStringList{edited});
        ASSERT_EQ(RootNames(sink.received), QStringList{QStringLiteral("PostInquiry")});
        EXPECT_TRUE(sink.received.first().contains(QLatin1String(R"(PostInformation="202")")))
            << sink.received.first().toStdString();
    }
}

TEST_F(PayTvFamilySimRecords, AnOutgoingActionIsOfferedAsItsDocumentAndSent)
{
    const struct
    {
        const char *fktLogo;
        const char *record;
    } cases[] = {
        {"LDG", "00009999CHKI101   "},
        {"GSV", "00009999CHKI101   "},
        {"CBC", "00009999CHKI     101        "},
        {"MOV", "CHKI0001010000000"},
    };
    const QString edited = OutDoc(R"(<GuestIn RoomNum="101"/>)");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fktLogo);
        startType(QString::fromLatin1(c.fktLogo));
        ScriptedForm form(edited);
        sink.clear();
        qint16 number = schemaNumber(*driver->XmlOut(), QStringLiteral("GuestIn"));
        ASSERT_GT(number, 0);
        driver->WriteSimRec(number);
        ASSERT_EQ(form.offered.size(), 1);
        EXPECT_EQ(RootNames({WithoutSchemaRef(form.offered.first())}), QStringList{QStringLiteral("GuestIn")});
        EXPECT_EQ(sink.monTexts(MonXmlSend), QStringList{edited});
        EXPECT_EQ(sink.sent, QStringList{QString::fromLatin1(c.record)});
        EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
    }
}

} // namespace
