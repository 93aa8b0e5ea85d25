// The simulated partner's replies to requests and its card swipe: the part
// of the simulated partner driver that answers every document that is not a
// link record.
#include "core/Rounding.h"
#include "simulator/ParseSimClass.h"

#include "monitor/MonLineTags.h"
#include "actions/ActionNames.h"
#include "core/ValueTests.h"
#include "core/AmountFormat.h"
#include "core/CollectionRoutines.h"
#include "core/EventLoop.h"
#include "core/RegionalSettings.h"
#include "core/TimerControl.h"
#include "monitor/MonHooks.h"
#include "core/RaisedError.h"
#include "layers/SimUserInput.h"
#include "actions/XmlLogicModule.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

constexpr qint32 ReqKindDeviceAnswerExpected = 3;
constexpr qint32 ReqKindIncomingRequest = 7;
// Pause of the swipe wait between looks at the track box.
constexpr int SwipePollMs = 10;

struct CardPrefix
{
    QStringList prefixes;
    QString type;
};

const QList<CardPrefix> &cardPrefixes()
{
    static const QList<CardPrefix> table = {
        {{QStringLiteral("EP")}, QStringLiteral("EP")},
        {{QStringLiteral("67")}, QStringLiteral("CH")},
        {{QStringLiteral("34"), QStringLiteral("37")}, QStringLiteral("AX")},
        {{QStringLiteral("35"), QStringLiteral("25")}, QStringLiteral("JC")},
        {{QStringLiteral("59"), QStringLiteral("52"), QStringLiteral("54")}, QStringLiteral("MC")},
        {{QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43"), QStringLiteral("44"),
          QStringLiteral("45"), QStringLiteral("46"), QStringLiteral("47"), QStringLiteral("48"), QStringLiteral("49")},
         QStringLiteral("VA")},
        {{QStringLiteral("30"), QStringLiteral("36"), QStringLiteral("38")}, QStringLiteral("DC")},
    };
    return table;
}

// The request fields that a reply takes over.
QSet<QString> replyFields(std::initializer_list<const char *> names)
{
    QSet<QString> fields;
    for (const char *name : names)
        fields.insert(QString::fromLatin1(name));
    return fields;
}

const QSet<QString> &deviceReplyFields()
{
    static const QSet<QString> fields = replyFields({
        "PathId",          "AudittrialNum",   "AuthNum",           "BatchNum",           "CardType",
        "CardUsage",       "CreditcardNum",   "ExpyDate",          "GuestGroupNum",      "GuestNum",
        "KeyCoder",        "RoomNum",         "SequenceNum",       "TotalAmount",        "Track2",
        "Track3",          "TransNum",        "WSNum",             "EquipmentStatus",    "EquipmentPoolId",
        "EquipmentNumber", "EquipmentOldStatus", "EquipmentOldPoolId", "EquipmentOldNumber",
    });
    return fields;
}

const QSet<QString> &pmsReplyFields()
{
    static const QSet<QString> fields = replyFields({
        "GuestNum", "RoomNum", "SequenceNum", "TotalAmount", "Track2", "Track3", "TransNum", "WSNum", "PostNum",
    });
    return fields;
}

bool rootHas(XmlDocClass &doc, const QString &name)
{
    doc.SelectRootElement();
    return !doc.GetAttrNameVal(name).isNull();
}

} // namespace

QString ParseSimClass::GetCardType(const QString &cardNum, const QString &expyDate)
{
    const QString start = cardNum.left(2);
    QString type;
    for (const CardPrefix &row : cardPrefixes()) {
        if (row.prefixes.contains(start)) {
            type = row.type;
            break;
        }
    }
    if (type.isEmpty())
        return type;
    // The expiry date is MMYY; as YYMM it compares with today as text.
    const QString expiry = expyDate.right(2) + expyDate.left(2);
    if (expiry < EventLoop::current().now().toString(QStringLiteral("yyMM")))
        return QString();
    return type;
}

Variant ParseSimClass::GetReqAttr(const QString &name)
{
    if (name == QLatin1String("CardType"))
        return Variant(GetCardType(GetXmlAttr(QStringLiteral("CreditcardNum"), m_xmlOut).toString(),
                                   GetXmlAttr(QStringLiteral("ExpyDate"), m_xmlOut).toString()));
    return GetXmlAttr(name, m_xmlOut);
}

// The request's action type from the schema it is bound to, else from the
// schema that its text names (a schema of the other cache). root is the
// name of the request's root element.
QString ParseSimClass::requestActionType(const QString &root)
{
    m_xmlOut.SelectRootElement();
    const QString schemaName = m_xmlOut.SchemaName();
    if (schemaName != m_lastRequestSchema || root != m_lastRequestRoot) {
        m_lastRequestType = ActionTypeOfDocument(schemaName, root);
        m_lastRequestSchema = schemaName;
        m_lastRequestRoot = root;
    }
    return m_lastRequestType.isEmpty() ? ActionTypeOfXmlText(m_xmlOut.Xml(false, true)) : m_lastRequestType;
}

