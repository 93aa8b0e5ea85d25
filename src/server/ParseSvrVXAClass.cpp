// The VXA posting link.
#include "server/ParseSvrVXAClass.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/AnswerStatus.h"
#include "actions/BuiltInSchemas.h"
#include "actions/XmlLogicModule.h"
#include "controller/QOR5Form.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/CollectionRoutines.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>
#include <limits>

namespace qor {

namespace {

const QString ClassName = QStringLiteral("ParseSvrVXAClass");
// The posting link carries no card data through the link security.
constexpr bool SwapsExpiry = false;
const QString DriverVersion = QStringLiteral("1.1");
const QString PingRecord = QStringLiteral(" 0") + QString(16, u' ');
const QString SystemName = QStringLiteral("Morvane") + QString(9, u' ');
const QChar Stx(0x02);
constexpr qint32 ResultFailed = 0x40;
constexpr qint32 StatusOk = 0;
constexpr qint32 StatusInvalidAccount = 8;
constexpr qint32 StatusNotEnabled = 10;
constexpr qint32 StatusGuestNotFound = 11;
constexpr qint32 StatusUnprocessible = 18;
constexpr int MaxAmountDigits = 9;

QString attr(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

void setAttr(ActionRecord &record, const QString &name, const QString &value)
{
    SetRecAttr(record, name, Variant(value));
}

ActionRecord globalRecord()
{
    return *ActionRecord::create(GlobalActionType);
}

// An amount's text as a number, a comma taken for the decimal point.
std::optional<double> amountNumber(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// An amount's text as a whole number of the smallest unit (halves to even);
// nothing for a text that is no number. A number beyond 64 bits is held at
// the nearer end of them: it is still a number, too long for any field and
// beyond the 32 bits of a sum, never an amount of 0.
std::optional<qint64> amountValue(const QString &text)
{
    const std::optional<double> value = amountNumber(text);
    if (!value)
        return std::nullopt;
    return RoundToIntegerWithin<qint64>(*value);
}

} // namespace

ParseSvrVXAClass::ParseSvrVXAClass(QObject *parent) : ParseLinkClass(ClassName, SwapsExpiry, parent) {}

ParseSvrVXAClass::~ParseSvrVXAClass()
{
    if (m_pollTimer)
        m_pollTimer->setEnabled(false);
}

// ------------------------------------------------------------------ init

bool ParseSvrVXAClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    try {
        initLinkObject(poComm);
        m_security.setObject(m_col, m_objName, m_parsePath, m_driverPath);

        m_pollTimer = GetLayerTimer(QStringLiteral("tim") + m_objName + QStringLiteral("Parse"), poComm,
                                    ClassName + QStringLiteral("/Init/"));
        m_pollTimer->setEnabled(false);
        disconnect(m_pollTimer, nullptr, this, nullptr);
        connect(m_pollTimer, &TimerControl::tick, this, [this] { pollTick(); });
        const QString pollTimer = ReadConf(m_driverPath, QStringLiteral("PollTimer"));
        bool numeric = false;
        const int interval = pollTimer.trimmed().toInt(&numeric);
        if (numeric) {
            if (interval < 0 || interval > 60000)
                throw RaisedError(Config_InvValue, QString(),
                                  QStringLiteral("Invalid PollTimer=\"%1\"").arg(pollTimer));
            m_pollTimer->setInterval(interval);
        }
        m_pollTickCount = 0;

        SetColItem(poComm, Variant(QStringLiteral("PROTEL ") + m_objName), QStringLiteral("PmsHotelId"));

        auto shortOption = [this](const char *name) {
            const QString text = ReadConf(m_driverPath, QLatin1String(name));
            bool ok = false;
            const int value = text.trimmed().toInt(&ok);
            if (!ok || value < 0 || value > std::numeric_limits<qint16>::max())
                throw RaisedError(Config_InvValue, QString(),
                                  QStringLiteral("Invalid %1=\"%2\"").arg(QLatin1String(name), text));
            return qint16(value);
        };
        m_pathId = shortOption("PathId");
        m_salesItemizerNum = shortOption("SalesItemizerNum");
        m_postInfoLength = shortOption("PostInfoLength");
        if (m_postInfoLength < 1)
            throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid PostInfoLength=\"0\""));
        m_guestNotFoundMess = ReadConf(m_driverPath, QStringLiteral("GuestNotFoundMess"));
        m_chargeSeparator = ReadConf(m_driverPath, QStringLiteral("ChargeSeparator"));
        m_chargeFormat = ReadConf(m_driverPath, QStringLiteral("ChargeFormat"));
        m_roomPaymethod = ReadConf(m_driverPath, QStringLiteral("RoomPaymethod"));
        m_ccPaymethod = ReadConf(m_driverPath, QStringLiteral("CcPaymethod"));

