// The PMS configurations a link controller keeps: the LinkPmsConf records
// handed to the driver, the request time-outs and printers they carry, and
// the multi-PMS transfer tables of a device object.
#include "controller/PmsConfiguration.h"

#include "controller/ControllerHost.h"
#include "controller/ControllerPartOwner.h"
#include "controller/RouteValues.h"
#include "controller/SettingValues.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QRegularExpression>
#include <cmath>

namespace qor {

namespace {

const QString kSource = QStringLiteral("Qor5Form/SetPmsTrTab");
const QString kSep = QStringLiteral("|");
const QString kCrLf = QStringLiteral("\r\n");
const QString kPrinterTag = QStringLiteral("PmsPrnConf:");
// The highest path number the tables take, and the most extensions one
// range may stand for: a peer's value must not make the tables huge.
constexpr qint32 MaxPathNum = 9999;
constexpr qint64 MaxRangeItems = 100000;

bool isDigits(const QString &s)
{
    static const QRegularExpression rx(QStringLiteral("^[0-9]{1,18}$"));
    return rx.match(s).hasMatch();
}

bool isWholeNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

template <typename T> void growTo(QVector<T> &v, qint32 n)
{
    if (v.size() < n + 1)
        v.resize(n + 1);
}

void removeAttr(XmlDocClass &record, const QString &attr)
{
    record.RemoveItemSelection(QStringLiteral("./LinkPmsConf/@") + attr);
    record.SelectRootElement();
}

} // namespace

PmsConfiguration::PmsConfiguration(ControllerPartOwner &owner) : m_owner(owner) {}

void PmsConfiguration::Reset(qint16 printers)
{
    m_records = QVector<Kept>(2);
    m_printers = qMin<qint16>(printers, 7);
}

void PmsConfiguration::SetPaths(const QString &objPath, const QString &drvOptPath)
{
    m_objPath = objPath;
    m_drvOptPath = drvOptPath;
}

void PmsConfiguration::ReadRequestTimeOuts()
{
    for (const auto &[attr, kind] : {std::pair{QStringLiteral("EFT_RequestTimeout"), &m_eft},
                                     std::pair{QStringLiteral("DLS_RequestTimeout"), &m_dls}}) {
        kind->set = false;
        const QString v = ReadConf(m_drvOptPath, attr, true);
        // A number is read by the regional settings, as the test reads it.
        if (const Variant number(v); HasNumber(number, true)) {
            kind->seconds = WholeSetting(number.numericForm().value_or(0.0), 2147483647.0);
            continue;
        }
        if (v.indexOf(u'%') >= 1) {
            if (!isWholeNumber(v.left(v.size() - 1)))
                throw RaisedError(System_IncompatibleType, QString(), QStringLiteral("Type mismatch"));
            kind->seconds = -1;
            kind->pct = v;
            continue;
        }
        kind->pct.clear();
    }
}

qint32 PmsConfiguration::RequestTimeOutFor(const QString &answerName) const
{
    return (answerName.startsWith(QStringLiteral("Cc")) || answerName.startsWith(QStringLiteral("Cp"))) ? m_eft.seconds
                                                                                                        : m_dls.seconds;
}

// The request-type bits of the driver's link description.
qint32 PmsConfiguration::driverFlags() const
{
    XmlDocClass *desc = m_owner.DriverLinkDescription();
    if (!desc)
        return 0;
    desc->SelectRootElement();
    return RoundToInteger<qint32>(desc->GetAttrNameVal(QStringLiteral("RequestType"))).value_or(0);
}

// ---- LinkPmsConf to the driver ----

bool PmsConfiguration::PrepareForDriver(XmlDocClass &record, bool linkStarted, bool device)
{
    if (!keep(record, linkStarted))
        return false;
    if (device)
        SetPmsTrTab(record);
    takePmsTimeOuts(record);

    // Only a driver that takes configuration values gets the record.
    const qint32 flags = driverFlags();
    record.SelectRootElement();
    if (SetFlag(Variant(flags), 8, false) == 0)
        return false;

    // Percentages the PMS left without a value.
    if ((flags & 2) && m_eft.seconds == -1)
        defaultTimeOut(m_eft, QStringLiteral("EFT_RequestTimeOut"), QStringLiteral("Eft"));
    if ((flags & 128) && m_dls.seconds == -1)
        defaultTimeOut(m_dls, QStringLiteral("Dls_RequestTimeOut"), QStringLiteral("Dls"));
    passTimeOuts(record, flags);

    // The values whose flag the driver lacks.
    static const std::pair<qint32, const char *> kept[]
        = {{4, "DefRef2"},   {16, "DefRef3"},  {32, "DefRef4"},    {64, "DefRef5"},      {64, "DefRef6"},
           {256, "DefRef7"}, {512, "DefRef8"}, {2048, "DefRef10"}, {1, "RoomPayMethod"}, {1024, "DefRef9"}};
    for (const auto &[flag, attr] : kept)
        if (!(flags & flag))
            removeAttr(record, QString::fromLatin1(attr));

    if (flags & 1024)
        addPrinters(record);

    // The cryptogram never goes on to the driver.
    removeAttr(record, QStringLiteral("Cryptogram"));
    return true;
}

// Kept per path id; handed on only while the link is starting or up.
bool PmsConfiguration::keep(XmlDocClass &record, bool linkStarted)
{
    const Variant pathIdValue = record.GetAttrNameVal(QStringLiteral("PathId"));
    // Rounded half to even; one beyond 32 bits is beyond the table too (or
    // below its first element).
    const qint32 pathId = HasNumber(pathIdValue, false) ? RoundToIntegerWithin<qint32>(pathIdValue).value_or(1) : 1;
    if (pathId < 1)
        return false;
    // The kept records are indexed by the path number: a peer's value must
    // not make the table huge.
    if (pathId > MaxPathNum)
        throw RaisedError(Parse_InvAttrValue, QString(),
                          QStringLiteral("Invalid PathId=\"%1\" in \"LinkPmsConf\"").arg(pathIdValue.toString()));
    if (pathId >= m_records.size())
        m_records.resize(pathId + 1);
    m_records[pathId].Xml = record.Xml(false);
    m_records[pathId].Done = linkStarted;
    return linkStarted;
}

// The PMS's time-outs in DefRef1 ("<Eft>|<Dls>") make the percentages
// seconds.
void PmsConfiguration::takePmsTimeOuts(XmlDocClass &record)
{
    const Variant defRef1 = record.GetAttrNameVal(QStringLiteral("DefRef1"));
    QStringList d = HasValue(defRef1) ? defRef1.toString().split(u'|') : QStringList{QString()};
    if (d.size() < 2)
        d = {d.value(0), d.value(0)};
    const std::tuple<QString, RequestTimeOut &, QString, QString> kinds[]
        = {{d.value(0), m_eft, QStringLiteral("EFT_RequestTimeout"), QStringLiteral("Eft")},
           {d.value(1), m_dls, QStringLiteral("DLS_RequestTimeout"), QStringLiteral("Dls")}};
    for (const auto &[value, kind, attr, tag] : kinds) {
        if (HasNumber(Variant(value), true) && HasValue(Variant(kind.pct))) {
            WriteConf(m_drvOptPath, attr, false, kind.pct);
            // Both factors are 32-bit whole numbers read by the regional
            // settings ("60,5" is 60 where the comma is the separator).
            const qint64 pms = RoundToIntegerOrOverflow<qint32>(Variant(value));
            const qint64 pct = RoundToIntegerOrOverflow<qint32>(Variant(kind.pct.left(kind.pct.size() - 1)));
            kind.seconds = RoundToIntegerOrOverflow<qint32>(double(pms * pct) / 100.0);
            m_owner.ShowMonText(MonMessLvl2, QStringLiteral("Calculate %1ReqTimeOut: %2sec. * %3 = %4sec.")
                                                 .arg(tag, value, kind.pct, QString::number(kind.seconds)));
        } else if (kind.seconds > 0) {
            m_owner.ShowMonText(MonMessLvl2, QStringLiteral("Static %1ReqTimeOut definition in ConfXml = %2sec.")
                                                 .arg(tag, QString::number(kind.seconds)));
        } else {
            continue;
        }
        m_owner.ShowMonText(MonMessLvl2, QStringLiteral("Calculate %1SendTimeOut: %1ReqTimeOut * 40% = %2sec.")
                                             .arg(tag, QString::number(kind.seconds * 0.4)));
    }
}

void PmsConfiguration::defaultTimeOut(RequestTimeOut &kind, const QString &attr, const QString &tag)
{
    kind.seconds = 90;
    WriteConf(m_drvOptPath, attr, false, QStringLiteral("90"));
    m_owner.ShowMonText(
        MonMessLvl2,
        QStringLiteral("%1ReqTimeOut not initialized via \"LinkPmsConf\" --> set %1ReqTimeOut=\"90\" (default)")
            .arg(tag));
}

// DefRef1 carries the time-outs the driver uses.
void PmsConfiguration::passTimeOuts(XmlDocClass &record, qint32 flags)
{
    if ((flags & 2) && (flags & 128)) {
        record.SetAttrNameVal(QStringLiteral("DefRef1"), Variant(QString::number(m_eft.seconds) + QStringLiteral("|")
                                                                 + QString::number(m_dls.seconds)));
        m_eft.set = m_dls.set = true;
    } else if (flags & 2) {
        record.SetAttrNameVal(QStringLiteral("DefRef1"), Variant(QString::number(m_eft.seconds)));
        m_eft.set = true;
    } else if (flags & 128) {
        record.SetAttrNameVal(QStringLiteral("DefRef1"), Variant(QString::number(m_dls.seconds)));
        m_dls.set = true;
    } else {
        removeAttr(record, QStringLiteral("DefRef1"));
    }
}

// The PMS's printers are added to those of the machine.
void PmsConfiguration::addPrinters(XmlDocClass &record)
{
    QString v = record.GetAttrNameVal(QStringLiteral("DefRef9")).toString();
    if (countPmsPrinters(v)) {
        static const QRegularExpression rx(QStringLiteral("PmsPrnConf:\\d*"));
        v.replace(rx, kPrinterTag + QString::number(m_printers));
    } else {
        v = AddListItem(v, kPrinterTag + QString::number(m_printers), QStringLiteral("|"));
    }
    record.AddAttr(QStringLiteral("DefRef9"), Variant(v));
}

// Counts the printers of "PmsPrnConf:<n>" in; False when it is not there.
bool PmsConfiguration::countPmsPrinters(const QString &defRef9)
{
    const qsizetype at = defRef9.indexOf(kPrinterTag);
    if (at < 0)
        return false;
    const QString rest = defRef9.mid(at + kPrinterTag.size());
    qsizetype len = 0;
    while (len < rest.size() && rest.at(len).isDigit())
        ++len;
    // At most 7 printers: a count beyond 64 bits, or one whose sum leaves
    // them, is beyond that cap too.
    bool ok = len == 0;
    const qint64 count = len == 0 ? 0 : rest.left(len).toLongLong(&ok);
    const std::optional<qint64> sum = ok ? CheckedAdd<qint64>(m_printers, count) : std::nullopt;
    m_printers = qint16(qMin<qint64>(sum.value_or(7), 7));
    return true;
}

bool PmsConfiguration::BeforeLinkAlive()
{
    const qint32 flags = driverFlags();
    if (m_eft.seconds == -1)
        defaultTimeOut(m_eft, QStringLiteral("EFT_RequestTimeOut"), QStringLiteral("Eft"));
    if (m_dls.seconds == -1)
        defaultTimeOut(m_dls, QStringLiteral("Dls_RequestTimeOut"), QStringLiteral("Dls"));
    return ((flags & 128) && !m_dls.set) || ((flags & 2) && !m_eft.set);
}

void PmsConfiguration::MarkUnsent()
{
    for (Kept &kept : m_records)
        kept.Done = false;
}

QString PmsConfiguration::Unsent(qint32 pathNum) const
{
    if (pathNum < 1 || pathNum >= m_records.size() || m_records[pathNum].Done)
        return QString();
    return m_records[pathNum].Xml;
}

// ---- LinkPmsConf from the PMS ----

void PmsConfiguration::Received(XmlDocClass &record)
{
    ObjPropertyCol &col = m_owner.PropertyCol();
    record.SelectRootElement();
    const QString pathId = record.GetAttrNameVal(QStringLiteral("PathId")).toString();
    const QString list = GetColItem(col, QStringLiteral("PmsPathId")).toString();
    if (!pathId.isEmpty() && !HasListItem(list, pathId, QStringLiteral("|")))
        SetColItem(col, Variant(AddListItem(list, pathId, QStringLiteral("|"))), QStringLiteral("PmsPathId"));
    SetColItem(col, Variant(record.Xml(false)), QStringLiteral("LinkPmsConf.Xml"));
    SetColItem(col, record.GetAttrNameVal(QStringLiteral("DefRef2")), QStringLiteral("LinkPmsFoVers"));
    SetColItem(col, record.GetAttrNameVal(QStringLiteral("DefRef3")), QStringLiteral("LinkPmsMainVers"));
    SetColItem(col, record.GetAttrNameVal(QStringLiteral("DefRef4")), QStringLiteral("LinkPmsDriverVers"));
    countPmsPrinters(record.GetAttrNameVal(QStringLiteral("DefRef9")).toString());
}

// ---- Transfer tables ----

void PmsConfiguration::SetPmsTrTab(XmlDocClass &poXml)
{
    // The path number of the sending PMS.
    const QString pathText = RootAttrText(poXml, QStringLiteral("PathId"));
    if (!HasNumber(Variant(pathText), false))
        return;
    if (!isDigits(pathText) || pathText.toLongLong() > MaxPathNum) {
        m_owner.ReportError(Parse_InvAttrValue, kSource,
                            QStringLiteral("Invalid PathId=\"%1\" in \"LinkPmsConf\": no path number from 1 to %2")
                                .arg(pathText)
                                .arg(MaxPathNum),
                            QStringLiteral("MultiPms transfer tables not changed"));
        return;
    }
    const qint32 n = pathText.toInt();
    const QString roomPayMethod = RootAttrText(poXml, QStringLiteral("RoomPayMethod"));
    growTo(m_roomPayMethods, n);
    m_roomPayMethods[n] = roomPayMethod;
    const bool changed = learnPayMethods(poXml, n, roomPayMethod);

    growTo(m_extensions, n);
    growTo(m_payMethodTables, n);
    const QString owner = pathOwner(n);
    if (owner.isEmpty())
        return;
    notePathObject(n, owner, changed);
    learnExtensions(poXml, n);
    learnPayMethodTable(poXml, n);
    poXml.SelectRootElement();
}

// Payment methods and sales outlets, when the device posts with one, and
// what the postings of each path may be cross-posted with; True when the
// cross-posting methods changed.
bool PmsConfiguration::learnPayMethods(XmlDocClass &poXml, qint32 n, const QString &roomPayMethod)
{
    XmlDocClass *schemas = m_owner.DriverLinkDescription() ? m_owner.DriverLinkDescription() : m_owner.DriverXmlIn();
    QString vPay;
    if (schemas
        && (SchemaHasAttr(*schemas, QStringLiteral("PostRequestSchema_I"), QStringLiteral("PaymentMethod"))
            || SchemaHasAttr(*schemas, QStringLiteral("PostSimpleSchema_I"), QStringLiteral("PaymentMethod"))))
        vPay = RootAttrText(poXml, QStringLiteral("DefRef6"));
    if (vPay.isEmpty())
        return false;

    bool changed = false;
    const QString n_ = QString::number(n);
    ObjPropertyCol &col = m_owner.PropertyCol();
    QVector<QString> aX(1);
    const Variant old = GetColItem(col, QStringLiteral("AddXPayMeth"));
    if (old.isArray()) {
        aX = QVector<QString>(1);
        for (const Variant &e : old.elements())
            aX << e.toString();
    }
    growTo(aX, n);
    growTo(m_salesOutlets, n);
    growTo(m_payMethods, n);
    m_salesOutlets[n].clear();
    m_payMethods[n].clear();
    for (const QString &item : vPay.split(u'|')) {
        const QString m = item.section(u',', 0, 0);
        const QString o = item.section(u',', 1, 1);
        if (HasListItem(roomPayMethod, m, QStringLiteral(",")))
            continue;
        m_payMethods[n] = AddListItem(m_payMethods[n], m, kSep);
        const QStringList outlets = o.split(u':', Qt::SkipEmptyParts);
        if (!o.isEmpty()) {
            if (m_salesOutlets[n] != QStringLiteral("*"))
                for (const QString &outlet : outlets)
                    if (!HasListItem(m_salesOutlets[n], outlet, kSep))
                        m_salesOutlets[n] = AddListItem(m_salesOutlets[n], outlet, kSep);
        } else {
            m_salesOutlets[n] = QStringLiteral("*");
        }
        bool conflict = false;
        for (qint32 k = 1; k < m_salesOutlets.size() && !conflict; ++k) {
            if (k == n)
                continue;
            for (const QString &outlet : outlets) {
                if (HasListItem(m_salesOutlets[k], outlet, kSep)) {
                    m_owner.ReportError(
                        Config_InvValue, kSource,
                        QStringLiteral("Invalid MultiPms configuration:") + kCrLf
                            + QStringLiteral("No integer PathId%1/PathId%2<-->PayMethode(%3)/SalesOutlet(%4) "
                                             "relation detected")
                                  .arg(n_, QString::number(k), m, outlet),
                        QStringLiteral("MultiPms routing by PayMethode/SalesOutlet not possible"), 53);
                    m_salesOutlets[n].clear();
                    conflict = true;
                    break;
                }
            }
        }
    }
    for (qint32 i = 1; i < m_payMethods.size(); ++i) {
        const QStringList methods = m_payMethods[i].split(u'|', Qt::SkipEmptyParts);
        if (i == n) {
            for (const QString &m : methods)
                for (qint32 j = 1; j < aX.size(); ++j)
                    if (j != n && !HasListItem(aX[j], m, kSep)) {
                        aX[j] = AddListItem(aX[j], m, kSep);
                        changed = true;
                    }
        } else {
            for (const QString &m : methods)
                if (!HasListItem(aX[n], m, kSep)) {
                    aX[n] = AddListItem(aX[n], m, kSep);
                    changed = true;
                }
        }
    }
    // The cross-posting methods go into the collection, and the node gets
    // its AddXPost setting when there are any.
    QList<Variant> elements;
    bool anyValue = false;
    for (qint32 i = 1; i < aX.size(); ++i) {
        elements << Variant(aX[i]);
        anyValue = anyValue || !aX[i].isEmpty();
    }
    SetColItem(col, Variant::array(elements, 1), QStringLiteral("AddXPayMeth"));
    if (anyValue && !ConfExist(m_objPath, QStringLiteral("AddXPost"))) {
        WriteConf(m_objPath, QStringLiteral("AddXPost"), true, QStringLiteral("0"));
        m_owner.ShowMonText(MonMessLvl2, QStringLiteral("Added \"AddXPost\" property in ")
                                             + m_owner.Host().ConfigXmlName() + QStringLiteral(" XmlPath:<") + m_objPath
                                             + QStringLiteral("/>"));
        changed = true;
    }
    return changed;
}

// The PMS object that serves the path number: the one whose PmsPathId
// names it, PMS1 when none does; empty (and reported) when two do.
QString PmsConfiguration::pathOwner(qint32 n)
{
    const QString n_ = QString::number(n);
    const qint32 pmsNum = PmsObjectCount(m_owner.PropertyCol());
    QStringList owners;
    for (qint32 i = 1; i <= pmsNum; ++i)
        if (HasListItem(m_owner.Host().PmsColItem(i, QStringLiteral("PmsPathId")).toString(), n_, kSep))
            owners << QStringLiteral("PMS") + QString::number(i);
    if (owners.size() >= 2) {
        m_owner.ReportError(
            Config_InvValue, kSource,
            QStringLiteral("Invalid MultiPms configuration: %1 have the same PathId=\"%2\"").arg(owners.join(u'/'), n_),
            QStringLiteral("MultiPms routing impossible, fix this in the DatabaseConfig (e.g. ICFG_HOTEL_ID)"), 50);
        return QString();
    }
    return owners.isEmpty() ? QStringLiteral("PMS1") : owners.first();
}

// The path-number attribute of the object node names the owner; the node's
// items are declared again when it or the cross postings changed.
void PmsConfiguration::notePathObject(qint32 n, const QString &owner, bool changed)
{
    const QString n_ = QString::number(n);
    QString self;
    const QString known = m_owner.GetPathIdList(self);
    const QString attr = QStringLiteral("PathId") + n_;
    QString message;
    if (HasListItem(known, n_, kSep)) {
        const QString old = ReadConf(m_objPath, attr, true);
        if (old != owner)
            message = QStringLiteral("Overwrite %1=\"%2\"-->\"%3\"").arg(attr, old, owner);
    } else {
        message = QStringLiteral("Added %1=\"%2\"").arg(attr, owner);
    }
    bool refresh = false;
    if (!message.isEmpty()) {
        message += QStringLiteral(" in ") + m_owner.Host().ConfigXmlName() + QStringLiteral(" XmlPath:<") + m_objPath
                   + QStringLiteral("/>");
        WriteConf(m_objPath, attr, true, owner);
        m_owner.ShowMonText(MonMessLvl2, message);
        refresh = true;
    } else {
        refresh = Variant(ReadConf(m_objPath, QStringLiteral("AddXPost"), true)).numericForm().value_or(0.0) > 0
                  || changed;
    }
    // The editor then offers the new path numbers and cross-posting payment
    // methods.
    if (refresh)
        m_owner.RedeclareObject();
}

// The extension numbers of the path (DefRef5), ranges "a...b" written out.
void PmsConfiguration::learnExtensions(XmlDocClass &poXml, qint32 n)
{
    const QString n_ = QString::number(n);
    const QString v = RootAttrText(poXml, QStringLiteral("DefRef5"));
    if (v.isEmpty()) {
        m_extensions[n] = QStringList{QString()};
        return;
    }
    QStringList list = v.split(u'|');
    if (v.indexOf(QStringLiteral("...")) >= 1) {
        const qsizetype count = list.size();
        for (qsizetype i = 0; i < count; ++i) {
            const QString item = list[i];
            if (item.indexOf(QStringLiteral("...")) < 1)
                continue;
            const QStringList ab = item.split(QStringLiteral("..."));
            if (ab.size() != 2 || !isDigits(ab[0]) || !isDigits(ab[1]))
                continue;
            const qint64 a = ab[0].toLongLong();
            const qint64 b = ab[1].toLongLong();
            if (b <= a)
                continue;
            if (b - a > MaxRangeItems) {
                m_owner.ReportError(Parse_InvAttrValue, kSource,
                                    QStringLiteral("ExtNum range \"%1\" for PathId=\"%2\" holds more than %3 numbers")
                                        .arg(item, n_)
                                        .arg(MaxRangeItems),
                                    QStringLiteral("Range kept as one item"));
                continue;
            }
            const QString prefix = ab[0].left(ab[0].size() - QString::number(a).size());
            list[i] = ab[0];
            for (qint64 h = 1; h <= b - a; ++h)
                list << prefix + QString::number(a + h);
        }
    }
    m_extensions[n] = list;
    m_owner.ShowMonText(MonMessLvl3,
                        QStringLiteral("Receiving ExtNum(%1) TransTable for PathId=\"%2\"").arg(list.size()).arg(n_));
}

// The payment-method table of the path as sent (DefRef6).
void PmsConfiguration::learnPayMethodTable(XmlDocClass &poXml, qint32 n)
{
    const QString defRef6 = RootAttrText(poXml, QStringLiteral("DefRef6"));
    if (defRef6.isEmpty()) {
        m_payMethodTables[n] = std::nullopt;
        return;
    }
    QStringList list = defRef6.split(u'|');
    for (QString &item : list)
        if (!item.contains(u','))
            item += u',';
    m_payMethodTables[n] = list;
    m_owner.ShowMonText(
        MonMessLvl3,
        QStringLiteral("Receiving PayMeth(%1) TransTable for PathId=\"%2\"").arg(list.size()).arg(QString::number(n)));
}

} // namespace qor
