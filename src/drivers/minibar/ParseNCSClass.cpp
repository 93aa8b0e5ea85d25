// The Trackcard cashless driver.
#include "drivers/minibar/ParseNCSClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/minibar/MinibarProfile.h"
#include "embedded/NcsDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns guest actions into one-letter account records and incoming charge records into postings.
// sendAction takes the action's record once, picks the account and passes both to the three Send
// methods, which share one account key. The mode read by initOptions decides how many records
// result: with both accounts kept, each guest action sends one for the adult and then one for the
// kid. No account state is remembered between actions, so each record is built from the current
// action alone.
const QString Adult = QStringLiteral("0");
const QString Kid = QStringLiteral("1");

const DriverTable &ncsTable()
{
    static const DriverTable table(QStringLiteral("NCS"), data::NcsDriverTable, data::NcsDriverTableSize);
    return table;
}

DriverProfile ncsProfile()
{
    DriverProfile profile = MinibarProfile(QStringLiteral("ParseNCSClass"), QStringLiteral("1.0"), true);
    // Every action but the link's runs the keep step.
    profile.keepUnhandled = true;
    // Set on top of the shared minibar profile, so it has to follow the MinibarProfile call.
    return profile;
}

// An absent member reads as an empty text, which Number then turns into zeros.
QString Text(const ActionRecord &record, const char *name)
{
    const std::optional<Variant> value = record.member(QString::fromLatin1(name));
    return value ? value->toString() : QString();
}

// A guest or room number as the system keeps it: seven digits.
QString Number(const QString &text)
{
    return AlignRight(text, QStringLiteral("0"), 7, true);
}

// Account, guest, "01" and room make 17 characters: account 0, guest 123 and room 45 give
// "00000123010000045". Incoming charges have guest and room at the same places, so both sides must
// change together.
QString AccountKey(const ActionRecord &guest, const QString &account)
{
    return account + Number(Text(guest, "GuestNum")) + QStringLiteral("01") + Number(Text(guest, "RoomNum"));
}

} // namespace

ParseNCSClass::ParseNCSClass(QObject *parent) : DeviceDriverClass(ncsProfile(), ncsTable(), parent) {}

ParseNCSClass::~ParseNCSClass() = default;

void ParseNCSClass::initOptions()
{
    m_kidAccounts = numberOption(QStringLiteral("_KidAccounts"), std::nullopt);
}

bool ParseNCSClass::schemaCondition(const QString &name) const
{
    return name == QLatin1String("KidChoice") && m_kidAccounts == AdultOrKid;
}

void ParseNCSClass::SendCheckin(const ActionRecord &guest, const QString &account, qint32 &piResult)
{
    // Behind the key the account comes once more, followed by "-00000".
    sendRecord(u'I' + AccountKey(guest, account) + account + QStringLiteral("-00000"), piResult);
}

void ParseNCSClass::SendNameChange(const ActionRecord &guest, const QString &account, qint32 &piResult)
{
    // An empty class of service counts as "3" and so leads to "Z". The comparison is by text: only
    // exactly "0" gives "S".
    const QString service = DefaultIfEmpty(Text(guest, "ClassofService"), QStringLiteral("3"));
    sendRecord((service == QLatin1String("0") ? u'S' : u'Z') + AccountKey(guest, account), piResult);
}

void ParseNCSClass::SendCheckout(const ActionRecord &guest, const QString &account, qint32 &piResult)
{
    sendRecord(u'O' + AccountKey(guest, account), piResult);
}

// The reservation chooses the kid account by a DefRef1 beginning with "1".
QString ParseNCSClass::firstAccount(const ActionRecord &guest) const
{
    // The choice is read from the action now being sent, not from the record passed in, so this
    // gives the right account only while that guest's action is current.
    Q_UNUSED(guest);
    const QString choice = attr(QStringLiteral("DefRef1"));
    if (m_kidAccounts == AdultOrKid && HasText(Variant(choice)) && choice.startsWith(u'1'))
        return Kid;
    return Adult;
}

bool ParseNCSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        SendCheckin(guest, firstAccount(guest), piResult);
        // The adult account was opened just before, because firstAccount gives the kid account
        // only in AdultOrKid mode.
        if (m_kidAccounts == AdultAndKid)
            SendCheckin(guest, Kid, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        SendNameChange(guest, firstAccount(guest), piResult);
        if (m_kidAccounts == AdultAndKid)
            SendNameChange(guest, Kid, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        // The reservation's choice is not consulted here. In AdultOrKid mode both accounts are
        // closed, since which of them was opened is not kept.
        SendCheckout(guest, Adult, piResult);
        if (m_kidAccounts == AdultAndKid || m_kidAccounts == AdultOrKid)
            SendCheckout(guest, Kid, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseNCSClass::receiveRecord(const QString &record)
{
    if (record.startsWith(u'T')) {
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
        // The fields from the room on follow without gaps: 12 + 7 = 19 for the amount, 19 + 6 = 25
        // for the outlet and 25 + 2 = 27 for the time.
        SetRecAttr(posting, QStringLiteral("GuestNum"), GetField(record, 3, 7, true));
        SetRecAttr(posting, QStringLiteral("RoomNum"), GetField(record, 12, 7, true));
        SetRecAttr(posting, QStringLiteral("TotalAmount"), GetFieldEx(record, 19, 6, true, true));
        SetRecAttr(posting, QStringLiteral("SalesOutlet"), GetFieldEx(record, 25, 2, false, false));
        SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(record, 27, 29, 0));
        // Only a time is taken from the record, so the day of receipt becomes the posting date.
        SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
        raiseAction(posting);
    } else if (record.startsWith(u'E')) {
        // A record too short for the code gives an empty or shortened one, because mid does not
        // fail past the end. Records of other types are passed over silently.
        monitor(MonMessLvl2, QStringLiteral("Received error or warning - code: ") + record.mid(18, 2));
    }
}

} // namespace qor