        m_amountDivisor = 1;
        QString decimals = GetListItem(m_chargeFormat, 1, QStringLiteral("."));
        decimals.remove(QLatin1Char('#'));
        if (!decimals.isEmpty()) {
            if (decimals.size() > 4)
                throw RaisedError(Config_InvValue, QString(),
                                  QStringLiteral("Overflow of ChargeFormat=\"%1\"").arg(m_chargeFormat));
            bool ok = false;
            const int divisor = (QStringLiteral("1") + decimals).toInt(&ok);
            if (ok && divisor != 0)
                m_amountDivisor = qint16(divisor);
        }

        const QString itemFormat = ReadConf(m_driverPath, QStringLiteral("PostListItemFormat"));
        const qsizetype guestAt = itemFormat.indexOf(QStringLiteral("GuestName"));
        const qsizetype roomAt = itemFormat.indexOf(QStringLiteral("RoomNum"));
        m_roomNumBeforeName = !(guestAt >= 0 && (roomAt < 0 || guestAt < roomAt));
        m_itemSeparator = itemFormat;
        m_itemSeparator.remove(QLatin1Char('"'));
        m_itemSeparator.remove(QStringLiteral("GuestName"));
        m_itemSeparator.remove(QStringLiteral("RoomNum"));

        // The link has no link description of its own peer: the layer's
        // starts as an empty one, which the controller completes and sends.
        if (m_xmlLinkDescription.Xml(false, true).isEmpty())
            CreateLinkXml(m_xmlLinkDescription, QStringLiteral("LinkDescription"));
        m_requests.clear();
        reportInitDone(DriverVersion);
        return true;
    } catch (const RaisedError &error) {
        return reportInitFailed(error);
    }
}

void ParseSvrVXAClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    if (poOutXml && poInXml)
        SetStdSchemaCache(*poInXml, *poOutXml);
}

// ------------------------------------------------------------------ send

void ParseSvrVXAClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    BusyScope busy(this);
    ensureDocuments();
    try {
        const QString root = loadXmlOut(psXmlOut);
        QString record;
        if (!XmlToVXA(m_xmlOut, record))
            return;
        if (root == QLatin1String("LinkDescription")) {
            sendLinkDescription();
        } else if (root == QLatin1String("Schema")) {
            sendSchema(piResult);
        } else if (root == QLatin1String("LinkEnd")) {
            const qint32 state = linkState();
            if (state == LinkStartReq || state == LinkEndReq) {
                CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
                OnReceived(&m_xmlIn);
            }
        } else if (!record.isEmpty()) {
            OnSend(record, piResult, QString());
        } else if (root != QLatin1String("LinkAlive") && root != QLatin1String("LinkStart")
                   && root != QLatin1String("DataThrough")) {
            answerUnsupported(root);
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/Send"), error.description(), QString(), -1);
        piResult |= ResultFailed;
    }
}

void ParseSvrVXAClass::answerUnsupported(const QString &root)
{
    QString replyName;
    QString requestName;
    if (GetActionReqType(Variant(ActionInPrefix + root), replyName, requestName) != ReqKind_DeviceRequest)
        return;
    OnMonDisplay(MonMessLvl2, QStringLiteral("Qor5 will create an unsuccessful \"%1\" reply").arg(replyName));
    ActionRecord reply = globalRecord();
    XmlToActionType(m_xmlOut, reply, CharSetArg());
    setAttr(reply, QStringLiteral("ActionName"), ActionOutPrefix + replyName);
    setAttr(reply, QStringLiteral("AnswerStat"), AnswerStatusToStr(StatusNotEnabled));
    setAttr(reply, QStringLiteral("ClearText"), GetAnswerStatusText(StatusNotEnabled, 0));
    setAttr(reply, QStringLiteral("BalanceAmount"), QStringLiteral("0"));
    raiseIn(reply);
}

