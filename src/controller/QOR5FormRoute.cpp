// The link controller's routing step: which objects of the other side a
// received record goes to. A device object with one PMS sends everything to
// its default PMS object; with several it decides per record by path number,
// by the prefix of a reference number, by extension, by payment method and
// sales outlet, by the guest list an inquiry returned, or sends the record to
// every PMS that is alive, and keeps the bookkeeping that lets the answers of
// several PMS be merged and postings be cross-posted. A PMS object routes by
// one configured attribute of the record.
//
// Record values that become names of configuration attributes ("PathId<n>",
// "<RouteBy><value>") are checked to be plain numbers or names first: a bad
// one is reported and the record still gets an answer.
#include "controller/QOR5Form.h"
#include "controller/MultiPmsAnswers.h"
#include "controller/RootAttrValues.h"
#include "controller/RouteValues.h"
#include "controller/SettingValues.h"

#include "actions/ActionNames.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/ActionViews.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QRegularExpression>
#include <QStringBuilder>

using namespace Qt::StringLiterals;

namespace qor {

namespace {

const QString kSource = QStringLiteral("QOR5Form/GetRouteDest");
const QString kSep = QStringLiteral("|");
const QString kKeySep = QStringLiteral("||");

bool isNonZeroNumber(const QString &s)
{
    return HasNumber(Variant(s), false);
}

} // namespace

qint32 QOR5Form::GetObjLinkState(const QString &psObjName) const
{
    const QString kind = psObjName.left(3);
    if (kind != QStringLiteral("PMS") && kind != QStringLiteral("QOR"))
        return LinkCommOff;
    return m_host->ObjLinkState(psObjName);
}

QString QOR5Form::GetPathIdList(QString &psObjName) const
{
    if (psObjName.isEmpty())
        psObjName = msObjName;
    const QString path = GetObjPath(psObjName) + QStringLiteral("/@*");
    QString list;
    for (qint32 i = 0;; ++i) {
        QString name;
        ReadConfItem(path, i, name);
        if (name.isEmpty())
            break;
        if (!name.startsWith(QStringLiteral("PathId")) || name == QStringLiteral("PathIdX"))
            continue;
        const QString n = name.mid(6);
        if (n.isEmpty()) {
            if (!list.isEmpty())
                list += kSep;
            continue;
        }
        if (IsPathNumber(n))
            list = AddListItem(list, n, kSep);
    }
    return list;
}

QString QOR5Form::pathIdObject(const QString &psPathId, bool pbMustExist) const
{
    return ReadConf(msObjPath, QStringLiteral("PathId") + psPathId, !pbMustExist);
}

QString QOR5Form::alivePmsList() const
{
    const qint32 pmsNum = PmsObjectCount(moPropertyCol);
    QString list;
    for (qint32 i = 1; i <= pmsNum; ++i) {
        const QString name = QStringLiteral("PMS") + QString::number(i);
        if (GetObjLinkState(name) == LinkAlive)
            list = AddListItem(list, name, kSep);
    }
    return list;
}

Variant QOR5Form::GetRouteDest(XmlDocClass &poXmlRec, QString &psErrAction)
{
    psErrAction.clear();
    poXmlRec.SelectRootElement();
    if (isDevice())
        return routeDevice(poXmlRec, psErrAction);
    if (isPms())
        return routePms(poXmlRec, psErrAction);
    return Variant();
}

// The values of a device record that its routing reads.
struct QOR5Form::DeviceRoute
{
    QString name;
    bool posting = false;
    QString origin;
    QString postListItemNum;
    QString paymentMethod;
    QString postInformation;
    QString extNum;
    // The record's path number, translated by the node's SetPathId<x>; the
    // routing may set or clear it.
    QString pathId;
    QString requestTypeText;
    // The search mode: the bits of the record's request type a posting
    // routes by (15 for all), 16 | 512 for an extension.
    qint32 mode = 0;
};

QOR5Form::DeviceRoute QOR5Form::deviceRouteOf(XmlDocClass &poXmlRec)
{
    DeviceRoute r;
    r.name = poXmlRec.GetElementName();
    r.posting = r.name.startsWith(QStringLiteral("Post"));

    // The root's attributes in one pass; GetPathId may name one more.
    const QString &getPathId = m_getPathId.text(msObjPath);
    const RootAttrValues attrs(poXmlRec,
                               {"WSNum"_L1, "SalesOutlet"_L1, "UserID"_L1, "PostListItemNum"_L1,
                                "PaymentMethod"_L1, "PostInformation"_L1, "ExtNum"_L1, "PathId"_L1,
                                "RequestType"_L1},
                               IsPlainName(getPathId) ? getPathId : QString());
    // The origin: the first of the workstation's attributes with a value.
    for (QLatin1StringView field : {"WSNum"_L1, "SalesOutlet"_L1, "UserID"_L1}) {
        const QString &v = attrs.text(field);
        if (!v.isEmpty()) {
            r.origin = field % QStringLiteral("=\"") % v % QLatin1Char('"');
            break;
        }
    }
    r.postListItemNum = attrs.text("PostListItemNum"_L1);
    r.paymentMethod = attrs.text("PaymentMethod"_L1);
    r.postInformation = attrs.text("PostInformation"_L1);
    r.extNum = attrs.text("ExtNum"_L1);

    r.pathId = attrs.text("PathId"_L1);
    if (!attrs.extraText().isEmpty())
        r.pathId = attrs.extraText();
    if (!r.pathId.isEmpty()) {
        for (qint32 i = 0;; ++i) {
            QString attr;
            const QString value = ReadConfItem(msObjPath + QStringLiteral("/@*"), i, attr);
            if (attr.isEmpty() || value.isEmpty())
                break;
            if (attr.startsWith(QStringLiteral("SetPathId")) && value == r.pathId) {
                r.pathId = attr.mid(9);
                break;
            }
        }
    }

    r.requestTypeText = attrs.text("RequestType"_L1);
    if (!HasNumber(Variant(r.requestTypeText), true))
        r.requestTypeText.clear();
    // Rounded half to even; one beyond 32 bits has no bits, as an absent one.
    const qint32 requestType = RoundToInteger<qint32>(Variant(r.requestTypeText)).value_or(0);
    if (r.posting
        && ((requestType & 2) || !r.paymentMethod.isEmpty() || !r.postListItemNum.isEmpty()
            || !r.postInformation.isEmpty())) {
        r.mode = requestType & ~(64 | 128 | 256);
        if (r.mode == 0)
            r.mode = 15;
    } else if (!r.extNum.isEmpty()) {
        r.mode = 16 | 512;
    }
    return r;
}

// An inquiry routed to one PMS is remembered for its answer.
void QOR5Form::rememberInquiry(DeviceRoute &r, XmlDocClass &poXmlRec, const QString &dest)
{
    QorQueueClass *inquiries = m_multiPms.InquiryQueue();
    if (r.name != QStringLiteral("PostInquiry") || !inquiries || dest.isEmpty())
        return;
    m_multiPms.ClearOrigin(*inquiries, r.origin);
    inquiries->SetQueue(Variant(poXmlRec.Xml(false)), Variant(dest + kKeySep + r.origin), true, 1);
}

// A path number from a record value that cannot name an attribute: the
// record goes to the default object, so that it is still answered.
QString QOR5Form::badPathId(DeviceRoute &r, const QString &value)
{
    setError(Parse_InvAttrValue, kSource,
             QStringLiteral("Invalid PathId=\"%1\" for \"%2\": no plain path number").arg(value, r.name),
             QStringLiteral("Send record to default object PathIdX"));
    r.pathId.clear();
    return ReadConf(msObjPath, QStringLiteral("PathIdX"));
}

Variant QOR5Form::routeDevice(XmlDocClass &poXmlRec, QString &psErrAction)
{
    DeviceRoute r = deviceRouteOf(poXmlRec);
    Variant dest;
    const qint32 pmsNum = PmsObjectCount(moPropertyCol);
    if (pmsNum <= 1) {
        // One PMS.
        dest = Variant(m_pathIdX.text(msObjPath));
    } else if (isNonZeroNumber(r.pathId) && r.postListItemNum.isEmpty()) {
        dest = Variant(routeByPathNumber(r, poXmlRec, psErrAction));
    } else if (r.postListItemNum.isEmpty()
               && (((r.mode & 32) && isNonZeroNumber(r.postInformation))
                   || !RootAttrText(poXmlRec, QStringLiteral("GuestNum")).isEmpty()
                   || !RootAttrText(poXmlRec, QStringLiteral("DefRef0")).isEmpty()
                   || !RootAttrText(poXmlRec, QStringLiteral("SequenceNum")).isEmpty())) {
        dest = routeByReference(r, poXmlRec);
    } else if (!routeByExtension(r, poXmlRec, dest, psErrAction)) {
        bool anyPm = false;
        for (const std::optional<QStringList> &pm : m_pmsConf.PayMethodTables())
            anyPm = anyPm || pm.has_value();
        if (r.posting && r.postListItemNum.isEmpty() && !r.paymentMethod.isEmpty() && anyPm)
            dest = routeByPaymentMethod(r, poXmlRec, psErrAction);
        else if (r.posting && !r.postListItemNum.isEmpty())
            dest = routeByGuestList(r, poXmlRec, psErrAction);
        else if (r.posting)
            dest = routeToAlivePms(r, poXmlRec);
        else
            psErrAction = QStringLiteral("No routing possible, sending the record to all PMS objects");
    }
    completeDeviceRoute(r, poXmlRec);
    return dest;
}

// A known path number names its object; one the node lacks goes to the
// default object.
QString QOR5Form::routeByPathNumber(DeviceRoute &r, XmlDocClass &poXmlRec, QString &psErrAction)
{
    QString d;
    if (!IsPathNumber(r.pathId)) {
        d = badPathId(r, r.pathId);
    } else if (ConfExist(msObjPath, QStringLiteral("PathId") + r.pathId)) {
        d = pathIdObject(r.pathId);
    } else {
        d = ReadConf(msObjPath, QStringLiteral("PathIdX"));
        psErrAction = QStringLiteral("No valid \"PathId%1\"-Attribute in %2%3 Send record to default object "
                                     "QorReq.PathIdX=\"%4\"")
                          .arg(r.pathId, m_host->ConfigXmlName(),
                               QStringLiteral(" XmlPath:<") + msObjPath + QStringLiteral("/>"), d);
    }
    rememberInquiry(r, poXmlRec, d);
    return d;
}

// The prefix of a reference number names the path.
Variant QOR5Form::routeByReference(DeviceRoute &r, XmlDocClass &poXmlRec)
{
    const qint32 len = GetPathIdLength();
    r.pathId.clear();
    for (const char *attr : {"GuestNum", "DefRef0", "SequenceNum", "PostInformation"}) {
        const QString v = RootAttrText(poXmlRec, QString::fromLatin1(attr));
        if (!v.isEmpty()) {
            r.pathId = v.left(len);
            break;
        }
    }
    return Variant(IsPathNumber(r.pathId) ? pathIdObject(r.pathId) : badPathId(r, r.pathId));
}

// The extension number, by the PMS's extension tables; True when it
// decided (dest may stay empty: all PMS objects).
bool QOR5Form::routeByExtension(DeviceRoute &r, XmlDocClass &poXmlRec, Variant &dest, QString &psErrAction)
{
    if (!(r.mode & (16 | 512)) || !r.postListItemNum.isEmpty())
        return false;
    const QString v = r.extNum.isEmpty() ? r.postInformation : r.extNum;
    if (v.isEmpty())
        return false;
    bool decided = false;
    const QVector<QStringList> &extensions = m_pmsConf.Extensions();
    for (qint32 n = 1; n < extensions.size() && !decided; ++n) {
        if (extensions[n].contains(v)) {
            r.pathId = QString::number(n);
            dest = Variant(pathIdObject(r.pathId));
            decided = true;
        }
    }
    if (!decided && (r.mode & ~(16 | 512)) == 0) {
        psErrAction = QStringLiteral("\"PathId\" for ExtNum=\"%1\" not found in PmsTrTab").arg(v);
        QString reply, request;
        QString type = ActionTypeOfDocument(poXmlRec.SchemaName(), r.name);
        if (type.isEmpty())
            type = ActionInPrefix + r.name;
        const qint32 kind = GetActionReqType(Variant(type), reply, request, Variant(r.requestTypeText));
        if (kind == 5 || kind == 6) {
            psErrAction += QStringLiteral(", send record to all PMS objects");
        } else {
            const QString d = ReadConf(msObjPath, QStringLiteral("PathIdX"));
            psErrAction += QStringLiteral(", sending record to default object PathIdX=\"%1\"").arg(d);
            dest = Variant(d);
        }
        decided = true;
    }
    if (decided)
        rememberInquiry(r, poXmlRec, dest.toString());
    return decided;
}

// A posting with a payment method goes to the PMS objects that take the
// method at its sales outlet (all alive ones when none does); an inquiry to
// several is remembered for each of them.
Variant QOR5Form::routeByPaymentMethod(DeviceRoute &r, XmlDocClass &poXmlRec, QString &psErrAction)
{
    const QVector<std::optional<QStringList>> &tables = m_pmsConf.PayMethodTables();
    const QString outlet = RootAttrText(poXmlRec, QStringLiteral("SalesOutlet"));
    QString list;
    // A path number that no PMS has named yet has no object.
    for (qint32 n = 1; n < tables.size(); ++n) {
        const QString candidate = pathIdObject(QString::number(n), false);
        if (candidate.isEmpty() || GetObjLinkState(candidate) < 0 || HasListItem(list, candidate, kSep))
            continue;
        if (tables[n].has_value()) {
            for (const QString &entry : *tables[n]) {
                const QString m = entry.section(u',', 0, 0);
                const QString o = entry.section(u',', 1, 1);
                if (m == r.paymentMethod && (o.isEmpty() || outlet.isEmpty() || o.split(u':').contains(outlet))) {
                    list = AddListItem(list, candidate, kSep);
                    break;
                }
            }
        } else {
            bool roomMethod = false;
            for (const QString &l : m_pmsConf.PayMethods())
                roomMethod = roomMethod || HasListItem(l, r.paymentMethod, kSep);
            if (!roomMethod)
                list = AddListItem(list, candidate, kSep);
        }
    }
    if (list.isEmpty()) {
        psErrAction = QStringLiteral("\"PathId\" for PaymentMethod=\"%1\" not found in moPmsTrPM, send "
                                     "record to all PMS objects")
                          .arg(r.paymentMethod);
        for (qint32 n = 1; n < tables.size(); ++n) {
            const QString candidate = pathIdObject(QString::number(n), false);
            if (!candidate.isEmpty() && GetObjLinkState(candidate) == LinkAlive && !HasListItem(list, candidate, kSep))
                list = AddListItem(list, candidate, kSep);
        }
    }
    Variant dest(list);
    if (r.name != QStringLiteral("PostRequest") && r.name != QStringLiteral("PostInquiry")) {
        psErrAction = QStringLiteral("Unexpected action (%1) for GetRouteDest received, MultiPMS cross "
                                     "posting will not work properly.")
                          .arg(r.name);
        return dest;
    }
    QorQueueClass *inquiries = m_multiPms.InquiryQueue();
    QString xml, key;
    if (inquiries && MultiPmsAnswers::PeekOrigin(*inquiries, r.origin, xml, key)
        && MultiPmsAnswers::StoredAction(xml) == QStringLiteral("PostInquiry"))
        psErrAction = QStringLiteral("Last PostInquiry for RouteDest=\"%1\" failed, new %2 will be "
                                     "started for %3.")
                          .arg(key, r.name, r.origin);
    if (inquiries)
        m_multiPms.ClearOrigin(*inquiries, r.origin);
    if (!list.contains(u'|') || !inquiries)
        return dest;
    if (r.name == QStringLiteral("PostInquiry")) {
        QList<Variant> objects;
        for (const QString &o : list.split(u'|')) {
            inquiries->SetQueue(Variant(poXmlRec.Xml(false)), Variant(o + kKeySep + r.origin), true, 1);
            objects << Variant(o);
        }
        return Variant::array(objects);
    }
    psErrAction = QStringLiteral("MultiPMS Outlet configuration(IACC) for PaymentMethod=\"%1\" "
                                 "is invalid, MultiPMS cross posting is not working properly.")
                      .arg(r.paymentMethod);
    inquiries->SetQueue(Variant(poXmlRec.Xml(false)), Variant(list + kKeySep + r.origin), true, 1);
    return dest;
}

// A guest of the list an earlier inquiry returned goes to the PMS of that
// guest, its number within that PMS's part of the list; without the list
// the posting goes to every PMS alive.
Variant QOR5Form::routeByGuestList(DeviceRoute &r, XmlDocClass &poXmlRec, QString &psErrAction)
{
    QorQueueClass *inquiries = m_multiPms.InquiryQueue();
    QString xml, key;
    bool isList = false;
    if (inquiries && MultiPmsAnswers::PeekOrigin(*inquiries, r.origin, xml, key)
        && MultiPmsAnswers::StoredAction(xml) == QStringLiteral("PostList")) {
        isList = true;
        XmlDocClass list;
        list.Init(QStringLiteral("N"), true);
        m_multiPms.LoadStored(list, xml);
        const QString listInfo = RootAttrText(list, QStringLiteral("PostInformation"));
        QStringList itemPaths;
        if (list.SelectItemList(QStringLiteral("/PostList/PostListItem"))) {
            for (qint32 i = 0; i < list.GetItemCount(); ++i) {
                const Variant v = list.GetAttrNameVal(QStringLiteral("PathId"));
                itemPaths << (HasValue(v) ? v.toString() : QString());
                list.SelectNextItem();
            }
        }
        // The item number rounded half to even; one that names no item
        // (below 1, beyond 32 bits) finds none.
        const qint32 item = RoundToInteger<qint32>(Variant(r.postListItemNum)).value_or(0);
        const qint32 index = item >= 1 ? item - 1 : -1;
        // A list whose guests carry no path number cannot route.
        if ((r.postInformation.isEmpty() || r.postInformation == listInfo) && index >= 0 && index < itemPaths.size()
            && !itemPaths[index].isEmpty()) {
            r.pathId = itemPaths[index];
            qint32 position = 0;
            for (qint32 i = 0; i <= index; ++i)
                if (itemPaths[i] == r.pathId)
                    ++position;
            poXmlRec.SelectRootElement();
            poXmlRec.SetAttrNameVal(QStringLiteral("PostListItemNum"), Variant(QString::number(position)));
            r.postListItemNum = QString::number(position);
            return Variant(IsPathNumber(r.pathId) ? pathIdObject(r.pathId) : badPathId(r, r.pathId));
        }
    }
    psErrAction = QStringLiteral("PostListItemNum=\"%1\" for PosRef=\"%2\" and PostInformation=\"%3\" "
                                 "not found in moPmsTrPL, Qor5 will accept the first successful reply")
                      .arg(r.postListItemNum, r.origin, r.postInformation);
    if (isList && inquiries)
        m_multiPms.ClearOrigin(*inquiries, r.origin);
    const QString list = alivePmsList();
    if (inquiries)
        inquiries->SetQueue(Variant(poXmlRec.Xml(false)), Variant(list + kKeySep + r.origin), true, 1);
    return Variant(list);
}

// Any other posting goes to every PMS that is alive.
Variant QOR5Form::routeToAlivePms(DeviceRoute &r, XmlDocClass &poXmlRec)
{
    QorQueueClass *inquiries = m_multiPms.InquiryQueue();
    if (inquiries)
        m_multiPms.ClearOrigin(*inquiries, r.origin);
    const QString list = alivePmsList();
    if (!inquiries)
        return Variant(list);
    if (r.name == QStringLiteral("PostInquiry")) {
        QList<Variant> objects;
        for (const QString &o : list.split(u'|', Qt::SkipEmptyParts)) {
            inquiries->SetQueue(Variant(poXmlRec.Xml(false)), Variant(o + kKeySep + r.origin), true, 1);
            objects << Variant(o);
        }
        return Variant::array(objects);
    }
    inquiries->SetQueue(Variant(poXmlRec.Xml(false)), Variant(list + kKeySep + r.origin), true, 1);
    return Variant(list);
}

// The record gets its path number, and a posting that may be cross-posted
// (or a guest check of one) is kept or sent on.
void QOR5Form::completeDeviceRoute(DeviceRoute &r, XmlDocClass &poXmlRec)
{
    if (!r.pathId.isEmpty() && SchemaHasAttr(poXmlRec, poXmlRec.SchemaName(), QStringLiteral("PathId"))) {
        poXmlRec.SelectRootElement();
        poXmlRec.SetAttrNameVal(QStringLiteral("PathId"), Variant(r.pathId));
    }
    QorQueueClass *crossPosts = m_multiPms.CrossPostQueue();
    if (m_multiPms.AddXPost() >= 1 && !r.pathId.isEmpty() && crossPosts
        && (r.name == QStringLiteral("PostSimple") || r.name == QStringLiteral("PostRequest"))) {
        const qint32 n = IsPathNumber(r.pathId) ? r.pathId.toInt() : 0;
        const QVector<QString> &roomPayMethods = m_pmsConf.RoomPayMethods();
        const QVector<QString> &salesOutlets = m_pmsConf.SalesOutlets();
        const QString roomPayMeth = n > 0 && n < roomPayMethods.size() ? roomPayMethods[n] : QString();
        const QString outlets = n > 0 && n < salesOutlets.size() ? salesOutlets[n] : QString();
        const QString outlet = RootAttrText(poXmlRec, QStringLiteral("SalesOutlet"));
        if (n > 0 && HasListItem(roomPayMeth, r.paymentMethod, QStringLiteral(","))
            && !ReadConf(msObjPath, QStringLiteral("AddXPostPM_") + r.pathId).isEmpty()
            && (outlets == QStringLiteral("*") || !HasListItem(outlets, outlet, kSep))) {
            m_multiPms.ClearOrigin(*crossPosts, r.origin);
            crossPosts->SetQueue(MultiPmsAnswers::StoredRecord(poXmlRec.Xml(false), r.pathId), Variant(r.origin), true,
                                 1);
        }
    } else if (m_multiPms.AddXPost() == 2 && !r.pathId.isEmpty() && crossPosts
               && r.name == QStringLiteral("GuestCheckdetail")) {
        m_multiPms.CrossGuestCheck(poXmlRec, r.origin, r.pathId);
    }
}

Variant QOR5Form::routePms(XmlDocClass &poXmlRec, QString &psErrAction)
{
    const QString routeBy = m_routeBy.text(msObjPath);
    const QString value = RootAttrText(poXmlRec, routeBy);
    if (value.isEmpty())
        return Variant();
    const auto conf = [this] { return m_host->ConfigXmlName(); };
    const auto nodeText = [this] { return QStringLiteral(" XmlPath:<") + msObjPath + QStringLiteral("/>"); };
    if (!IsPlainName(routeBy) || !IsPlainName(value)) {
        // The value cannot name an attribute: the request is answered as
        // refused rather than lost.
        setError(Parse_InvAttrValue, kSource,
                 QStringLiteral("Invalid %1=\"%2\" for routing: no plain name or number").arg(routeBy, value),
                 QStringLiteral("Action will be not sent"));
        psErrAction = QStringLiteral("Processing impossible");
        return Variant(QStringLiteral("NoProcess"));
    }
    QString dest = m_routeTargets.text(msObjPath, routeBy + value);
    if (dest.isEmpty()) {
        dest = m_routeTargets.text(msObjPath, routeBy + u'X');
        if (GetColItem(moPropertyCol, QStringLiteral("QorNum")).numericForm().value_or(0) > 1)
            psErrAction = QStringLiteral("\"%1%2\"-Attribute not found in %3%4 Send record to default object %1X=\"%5\"")
                              .arg(routeBy, value, conf(), nodeText(), dest);
    }
    if (dest == QStringLiteral("NoProcess")) {
        psErrAction = QStringLiteral("\"NoProcess\" feature detected for %1=\"%2\" in%3 Action will be not sent")
                          .arg(routeBy, value, nodeText());
        return Variant(dest);
    }
    if (dest.isEmpty()) {
        psErrAction = QStringLiteral("Processing impossible");
        throw RaisedError(Config_InvValue, kSource,
                          QStringLiteral("\"%1%2\"-Attribute and \"%1X\"-Attribute not found in %3%4")
                              .arg(routeBy, value, conf(), nodeText()));
    }
    return Variant(dest);
}

} // namespace qor