void ParseSimClass::answerRequest(const QString &root)
{
    if (isPmsSide())
        answerAsPms(root);
    else
        answerAsDevice(root);
}

void ParseSimClass::answerAsDevice(const QString &root)
{
    if ((root == QLatin1String("CcSettl") || root == QLatin1String("CcPayOnly"))
        && GetReqAttr(QStringLiteral("CardType")).toString() == QLatin1String("CH")) {
        // The swiped track goes into the request, so that the reply takes it
        // over; what was passed down the link stays as it was.
        m_xmlOut.SelectRootElement();
        if (!HasValue(m_xmlOut.GetAttrNameVal(QStringLiteral("Track3")))) {
            // The swipe lets events run, and with them further documents
            // given to this driver; the request is taken up again after it.
            const QString request = m_xmlOut.Xml(false, true);
            const QString swiped = SwipeCard();
            m_xmlOut.LoadXml(request);
            m_xmlOut.SelectRootElement();
            m_xmlOut.SetAttrNameVal(QStringLiteral("Track3"), swiped);
        }
    }
    QString reply;
    std::optional<Variant> flags;
    if (root == QLatin1String("GuestIn") || root == QLatin1String("GuestOut")
        || root == QLatin1String("GuestdataChange")) {
        if (m_xmlIn.GetSchemaNum(QStringLiteral("RoomAssignmentSchema_I")) < 0
            || !HasValue(GetReqAttr(QStringLiteral("EquipmentStatus"))))
            return;
        reply = QStringLiteral("RoomAssignment");
    } else {
        const QString type = requestActionType(root);
        if (type.isEmpty())
            return;
        QString request;
        flags = GetXmlAttr(QStringLiteral("RequestType"), m_xmlOut);
        if (GetActionReqType(Variant(type), reply, request, *flags) != ReqKindDeviceAnswerExpected || reply.isEmpty())
            return;
    }
    if (reply != m_lastReply) {
        m_lastReplySchema = reply + QStringLiteral("Schema_I");
        m_lastReply = reply;
    }
    if (!buildReply(m_lastReplySchema, deviceReplyFields(), flags))
        return;
    if (reply == QLatin1String("CcCurrency") && rootHas(m_xmlIn, QStringLiteral("ForeignTotal"))) {
        const Variant total = GetReqAttr(QStringLiteral("TotalAmount"));
        const Variant rate = GetXmlAttr(QStringLiteral("CurrencyRate"), m_xmlIn);
        if (HasNumber(total, true) && HasNumber(rate, true)) {
            const double foreign = *total.numericForm() * *rate.numericForm();
            m_xmlIn.SelectRootElement();
            m_xmlIn.SetAttrNameVal(QStringLiteral("ForeignTotal"),
                                   FormatAmount(Variant(foreign).toString(), QStringLiteral("#0.00##"), 29,
                                                GetNumSeparator()));
        }
    }
    if (reply == QLatin1String("RoomAssignment")
        && !GetReqAttr(QStringLiteral("EquipmentStatus")).toString().contains(QLatin1Char('1'))
        && SchemaHasAttr(m_xmlIn, QStringLiteral("RoomAssignmentSchema_I"), QStringLiteral("GuestPin"))) {
        m_xmlIn.SelectRootElement();
        m_xmlIn.SetAttrNameVal(QStringLiteral("GuestPin"), QString());
    }
    DeliverXmlIn();
}

void ParseSimClass::answerAsPms(const QString &root)
{
    const QString type = requestActionType(root);
    if (type.isEmpty())
        return;
    QString reply;
    QString request;
    if (GetActionReqType(Variant(type), reply, request) != ReqKindIncomingRequest || reply.isEmpty())
        return;
    if (!buildReply(reply + QStringLiteral("Schema_O"), pmsReplyFields()))
        return;
    DeliverXmlIn();
    if (reply != QLatin1String("DataresyncStart"))
        return;
    const QString guestIn = QStringLiteral("GuestInSchema_O");
    Variant noRequestType;
    if (ensureInSchema(guestIn) && CreateActionXml(guestIn, m_xmlIn, true, noRequestType)) {
        if (SchemaHasAttr(m_xmlIn, guestIn, QStringLiteral("SwapFlag"))) {
            m_xmlIn.SelectRootElement();
            m_xmlIn.SetAttrNameVal(QStringLiteral("SwapFlag"), QStringLiteral("Y"));
        }
        DeliverXmlIn();
    }
    const QString end = QStringLiteral("DataresyncEndSchema_O");
    Variant endRequestType = GetXmlAttr(QStringLiteral("RequestType"), m_xmlIn);
    if (ensureInSchema(end) && CreateActionXml(end, m_xmlIn, true, endRequestType))
        DeliverXmlIn();
}