void ParseSvrVXAClass::sendLinkDescription()
{
    const struct
    {
        XmlDocClass *doc;
        const char *name;
    } throughSchemas[] = {{&m_xmlOut, "DataThroughSchema_I"}, {&m_xmlIn, "DataThroughSchema_O"}};
    for (const auto &entry : throughSchemas) {
        const QString name = QLatin1String(entry.name);
        if (entry.doc->GetSchemaNum(name) >= 0)
            continue;
        entry.doc->AddSchemaCache(
            QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                           "<ElementType name=\"DataThrough\" model=\"closed\">"
                           "<AttributeType name=\"Cryptogram\" required=\"yes\"/><attribute type=\"Cryptogram\"/>"
                           "</ElementType></Schema>")
                .arg(name));
    }

    Variant requestValue;
    if (!m_xmlLinkDescription.Xml(false, true).isEmpty()) {
        m_xmlLinkDescription.SelectRootElement();
        requestValue = m_xmlLinkDescription.GetAttrNameVal(QStringLiteral("RequestType"));
    }
    if (!HasNumber(requestValue))
        return;
    const qint32 request = SetFlag(requestValue, 0, true);
    ActionRecord conf = globalRecord();
    setAttr(conf, QStringLiteral("ActionName"), QStringLiteral("LinkPmsConf"));
    setAttr(conf, QStringLiteral("Date"), GetXmlDate());
    setAttr(conf, QStringLiteral("Time"), GetXmlTime());
    if ((request & 0x1) && !m_roomPaymethod.isEmpty()) {
        QStringList methods;
        for (const QString &entry : m_roomPaymethod.split(QLatin1Char('|')))
            methods.append(entry.section(QLatin1Char(','), 0, 0));
        setAttr(conf, QStringLiteral("RoomPayMethod"), methods.join(QLatin1Char(',')));
    }
    if (request & 0x10)
        setAttr(conf, QStringLiteral("DefRef3"), QStringLiteral("8.") + ProgramVersion());
    if (request & 0x20)
        setAttr(conf, QStringLiteral("DefRef4"), DriverVersion);
    if (request & 0x40) {
        setAttr(conf, QStringLiteral("PathId"), QString::number(m_pathId));
        QString routes = m_roomPaymethod;
        if (!m_ccPaymethod.isEmpty())
            routes = m_roomPaymethod.isEmpty() ? m_ccPaymethod : m_roomPaymethod + QLatin1Char('|') + m_ccPaymethod;
        setAttr(conf, QStringLiteral("DefRef6"), routes);
    }
    if (request & 0x400) {
        QString flags = AddListItem(QString(), QStringLiteral("PosGfnInPI:1"), QStringLiteral("|"));
        setAttr(conf, QStringLiteral("DefRef9"),
                AddListItem(flags, QStringLiteral("PmsPrnConf:0"), QStringLiteral("|")));
    }
    if (request & 0x800)
        setAttr(conf, QStringLiteral("DefRef10"), GetColItem(*m_col, QStringLiteral("PmsHotelId")).toString());
    raiseIn(conf);
}

void ParseSvrVXAClass::sendSchema(qint32 &piResult)
{
    const qint32 state = linkState();
    if (state != LinkAlive)
        refuseSchemaSend(state, piResult);
    const QString text = m_xmlOut.Xml(true, true);
    m_xmlOut.SelectRootElement();
    const QString name = m_xmlOut.GetAttrNameVal(QStringLiteral("name")).toString();
    const QString ending = name.right(2);
    if (ending != QLatin1String("_O"))
        m_xmlOut.AddSchemaCache(text);
    if (ending != QLatin1String("_I"))
        m_xmlIn.AddSchemaCache(text);
}

void ParseSvrVXAClass::raiseIn(const ActionRecord &record)
{
    if (ActionTypeToXml(record, m_xmlIn, CharSetArg()))
        OnReceived(&m_xmlIn);
}

// --------------------------------------------------------- actions to VXA

