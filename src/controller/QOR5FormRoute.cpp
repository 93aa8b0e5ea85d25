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
#include "controller/RouteValues.h"

#include "actions/ActionNames.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/ActionViews.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QRegularExpression>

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
    const qint32 pmsNum = qint32(GetColItem(moPropertyCol, QStringLiteral("PmsNum")).numericForm().value_or(0));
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

Variant QOR5Form::routeDevice(XmlDocClass &poXmlRec, QString &psErrAction)
{
    const QString name = poXmlRec.GetElementName();
    const QString conf = m_host->ConfigXmlName();
    const QString nodeText = QStringLiteral(" XmlPath:<") + msObjPath + QStringLiteral("/>");
    const bool posting = name.startsWith(QStringLiteral("Post"));
    const QString origin = GetWsAttrText(poXmlRec);
    QString postListItemNum = RootAttrText(poXmlRec, QStringLiteral("PostListItemNum"));
    const QString paymentMethod = RootAttrText(poXmlRec, QStringLiteral("PaymentMethod"));
    const QString postInformation = RootAttrText(poXmlRec, QStringLiteral("PostInformation"));
    const QString extNum = RootAttrText(poXmlRec, QStringLiteral("ExtNum"));

    // The record's path number, translated by the node's SetPathId<x>.
    const QString getPathId = ReadConf(msObjPath, QStringLiteral("GetPathId"));
    QString pathId = RootAttrText(poXmlRec, QStringLiteral("PathId"));
    if (IsPlainName(getPathId)) {
        const QString v = RootAttrText(poXmlRec, getPathId);
        if (!v.isEmpty())
            pathId = v;
    }
    if (!pathId.isEmpty()) {
        for (qint32 i = 0;; ++i) {
            QString attr;
            const QString value = ReadConfItem(msObjPath + QStringLiteral("/@*"), i, attr);
            if (attr.isEmpty() || value.isEmpty())
                break;
            if (attr.startsWith(QStringLiteral("SetPathId")) && value == pathId) {
                pathId = attr.mid(9);
                break;
            }
        }
    }

    // The search mode.
    QString requestTypeText = RootAttrText(poXmlRec, QStringLiteral("RequestType"));
    if (!HasNumber(Variant(requestTypeText), true))
        requestTypeText.clear();
    const qint32 requestType = requestTypeText.isEmpty() ? 0 : qint32(requestTypeText.toDouble());
    qint32 mode = 0;
    if (posting
        && ((requestType & 2) || !paymentMethod.isEmpty() || !postListItemNum.isEmpty() || !postInformation.isEmpty())) {
        mode = requestType & ~(64 | 128 | 256);
        if (mode == 0)
            mode = 15;
    } else if (!extNum.isEmpty()) {
        mode = 16 | 512;
    }

    Variant dest;
    const qint32 pmsNum = qint32(GetColItem(moPropertyCol, QStringLiteral("PmsNum")).numericForm().value_or(0));
    auto rememberInquiry = [&](const QString &d) {
        if (name != QStringLiteral("PostInquiry") || !m_multiPms.InquiryQueue() || d.isEmpty())
            return;
        m_multiPms.ClearOrigin(*m_multiPms.InquiryQueue(), origin);
        m_multiPms.InquiryQueue()->SetQueue(Variant(poXmlRec.Xml(false)), Variant(d + kKeySep + origin), true, 1);
    };
    // A path number from a record value that cannot name an attribute: the
    // record goes to the default object, so that it is still answered.
    auto badPathId = [&](const QString &value) {
        setError(Parse_InvAttrValue, kSource,
                 QStringLiteral("Invalid PathId=\"%1\" for \"%2\": no plain path number").arg(value, name),
                 QStringLiteral("Send record to default object PathIdX"));
        pathId.clear();
        return ReadConf(msObjPath, QStringLiteral("PathIdX"));
    };

    if (pmsNum <= 1) {
        // One PMS.
        dest = Variant(ReadConf(msObjPath, QStringLiteral("PathIdX")));
    } else if (isNonZeroNumber(pathId) && postListItemNum.isEmpty()) {
        // A known path number.
        QString d;
        if (!IsPathNumber(pathId)) {
            d = badPathId(pathId);
        } else if (ConfExist(msObjPath, QStringLiteral("PathId") + pathId)) {
            d = pathIdObject(pathId);
        } else {
            d = ReadConf(msObjPath, QStringLiteral("PathIdX"));
            psErrAction = QStringLiteral("No valid \"PathId%1\"-Attribute in %2%3 Send record to default object "
                                         "QorReq.PathIdX=\"%4\"")
                              .arg(pathId, conf, nodeText, d);
        }
        dest = Variant(d);
        rememberInquiry(d);
    } else if (postListItemNum.isEmpty()
               && (((mode & 32) && isNonZeroNumber(postInformation))
                   || !RootAttrText(poXmlRec, QStringLiteral("GuestNum")).isEmpty()
                   || !RootAttrText(poXmlRec, QStringLiteral("DefRef0")).isEmpty()
                   || !RootAttrText(poXmlRec, QStringLiteral("SequenceNum")).isEmpty())) {
        // The prefix of a reference number.
        const qint32 len = GetPathIdLength();
        pathId.clear();
        for (const char *attr : {"GuestNum", "DefRef0", "SequenceNum", "PostInformation"}) {
            const QString v = RootAttrText(poXmlRec, QString::fromLatin1(attr));
            if (!v.isEmpty()) {
                pathId = v.left(len);
                break;
            }
        }
        dest = Variant(IsPathNumber(pathId) ? pathIdObject(pathId) : badPathId(pathId));
    } else {
        bool decided = false;
        // The extension number.
        if ((mode & (16 | 512)) && postListItemNum.isEmpty()) {
            const QString v = extNum.isEmpty() ? postInformation : extNum;
            if (!v.isEmpty()) {
                for (qint32 n = 1; n < m_pmsConf.Extensions().size() && !decided; ++n) {
                    if (m_pmsConf.Extensions()[n].contains(v)) {
                        pathId = QString::number(n);
                        dest = Variant(pathIdObject(pathId));
                        decided = true;
                    }
                }
                if (!decided && (mode & ~(16 | 512)) == 0) {
                    psErrAction = QStringLiteral("\"PathId\" for ExtNum=\"%1\" not found in PmsTrTab").arg(v);
                    QString reply, request;
                    QString type = ActionTypeOfDocument(poXmlRec.SchemaName(), name);
                    if (type.isEmpty())
                        type = ActionInPrefix + name;
                    const qint32 kind = GetActionReqType(Variant(type), reply, request, Variant(requestTypeText));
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
                    rememberInquiry(dest.toString());
            }
        }
        // 7.
        if (!decided) {
            bool anyPm = false;
            for (const std::optional<QStringList> &pm : m_pmsConf.PayMethodTables())
                anyPm = anyPm || pm.has_value();
            if (posting && postListItemNum.isEmpty() && !paymentMethod.isEmpty() && anyPm) {
                // a. Payment method and sales outlet.
                const QString outlet = RootAttrText(poXmlRec, QStringLiteral("SalesOutlet"));
                QString list;
                // A path number that no PMS has named yet has no object.
                for (qint32 n = 1; n < m_pmsConf.PayMethodTables().size(); ++n) {
                    const QString candidate = pathIdObject(QString::number(n), false);
                    if (candidate.isEmpty() || GetObjLinkState(candidate) < 0 || HasListItem(list, candidate, kSep))
                        continue;
                    if (m_pmsConf.PayMethodTables()[n].has_value()) {
                        for (const QString &entry : *m_pmsConf.PayMethodTables()[n]) {
                            const QString m = entry.section(u',', 0, 0);
                            const QString o = entry.section(u',', 1, 1);
                            if (m == paymentMethod
                                && (o.isEmpty() || outlet.isEmpty() || o.split(u':').contains(outlet))) {
                                list = AddListItem(list, candidate, kSep);
                                break;
                            }
                        }
                    } else {
                        bool roomMethod = false;
                        for (const QString &l : m_pmsConf.PayMethods())
                            roomMethod = roomMethod || HasListItem(l, paymentMethod, kSep);
                        if (!roomMethod)
                            list = AddListItem(list, candidate, kSep);
                    }
                }
                if (list.isEmpty()) {
                    psErrAction
                        = QStringLiteral(
                              "\"PathId\" for PaymentMethod=\"%1\" not found in m_pmsConf.PayMethodTables(), send "
                              "record to all PMS objects")
                              .arg(paymentMethod);
                    for (qint32 n = 1; n < m_pmsConf.PayMethodTables().size(); ++n) {
                        const QString candidate = pathIdObject(QString::number(n), false);
                        if (!candidate.isEmpty() && GetObjLinkState(candidate) == LinkAlive
                            && !HasListItem(list, candidate, kSep))
                            list = AddListItem(list, candidate, kSep);
                    }
                }
                dest = Variant(list);
                if (name == QStringLiteral("PostRequest") || name == QStringLiteral("PostInquiry")) {
                    QString xml, key;
                    if (m_multiPms.InquiryQueue()
                        && MultiPmsAnswers::PeekOrigin(*m_multiPms.InquiryQueue(), origin, xml, key)
                        && MultiPmsAnswers::StoredAction(xml) == QStringLiteral("PostInquiry"))
                        psErrAction = QStringLiteral("Last PostInquiry for RouteDest=\"%1\" failed, new %2 will be "
                                                     "started for %3.")
                                          .arg(key, name, origin);
                    if (m_multiPms.InquiryQueue())
                        m_multiPms.ClearOrigin(*m_multiPms.InquiryQueue(), origin);
                    if (list.contains(u'|') && m_multiPms.InquiryQueue()) {
                        if (name == QStringLiteral("PostInquiry")) {
                            QList<Variant> objects;
                            for (const QString &o : list.split(u'|')) {
                                m_multiPms.InquiryQueue()->SetQueue(Variant(poXmlRec.Xml(false)),
                                                                    Variant(o + kKeySep + origin), true, 1);
                                objects << Variant(o);
                            }
                            dest = Variant::array(objects);
                        } else {
                            psErrAction = QStringLiteral("MultiPMS Outlet configuration(IACC) for PaymentMethod=\"%1\" "
                                                         "is invalid, MultiPMS cross posting is not working properly.")
                                              .arg(paymentMethod);
                            m_multiPms.InquiryQueue()->SetQueue(Variant(poXmlRec.Xml(false)),
                                                                Variant(list + kKeySep + origin), true, 1);
                        }
                    }
                } else {
                    psErrAction = QStringLiteral("Unexpected action (%1) for GetRouteDest received, MultiPMS cross "
                                                 "posting will not work properly.")
                                      .arg(name);
                }
            } else if (posting && !postListItemNum.isEmpty()) {
                // b. A guest of the list an earlier inquiry returned.
                QString xml, key;
                bool routed = false;
                bool isList = false;
                if (m_multiPms.InquiryQueue()
                    && MultiPmsAnswers::PeekOrigin(*m_multiPms.InquiryQueue(), origin, xml, key)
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
                    const qint32 index = isNonZeroNumber(postListItemNum) ? qint32(postListItemNum.toDouble()) - 1 : -1;
                    // A list whose guests carry no path number cannot route.
                    if ((postInformation.isEmpty() || postInformation == listInfo) && index >= 0
                        && index < itemPaths.size() && !itemPaths[index].isEmpty()) {
                        pathId = itemPaths[index];
                        qint32 position = 0;
                        for (qint32 i = 0; i <= index; ++i)
                            if (itemPaths[i] == pathId)
                                ++position;
                        poXmlRec.SelectRootElement();
                        poXmlRec.SetAttrNameVal(QStringLiteral("PostListItemNum"), Variant(QString::number(position)));
                        postListItemNum = QString::number(position);
                        dest = Variant(IsPathNumber(pathId) ? pathIdObject(pathId) : badPathId(pathId));
                        routed = true;
                    }
                }
                if (!routed) {
                    psErrAction = QStringLiteral("PostListItemNum=\"%1\" for PosRef=\"%2\" and PostInformation=\"%3\" "
                                                 "not found in moPmsTrPL, Qor5 will accept the first successful reply")
                                      .arg(postListItemNum, origin, postInformation);
                    if (isList && m_multiPms.InquiryQueue())
                        m_multiPms.ClearOrigin(*m_multiPms.InquiryQueue(), origin);
                    const QString list = alivePmsList();
                    dest = Variant(list);
                    if (m_multiPms.InquiryQueue())
                        m_multiPms.InquiryQueue()->SetQueue(Variant(poXmlRec.Xml(false)),
                                                            Variant(list + kKeySep + origin), true, 1);
                }
            } else if (posting) {
                // c. Any other posting goes to every PMS that is alive.
                if (m_multiPms.InquiryQueue())
                    m_multiPms.ClearOrigin(*m_multiPms.InquiryQueue(), origin);
                const QString list = alivePmsList();
                dest = Variant(list);
                if (m_multiPms.InquiryQueue()) {
                    if (name == QStringLiteral("PostInquiry")) {
                        QList<Variant> objects;
                        for (const QString &o : list.split(u'|', Qt::SkipEmptyParts)) {
                            m_multiPms.InquiryQueue()->SetQueue(Variant(poXmlRec.Xml(false)),
                                                                Variant(o + kKeySep + origin), true, 1);
                            objects << Variant(o);
                        }
                        dest = Variant::array(objects);
                    } else {
                        m_multiPms.InquiryQueue()->SetQueue(Variant(poXmlRec.Xml(false)),
                                                            Variant(list + kKeySep + origin), true, 1);
                    }
                }
            } else {
                // d.
                psErrAction = QStringLiteral("No routing possible, sending the record to all PMS objects");
            }
        }
    }

    // Completion: the path number, and the cross postings.
    if (!pathId.isEmpty() && SchemaHasAttr(poXmlRec, poXmlRec.SchemaName(), QStringLiteral("PathId"))) {
        poXmlRec.SelectRootElement();
        poXmlRec.SetAttrNameVal(QStringLiteral("PathId"), Variant(pathId));
    }
    if (m_multiPms.AddXPost() >= 1 && !pathId.isEmpty() && m_multiPms.CrossPostQueue()
        && (name == QStringLiteral("PostSimple") || name == QStringLiteral("PostRequest"))) {
        const qint32 n = IsPathNumber(pathId) ? pathId.toInt() : 0;
        const QString roomPayMeth
            = n > 0 && n < m_pmsConf.RoomPayMethods().size() ? m_pmsConf.RoomPayMethods()[n] : QString();
        const QString outlets = n > 0 && n < m_pmsConf.SalesOutlets().size() ? m_pmsConf.SalesOutlets()[n] : QString();
        const QString outlet = RootAttrText(poXmlRec, QStringLiteral("SalesOutlet"));
        if (n > 0 && HasListItem(roomPayMeth, paymentMethod, QStringLiteral(","))
            && !ReadConf(msObjPath, QStringLiteral("AddXPostPM_") + pathId).isEmpty()
            && (outlets == QStringLiteral("*") || !HasListItem(outlets, outlet, kSep))) {
            m_multiPms.ClearOrigin(*m_multiPms.CrossPostQueue(), origin);
            m_multiPms.CrossPostQueue()->SetQueue(MultiPmsAnswers::StoredRecord(poXmlRec.Xml(false), pathId),
                                                  Variant(origin), true, 1);
        }
    } else if (m_multiPms.AddXPost() == 2 && !pathId.isEmpty() && m_multiPms.CrossPostQueue()
               && name == QStringLiteral("GuestCheckdetail")) {
        m_multiPms.CrossGuestCheck(poXmlRec, origin, pathId);
    }
    return dest;
}

Variant QOR5Form::routePms(XmlDocClass &poXmlRec, QString &psErrAction)
{
    const QString routeBy = ReadConf(msObjPath, QStringLiteral("RouteBy"));
    const QString value = RootAttrText(poXmlRec, routeBy);
    if (value.isEmpty())
        return Variant();
    const QString conf = m_host->ConfigXmlName();
    const QString nodeText = QStringLiteral(" XmlPath:<") + msObjPath + QStringLiteral("/>");
    if (!IsPlainName(routeBy) || !IsPlainName(value)) {
        // The value cannot name an attribute: the request is answered as
        // refused rather than lost.
        setError(Parse_InvAttrValue, kSource,
                 QStringLiteral("Invalid %1=\"%2\" for routing: no plain name or number").arg(routeBy, value),
                 QStringLiteral("Action will be not sent"));
        psErrAction = QStringLiteral("Processing impossible");
        return Variant(QStringLiteral("NoProcess"));
    }
    QString dest = ReadConf(msObjPath, routeBy + value, true);
    if (dest.isEmpty()) {
        dest = ReadConf(msObjPath, routeBy + QStringLiteral("X"), true);
        if (GetColItem(moPropertyCol, QStringLiteral("QorNum")).numericForm().value_or(0) > 1)
            psErrAction = QStringLiteral("\"%1%2\"-Attribute not found in %3%4 Send record to default object %1X=\"%5\"")
                              .arg(routeBy, value, conf, nodeText, dest);
    }
    if (dest == QStringLiteral("NoProcess")) {
        psErrAction = QStringLiteral("\"NoProcess\" feature detected for %1=\"%2\" in%3 Action will be not sent")
                          .arg(routeBy, value, nodeText);
        return Variant(dest);
    }
    if (dest.isEmpty()) {
        psErrAction = QStringLiteral("Processing impossible");
        throw RaisedError(Config_InvValue, kSource,
                          QStringLiteral("\"%1%2\"-Attribute and \"%1X\"-Attribute not found in %3%4")
                              .arg(routeBy, value, conf, nodeText));
    }
    return Variant(dest);
}

} // namespace qor