// Replies are raised upward, so their schemas belong to moXmlIn's cache. A
// set loaded the other way round (a PMS-side object whose caches hold the
// schemas by their names' direction) has it in moXmlOut's cache; it is then
// copied over.
bool ParseSimClass::ensureInSchema(const QString &schemaName)
{
    if (m_xmlIn.GetSchemaNum(schemaName) >= 0)
        return true;
    const QString text = m_xmlOut.GetSchemaNum(schemaName) >= 0 ? m_xmlOut.GetSchemaNameXml(schemaName) : QString();
    if (text.isEmpty())
        return false;
    QString errorText;
    return m_xmlIn.AddSchemaCache(text, &errorText) == 0 && m_xmlIn.GetSchemaNum(schemaName) >= 0;
}

bool ParseSimClass::buildReply(const QString &schemaName, const QSet<QString> &fields,
                               const std::optional<Variant> &requestFlags)
{
    Variant requestType = requestFlags ? *requestFlags : GetXmlAttr(QStringLiteral("RequestType"), m_xmlOut);
    if (!HasValue(requestType))
        requestType = Variant();
    // A reply field that the reply's schema declares on its root takes the
    // request's value when that has one; the counters number the reply.
    const ActionRootValue takeOver = [&](const QString &field, QString &value) {
        if (!fields.contains(field))
            return;
        if (field == QLatin1String("AuthNum")) {
            value = QLatin1Char('A') + QString::number(m_authCounter);
        } else if (field == QLatin1String("TransNum")) {
            value = QLatin1Char('T') + QString::number(m_transCounter);
        } else if (field == QLatin1String("CardType")) {
            QString cardType = GetReqAttr(field).toString();
            if (!cardType.isEmpty())
                value = std::move(cardType);
        } else {
            // The request's root is its current item (selected below).
            const Variant requested = m_xmlOut.GetAttrNameVal(field);
            if (HasValue(requested))
                value = requested.toString();
        }
    };
    m_xmlOut.SelectRootElement();
    // The schema is looked for in the other cache only when moXmlIn lacks it.
    const bool made = CreateActionXml(schemaName, m_xmlIn, true, requestType, takeOver)
                      || (ensureInSchema(schemaName) && CreateActionXml(schemaName, m_xmlIn, true, requestType, takeOver));
    if (!made) {
        OnMonDisplay(MonMessLvl2, QStringLiteral("Schema: \"") + schemaName
                                     + QStringLiteral("\" not defined. Create Reply impossible!"));
        return false;
    }
    // Counted for every reply, whether its schema has the field or not.
    if (fields.contains(QStringLiteral("AuthNum")))
        ++m_authCounter;
    if (fields.contains(QStringLiteral("TransNum")))
        ++m_transCounter;
    m_xmlIn.SelectRootElement();
    return true;
}

// The swipe window waits for the track-3 header, then for the terminator;
// each tick of the simulation timer moves its progress bar, and when the bar
// is full the swipe has timed out. Without a swipe window (headless) no
// card is swiped.
QString ParseSimClass::SwipeCard()
{
    m_swipeInProgress = true;
    m_swipeEnd = QStringLiteral("100");
    m_swipeProgress = 0;
    TimerControl *timer = simTimer();
    timer->setInterval(RoundToIntegerWithin<qint32>(m_swipeTimeOut / 100.0f).value_or(0));
    timer->setEnabled(false);
    SimUserInput &input = SimUserInput::current();
    QString result;
    if (input.ShowSwipe(QStringLiteral("Please swipe the card !"))) {
        input.SetSwipeProgress(0);
        timer->setEnabled(true);
        const qint32 end = m_swipeEnd.toInt();
        // A LinkEnd during the wait removes the timer and ends the swipe.
        auto timedOut = [&] { return !m_simTimer || !m_swipeInProgress || m_swipeProgress >= end || MonStartStopReq() != 0; };
        bool headerSeen = false;
        while (true) {
            EventLoop::current().pump(SwipePollMs);
            if (timedOut())
                break;
            const QString track = input.SwipeTrack();
            if (!headerSeen) {
                if (track.contains(m_track3Header, Qt::CaseInsensitive)) {
                    input.ClearSwipeTrack();
                    headerSeen = true;
                }
                continue;
            }
            const qsizetype at = track.indexOf(m_track3Terminator, 0, Qt::CaseInsensitive);
            if (at >= 0) {
                result = track.left(at);
                break;
            }
        }
        input.HideSwipe();
    }
    if (m_simTimer)
        m_simTimer->setEnabled(false);
    dropSimTimer();
    m_swipeInProgress = false;
    return result;
}

} // namespace qor