bool ParseSvrVXAClass::XmlToVXA(XmlDocClass &doc, QString &record)
{
    record.clear();
    doc.SelectRootElement();
    const QString root = doc.GetElementName();
    try {
        if (root == QLatin1String("LinkEnd") || root == QLatin1String("LinkDescription")
            || root == QLatin1String("Schema"))
            return true;
        if (root == QLatin1String("LinkStart") || root == QLatin1String("DataThrough")
            || root == QLatin1String("LinkAlive")) {
            record = PingRecord;
            return true;
        }
        if (root == QLatin1String("PostInquiry") || root == QLatin1String("PostRequest"))
            return buildRequest(doc, root, record);
        if (root == QLatin1String("GuestBillRequest") || root == QLatin1String("GuestCheckdetail")) {
            OnMonDisplay(MonMessLvl2, QStringLiteral("Action \"%1\" not supported").arg(root));
            return true;
        }
        throw RaisedError(Parse_NotSupported, QStringLiteral("XmlToVXA"),
                          QStringLiteral("Action \"%1\" not supported").arg(root));
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/XmlToVXA/") + error.source(), error.description(),
                QString(), -1);
        return false;
    }
}

QString ParseSvrVXAClass::wireWorkstation(const QString &wsNum)
{
    return AlignRight(wsNum, QStringLiteral(" "), 2, true).trimmed();
}

void ParseSvrVXAClass::expireRequests()
{
    const qint64 now = EventLoop::current().monotonicMs();
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (it->deadlineMs <= now)
            it = m_requests.erase(it);
        else
            ++it;
    }
}

bool ParseSvrVXAClass::buildRequest(XmlDocClass &doc, const QString &root, QString &record)
{
    ActionRecord request = *ActionRecord::create(ActionInPrefix + root);
    XmlToActionType(doc, request, CharSetArg());

    // One request per workstation and action waits for its answer, under
    // the two characters that name the workstation on the wire: a new
    // request replaces the one still waiting (so 5 and 105 share no entry,
    // 105 and 205 do).
    expireRequests();
    const QString wire = wireWorkstation(attr(request, QStringLiteral("WSNum")).trimmed());
    if (!checkPayMeth(request))
        return false;
    if (root == QLatin1String("PostInquiry")) {
        record = inquiryRecord(request);
    } else if (!postingRecord(request, record)) {
        return false;
    }
    m_requests.insert(wire + QLatin1Char('|') + root, {request, EventLoop::current().monotonicMs() + RequestTimeOutMs});
    return true;
}

bool ParseSvrVXAClass::checkPayMeth(const ActionRecord &record)
{
    const QString refusal = QStringLiteral("Qor5 will create an unsuccessful \"PostAnswer\"");
    const QString method = attr(record, QStringLiteral("PaymentMethod"));
    if (!method.isEmpty() && (!m_roomPaymethod.isEmpty() || !m_ccPaymethod.isEmpty())) {
        if (!CheckPayMethList(record, m_roomPaymethod) && !CheckPayMethList(record, m_ccPaymethod)) {
            OnError(Config_Global, ClassName + QStringLiteral("/CheckPayMeth"),
                    QStringLiteral("Missing definition of PaymentMethod=\"%1\"/[SalesOutlet=\"%2\"] in ConfigXml")
                        .arg(method, attr(record, QStringLiteral("SalesOutlet"))),
                    refusal, -1);
            refuse(record, StatusInvalidAccount);
            return false;
        }
    }
    if (record.typeName() == ActionInPrefix + QStringLiteral("PostRequest")) {
        const Variant item = GetRecAttr(record, QStringLiteral("PostListItemNum"));
        if (!HasNumber(item) || item.toString().trimmed().toDouble() > 9) {
            OnError(Parse_InvAttrValue, ClassName + QStringLiteral("/XmlToVXA"),
                    QStringLiteral("Invalid PostListItemNum=\"%1\" detected").arg(item.toString()), refusal, -1);
            refuse(record, StatusUnprocessible);
            return false;
        }
    }
    return true;
}

bool ParseSvrVXAClass::CheckPayMethList(const ActionRecord &record, const QString &list) const
{
    if (list.isEmpty())
        return false;
    const QString method = attr(record, QStringLiteral("PaymentMethod"));
    const QString outlet = attr(record, QStringLiteral("SalesOutlet"));
    for (const QString &entry : list.split(QLatin1Char('|'))) {
        if (entry.section(QLatin1Char(','), 0, 0) != method)
            continue;
        if (outlet.isEmpty() || !entry.contains(QLatin1Char(',')))
            return true;
        if (entry.section(QLatin1Char(','), 1).split(QLatin1Char(':')).contains(outlet))
            return true;
    }
    return false;
}

void ParseSvrVXAClass::refuse(const ActionRecord &request, qint32 status, const QString &clearText,
                              const QString &answerStat)
{
    ActionValue answer(globalRecord());
    CopyActionRec(ActionValue(request), answer);
    ActionRecord &reply = answer.record();
    setAttr(reply, QStringLiteral("ActionName"), ActionOutPrefix + QStringLiteral("PostAnswer"));
    setAttr(reply, QStringLiteral("PathId"), QString::number(m_pathId));
    setAttr(reply, QStringLiteral("AnswerStat"), answerStat.isEmpty() ? AnswerStatusToStr(status) : answerStat);
    setAttr(reply, QStringLiteral("ClearText"), clearText.isEmpty() ? GetAnswerStatusText(status, 0) : clearText);
    raiseIn(reply);
}

QString ParseSvrVXAClass::header(const ActionRecord &record) const
{
    return AlignRight(attr(record, QStringLiteral("WSNum")), QStringLiteral(" "), 2, true) + SystemName + Stx;
}

QString ParseSvrVXAClass::inquiryRecord(const ActionRecord &record) const
{
    return header(record) + QStringLiteral(" 1 ")
           + AlignLeft(attr(record, QStringLiteral("PostInformation")), QStringLiteral(" "), m_postInfoLength, true)
           + AlignRight(attr(record, QStringLiteral("PostNum")), QStringLiteral(" "), 4, true);
}

bool ParseSvrVXAClass::FormatPostAmount(qint64 amount, QString &text) const
{
    const qint64 units = amount / m_amountDivisor;
    // The digits without the sign, unsigned: the smallest amount of 64 bits
    // has no positive counterpart of its width.
    const quint64 rest = *CheckedAbs<quint64>(amount % m_amountDivisor);
    int decimals = 0;
    for (qint64 d = m_amountDivisor; d > 1; d /= 10)
        ++decimals;
    QString plain = QString::number(*CheckedAbs<quint64>(units));
    if (decimals > 0)
        plain += QLatin1Char('.') + QString::number(rest).rightJustified(decimals, u'0');
    if (amount < 0)
        plain.prepend(QLatin1Char('-'));
    text = FormatAmount(plain, m_chargeFormat.isEmpty() ? QStringLiteral("#0") : m_chargeFormat, 30, m_chargeSeparator);
    int digits = 0;
    for (QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    return digits <= MaxAmountDigits && text.size() <= AmountWidth;
}

bool ParseSvrVXAClass::amountField(const ActionRecord &record, const QString &first, int fromIndex, int toIndex,
                                   const QString &except, QString &field)
{
    const QString family = first.left(first.size() - QString::number(fromIndex - 1).size());
    qint64 sum = amountValue(attr(record, first)).value_or(0);
    for (int i = fromIndex; i <= toIndex; ++i) {
        const QString name = family + QString::number(i);
        if (name == except)
            continue;
        const Variant value = GetRecAttr(record, name);
        if (!HasNumber(value))
            continue;
        // Each amount added is a 32-bit integer and so is the sum: one that
        // does not fit is the overflow error of the posting, reported by
        // XmlToVXA, and nothing is sent.
        const std::optional<double> add = amountNumber(value.toString());
        sum = AddOrOverflow<qint32>(FitOrOverflow<qint32>(sum), add ? RoundToIntegerOrOverflow<qint32>(*add) : 0);
    }
    QString text;
    if (!FormatPostAmount(sum, text))
        return false;
    field = AlignRight(text, QStringLiteral(" "), AmountWidth, true);
    return true;
}

bool ParseSvrVXAClass::postingRecord(const ActionRecord &record, QString &text)
{
    auto right = [&record](const char *name, int width) {
        return AlignRight(attr(record, QLatin1String(name)), QStringLiteral(" "), width, true);
    };
    // Amounts this record has no field for would be lost on the way.
    for (const char *name : {"Tip"}) {
        const Variant value = GetRecAttr(record, QLatin1String(name));
        if (HasNumber(value) && amountValue(value.toString()).value_or(0) != 0) {
            OnError(
                Parse_InvAmntValue, ClassName + QStringLiteral("/XmlToVXA"),
                QStringLiteral("%1=\"%2\" cannot be posted over this link").arg(QLatin1String(name), value.toString()),
                QStringLiteral("Qor5 will create an unsuccessful \"PostAnswer\""), -1);
            refuse(record, StatusUnprocessible);
            return false;
        }
    }

    QString out
        = header(record) + QStringLiteral(" 2 ")
          + AlignLeft(attr(record, QStringLiteral("PostInformation")), QStringLiteral(" "), m_postInfoLength, true)
          + QString(4, u' ') + AlignLeft(attr(record, QStringLiteral("GuestName")), QStringLiteral(" "), 16, true)
          + attr(record, QStringLiteral("PostListItemNum")).trimmed() + right("CheckNum", 4) + right("CheckNum", 4)
          + right("Covers", 3) + right("SalesOutlet", 3) + right("ServingTime", 4) + right("UserID", 4)
          + right("PostType", 4) + right("PaymentMethod", 3);

    struct Field
    {
        QString first;
        int from;
        int to;
        QString except;
    };
    QList<Field> fields = {{QStringLiteral("TotalAmount"), 1, 0, QString()}};
    const int subtotals = m_salesItemizerNum == 4 ? 4 : m_salesItemizerNum == 8 ? 8 : 16;
    for (int i = 1; i < subtotals; ++i)
        fields.append({QStringLiteral("Subtotal%1").arg(i), 1, 0, QString()});
    fields.append({QStringLiteral("Subtotal%1").arg(subtotals), subtotals + 1, 63, QString()});
    fields.append({QStringLiteral("Discount1"), 2, 63, QString()});
    fields.append({QStringLiteral("ServiceCharge1"), 2, 63, QStringLiteral("ServiceCharge11")});
    fields.append({QStringLiteral("ServiceCharge11"), 1, 0, QString()});
    const int taxes = m_salesItemizerNum <= 8 ? 4 : 8;
    for (int i = 1; i < taxes; ++i)
        fields.append({QStringLiteral("Tax%1").arg(i), 1, 0, QString()});
    fields.append({QStringLiteral("Tax%1").arg(taxes), taxes + 1, 63, QString()});

    for (const Field &f : fields) {
        QString field;
        if (!amountField(record, f.first, f.from, f.to, f.except, field)) {
            OnError(Parse_InvAmntValue, ClassName + QStringLiteral("/XmlToVXA"),
                    QStringLiteral("Amount of %1 does not fit its field").arg(f.first),
                    QStringLiteral("Qor5 will create an unsuccessful \"PostAnswer\""), -1);
            refuse(record, StatusUnprocessible);
            return false;
        }
        out += field;
    }
    QString zero;
    FormatPostAmount(0, zero);
    text = out + AlignRight(zero, QStringLiteral(" "), AmountWidth, true);
    return true;
}

// --------------------------------------------------------- VXA to actions

void ParseSvrVXAClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    ensureDocuments();
    try {
        ActionRecord record = globalRecord();
        try {
            VXAToActionType(psBuffer, record);
            const QString name = attr(record, QStringLiteral("ActionName"));
            if (name != QLatin1String("LinkAlive") && name != ActionOutPrefix + QStringLiteral("DataThrough")
                && name != ActionOutPrefix + QStringLiteral("PostList")
                && name != ActionOutPrefix + QStringLiteral("PostAnswer"))
                throw RaisedError(Parse_NotSupported, QStringLiteral("VXAToXml"),
                                  QStringLiteral("RecordType \"%1\" not supported").arg(name));
            ActionTypeToXml(record, m_xmlIn, CharSetArg());
        } catch (const RaisedError &error) {
            OnError(error.number(), ClassName + QStringLiteral("/VXAToXml/") + error.source(), error.description(),
                    QString(), -1);
            return;
        }
        m_xmlIn.SelectRootElement();
        const QString root = m_xmlIn.GetElementName();
        if (root == QLatin1String("LinkAlive")) {
            OnReceived(&m_xmlIn);
            if (m_pollTimer && m_pollTimer->interval() >= 1 && !m_pollTimer->isEnabled()) {
                m_pollTickCount = 0;
                m_pollTimer->setEnabled(true);
            }
        } else if (root == QLatin1String("DataThrough")) {
            return;
        } else {
            if (m_xmlIn.SchemaName().isEmpty())
                throw RaisedError(Parse_Schema, QString(), QStringLiteral("No valid Schema for \"%1\"").arg(root));
            if (!m_xmlIn.XmlError().isEmpty())
                return;
            m_xmlIn.SelectRootElement();
            OnReceived(&m_xmlIn);
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/Received"), error.description(), QString(), -1);
    }
}

std::optional<ActionRecord> ParseSvrVXAClass::takeRequest(const QString &wsHeader, const QString &action)
{
    expireRequests();
    const auto it = m_requests.find(wsHeader + QLatin1Char('|') + action);
    if (it == m_requests.end())
        return std::nullopt;
    ActionRecord request = it->request;
    m_requests.erase(it);
    return request;
}

void ParseSvrVXAClass::readEntry(const QString &entry, ActionRecord &item, bool whole) const
{
    const QString &sep = m_itemSeparator;
    QString room;
    QString guest;
    if (m_roomNumBeforeName) {
        room = sep.isEmpty() ? entry : entry.section(sep, 0, 0);
        guest = entry;
        const qsizetype at = guest.indexOf(room + sep);
        if (at >= 0)
            guest.remove(at, room.size() + sep.size());
        while (guest.endsWith(QLatin1Char(' ')))
            guest.chop(1);
    } else {
        QStringList items = sep.isEmpty() ? QStringList{entry} : entry.split(sep);
        if (whole) {
            const QStringList firstItems
                = sep.isEmpty() ? QStringList{entry.left(m_postInfoLength)} : entry.left(m_postInfoLength).split(sep);
            room = items.value(firstItems.size() - 1);
        } else {
            room = items.last();
        }
        guest = entry;
        const qsizetype at = guest.indexOf(sep + room);
        if (at >= 0)
            guest.remove(at, sep.size() + room.size());
        while (guest.startsWith(QLatin1Char(' ')))
            guest.remove(0, 1);
        room = room.trimmed();
    }
    setAttr(item, QStringLiteral("RoomNum"), room);
    setAttr(item, QStringLiteral("GuestName"), guest);
}

void ParseSvrVXAClass::VXAToActionType(const QString &buffer, ActionRecord &record)
{
    int messType = 0;
    bool recognised = false;
    if (buffer.contains(QLatin1Char('0')) && buffer.size() < 23)
        recognised = true;
    const QStringList parts = buffer.split(Stx);
    QString message;
    QString wsHeader;
    if (parts.size() >= 2 && parts.at(1).size() >= 18) {
        message = parts.at(1);
        const Variant type(message.left(2));
        if (HasNumber(type)) {
            messType = message.left(2).trimmed().toInt();
            const QString ws = parts.at(0).left(2).trimmed();
            bool numeric = false;
            ws.toInt(&numeric);
            if (numeric) {
                wsHeader = ws;
                recognised = true;
            }
        }
        message.remove(0, 2);
    }
    if (!recognised)
        throw RaisedError(Parse_InvRecType, QStringLiteral("VXAToActionType"),
                          QStringLiteral("RecordType \"%1\" unknown").arg(buffer));

    auto common = [this, &wsHeader](ActionRecord &r, bool withWs) {
        setAttr(r, QStringLiteral("PathId"), QString::number(m_pathId));
        setAttr(r, QStringLiteral("PmsHotelId"), GetColItem(*m_col, QStringLiteral("PmsHotelId")).toString());
        if (withWs)
            setAttr(r, QStringLiteral("WSNum"), wsHeader);
    };

    if (messType == 0) {
        common(record, false);
        if (linkState() < 0) {
            setAttr(record, QStringLiteral("ActionName"), QStringLiteral("LinkAlive"));
            setAttr(record, QStringLiteral("Date"), GetXmlDate());
            setAttr(record, QStringLiteral("Time"), GetXmlTime());
        } else {
            setAttr(record, QStringLiteral("ActionName"), ActionOutPrefix + QStringLiteral("DataThrough"));
            setAttr(record, QStringLiteral("Cryptogram"), PingRecord);
        }
        return;
    }
    if (messType != 1 && messType != 2)
        throw RaisedError(Parse_InvRecType, QStringLiteral("VXAToActionType"),
                          QStringLiteral("MessType \"%1\" unknown").arg(messType));

    // The answer carries the request's own values back to its device.
    const QString action = messType == 1 ? QStringLiteral("PostInquiry") : QStringLiteral("PostRequest");
    if (const std::optional<ActionRecord> request = takeRequest(wsHeader, action)) {
        ActionValue answer(record);
        CopyActionRec(ActionValue(*request), answer);
        record = answer.record();
    }
    common(record, true);
    const QString pil = message.left(m_postInfoLength);

    if (messType == 1) {
        if (!m_guestNotFoundMess.isEmpty() && m_guestNotFoundMess != QLatin1String("???")
            && m_guestNotFoundMess == pil.trimmed()) {
            setAttr(record, QStringLiteral("ActionName"), ActionOutPrefix + QStringLiteral("PostAnswer"));
            setAttr(record, QStringLiteral("AnswerStat"), AnswerStatusToStr(StatusGuestNotFound));
            setAttr(record, QStringLiteral("ClearText"), pil);
            return;
        }
        setAttr(record, QStringLiteral("ActionName"), ActionOutPrefix + QStringLiteral("PostList"));
        const QString itemType = record.itemTypeOf(QStringLiteral("PostListItem"));
        QList<ActionRecord> items;
        QString data = message;
        while (data.size() >= m_postInfoLength) {
            ActionRecord item = *ActionRecord::create(itemType);
            setAttr(item, QStringLiteral("PathId"), QString::number(m_pathId));
            readEntry(data.left(m_postInfoLength), item, false);
            setAttr(item, QStringLiteral("GuestFormattedname"), attr(item, QStringLiteral("GuestName")));
            setAttr(item, QStringLiteral("GuestNum"), attr(item, QStringLiteral("RoomNum")));
            items.append(item);
            data.remove(0, m_postInfoLength);
        }
        record.setItemList(QStringLiteral("PostListItem"), items);
        return;
    }

    setAttr(record, QStringLiteral("ActionName"), ActionOutPrefix + QStringLiteral("PostAnswer"));
    if (message.startsWith(QLatin1Char('/'))) {
        const QString text = message.mid(1, m_postInfoLength - 1);
        setAttr(record, QStringLiteral("AnswerStat"), AnswerStatusToStr(StatusGuestNotFound));
        setAttr(record, QStringLiteral("ClearText"), text);
        if (!text.trimmed().isEmpty() && m_guestNotFoundMess.isEmpty()) {
            // Learnt for this run only: a text the PMS sends never goes into
            // the configuration.
            m_guestNotFoundMess = text.trimmed();
            OnMonDisplay(MonMessLvl2, QStringLiteral("GuestNotFoundMess=\"%1\" detected, used until the next start")
                                          .arg(m_guestNotFoundMess));
        }
    } else if (message.startsWith(QLatin1Char('?'))) {
        setAttr(record, QStringLiteral("AnswerStat"), AnswerStatusToStr(StatusUnprocessible));
        setAttr(record, QStringLiteral("ClearText"), GetAnswerStatusText(StatusUnprocessible, 0));
    } else {
        setAttr(record, QStringLiteral("AnswerStat"), AnswerStatusToStr(StatusOk));
        setAttr(record, QStringLiteral("ClearText"), GetAnswerStatusText(StatusOk, 0));
        readEntry(message, record, true);
    }
}

// ------------------------------------------------------------------ poll

void ParseSvrVXAClass::pollTick()
{
    if (linkState() != LinkAlive)
        return;
    try {
        if (++m_pollTickCount < 1000)
            return;
        m_pollTickCount = 0;
        ActionRecord poll = globalRecord();
        setAttr(poll, QStringLiteral("ActionName"), ActionInPrefix + QStringLiteral("DataThrough"));
        setAttr(poll, QStringLiteral("Cryptogram"), PingRecord);
        if (!ActionTypeToXml(poll, m_xmlOut, CharSetArg()))
            return;
        const QString xml = m_xmlOut.Xml(true, true);
        // The poll takes the controller's send path and comes back into Send.
        if (DriverHost *host = DriverHostOf(m_col)) {
            host->Send(xml, QOR5Form::PrioRouted);
        } else {
            qint32 result = 0;
            Send(xml, result);
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/PollTimer/") + error.source(), error.description(),
                QString(), -1);
    }
}

} // namespace qor
