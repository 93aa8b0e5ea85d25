// The VXC converter driver.
#include "drivers/pos/ParseVXCClass.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "embedded/VxcConvDriverTable.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &vxcTable()
{
    static const DriverTable table(QStringLiteral("VXCCONV"), data::VxcConvDriverTable, data::VxcConvDriverTableSize);
    return table;
}

DriverProfile vxcProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseVXCClass");
    profile.version = QStringLiteral("1.1");
    profile.interfaceFamily = QStringLiteral("PO");
    profile.linkFktLogo = QStringLiteral("VXCCONV");
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    return profile;
}

const QChar Stx(0x02);
const QChar Fs(0x1C);
const QString FinalTender = QStringLiteral("FO_MV_FINAL_TENDER");

// The record the VXCTCP framing keeps the line with; never examined.
QString BlankRecord()
{
    return QString(8, u' ') + u'0' + QString(16, u' ');
}

// A blank field raises as well. Taking it for zero would make revenueCentreOf read the wrong field
// without notice.
qint32 CountOf(const QString &text)
{
    bool numeric = false;
    const qint32 value = text.trimmed().toInt(&numeric);
    if (!numeric)
        throw RaisedError(Parse_InvAttrValue, QString(), QStringLiteral("Invalid count field:\"%1\"").arg(text));
    return value;
}

} // namespace

ParseVXCClass::ParseVXCClass(QObject *parent) : DeviceDriverClass(vxcProfile(), vxcTable(), parent) {}

ParseVXCClass::~ParseVXCClass() = default;

// Field n starts after the nth FS behind the STX; field 0 is the header up to the STX plus an FS.
// Given a new value, the whole record comes back with that field replaced, otherwise just the
// field. An empty new value therefore reads and cannot clear a field, and a field the record lacks
// gives an empty text either way.
QString ParseVXCClass::RecField(qint32 fieldNum, const QString &record, const QString &newValue)
{
    if (record.isEmpty())
        return QString();
    const qsizetype stx = record.indexOf(Stx);
    if (stx < 0)
        return fieldNum == 0 ? QString(Fs) : QString();
    const QString head = record.left(stx + 1) + Fs;
    if (fieldNum == 0)
        return head;
    qsizetype at = stx;
    qsizetype firstFs = -1;
    for (qint32 i = 1; i <= fieldNum; ++i) {
        const qsizetype fs = record.indexOf(Fs, at);
        if (fs < 0)
            return QString();
        if (firstFs < 0)
            firstFs = fs;
        at = fs + 1;
    }
    const qsizetype end = record.indexOf(Fs, at);
    if (newValue.isEmpty())
        return record.mid(at, end < 0 ? -1 : end - at);
    // Joins the header, the fields before the wanted one, the new value and the rest. With fields
    // A, B and C, setting field 2 to X gives A, X and C behind the same header.
    return head + record.mid(firstFs + 1, at - firstFs - 1) + newValue + (end < 0 ? QString() : record.mid(end));
}

// The first nine characters of the header tie a reply to the request stored under the same ones.
// Only an empty record has an empty key; records without an STX share the key FS.
QString ParseVXCClass::RecordKey(const QString &record)
{
    return RecField(0, record).left(9);
}

// These three characters stay the same when passThrough changes the path designator behind them,
// so the filters can match the reply to a changed record.
QString ParseVXCClass::ReplyKey(const QString &record)
{
    return RecField(1, record).left(3);
}

void ParseVXCClass::initOptions()
{
    m_objType = m_objName.left(3);
    m_postingReplyFilter.clear();
    m_checkReplyFilter.clear();
    // One place for each revenue centre from 1 to 9. It stays empty where no PathRevId is
    // configured, and pathOf returns it as such.
    m_pathRevIds = QStringList(9, QString());
    if (pmsSide()) {
        m_gstChk = option(QStringLiteral("_GstChk")) == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
        m_pathOption = option(QStringLiteral("_Path"));
        if (m_pathOption != QLatin1String("N")) {
            for (int n = 1; n <= 9; ++n) {
                const QString key = QStringLiteral("PathRevId_%1").arg(n);
                m_pathRevIds[n - 1] = ConfExist(m_driverPath, key) ? ReadConf(m_driverPath, key) : QString();
            }
        }
    }
    SetSchemaCache(&m_xmlOut, &m_xmlIn);
}

void ParseVXCClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    // A wrong setting is only reported; the schemas are loaded all the same.
    if (!m_parsePath.isEmpty() && m_objType == QLatin1String("QOR")
        && ReadConf(m_parsePath, QStringLiteral("InLineSchema")) != QLatin1String("N"))
        OnMonDisplay(MonMessLvl3, QStringLiteral("SetSchemaCache ParseVXCClass-->Error: InLineSchema not allowed (set "
                                                 "InLineSchema=\"N\" in ")
                                      + GetConfFileName() + QLatin1Char(')'));
    // Both sides read and write both schemas.
    for (const SchemaRow &schema : vxcTable().schemas()) {
        for (XmlDocClass *doc : {poOutXml, poInXml})
            if (doc)
                doc->AddSchemaCache(schema.xdrText(), nullptr);
    }
}

void ParseVXCClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    try {
        const QString action = loadXmlOut(psXmlOut);
        // The PMS behind the PMS side has no link records: this side
        // answers the controller's itself.
        if (action == QLatin1String("LinkEnd")) {
            if (pmsSide()) {
                CreateLinkXml(m_xmlOut, QStringLiteral("LinkEnd"));
                OnReceived(&m_xmlOut);
            }
            return;
        }
        if (action == QLatin1String("LinkAlive")) {
            // A link that has not started gets its LinkStart first and, on the PMS side, the
            // LinkAlive after it. Both overwrite m_xmlOut, which is possible because the action
            // name has already been read from it.
            if (linkState() < LinkStart) {
                CreateLinkXml(m_xmlOut, QStringLiteral("LinkStart"));
                OnReceived(&m_xmlOut);
            }
            if (pmsSide()) {
                CreateLinkXml(m_xmlOut, QStringLiteral("LinkAlive"));
                OnReceived(&m_xmlOut);
            }
            return;
        }
    } catch (const RaisedError &error) {
        reportSendFailed(error, QString(), piResult);
        return;
    }
    DeviceDriverClass::Send(psXmlOut, piResult);
}

bool ParseVXCClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough"))
        passThrough(piResult);
    else if (action != QLatin1String("LinkDescription") && action != QLatin1String("LinkPmsConf"))
        monitor(MonMessLvl3, QStringLiteral("VXC-Parser is not configured to send this record"));
    return true;
}

// Centre "3" reads index 2. Anything but 1 to 9 raises, while an empty result means that the
// centre has no path configured.
QString ParseVXCClass::pathOf(const QString &revenueCentre) const
{
    bool numeric = false;
    const int centre = revenueCentre.trimmed().toInt(&numeric);
    if (!numeric || centre < 1 || centre > 9)
        throw RaisedError(Parse_InvAttrValue, QString(), QStringLiteral("Invalid RevCenter:\"%1\"").arg(revenueCentre));
    return m_pathRevIds.value(centre - 1);
}

void ParseVXCClass::passThrough(qint32 &piResult)
{
    const QString given = attr(QStringLiteral("Cryptogram"));
    // Sent unchanged before it is examined, so a revenue centre that makes pathOf raise cannot
    // hold back the record itself.
    sendRecord(given, piResult);
    if (given == BlankRecord() || RecField(1, given).mid(8) == QLatin1String("_VERSION"))
        return;
    QString record = given;
    bool addDetail = false;
    if (pmsSide() && m_gstChk == QLatin1String("Y")) {
        const QString field1 = RecField(1, record);
        // A designator is "P" and a digit behind the three-character key, as in "101P2", with the
        // tender name in the next field. Without one the name follows the key directly, as in
        // "101FO_MV_FINAL_TENDER".
        const bool designator = RecField(2, record) == FinalTender && field1.size() >= 5 && field1.at(3) == u'P'
                                && field1.at(4).isDigit();
        if (m_pathOption == QLatin1String("N")) {
            if (designator) {
                // Takes out the two characters and the FS behind them, which joins key and tender
                // name into the form without a designator.
                record.replace(record.indexOf(field1.mid(3, 2) + Fs), 3, QString());
                addDetail = true;
            }
        } else {
            QString path;
            QString centre;
            // Without a designator the tender name shares field 1 with the key, so the revenue
            // centre moves from field 5 to field 4. Such a tender counts as path 1.
            if (designator) {
                path = field1.mid(4, 1);
                centre = RecField(5, record);
            } else if (field1.mid(3) == FinalTender) {
                path = QStringLiteral("1");
                centre = RecField(4, record);
            }
            const QString target = path.isEmpty() ? QString() : pathOf(centre);
            if (!target.isEmpty() && target != path) {
                addDetail = true;
                const QString key = ReplyKey(record);
                const auto replaceFirst = [&record](const QString &from, const QString &to) {
                    const qsizetype at = record.indexOf(from);
                    if (at >= 0)
                        record.replace(at, from.size(), to);
                };
                // Path 1 is written without a designator, which makes three cases: from 2 to 3
                // "P2" is exchanged for "P3", from 1 to 3 "P3" and an FS are inserted behind the
                // key, and from 2 to 1 the designator is removed.
                const QString one = QStringLiteral("1");
                if (path != one && target != one)
                    replaceFirst(u'P' + path + Fs, u'P' + target + Fs);
                else if (path == one && target > one)
                    replaceFirst(Fs + key, Fs + key + u'P' + target + Fs);
                else if (path != one && target == one)
                    replaceFirst(u'P' + path + Fs, QString());
            }
        }
    }
    if (!addDetail) {
        // Kept so that addPosting can read the request's fields when the reply arrives.
        storeRecord(given);
        return;
    }
    monitor(MonMessLvl3, m_className + QStringLiteral("/Send --> create AddGuestCheckDetail"));
    sendRecord(record, piResult);
    // Both records carry the same key, so two replies with it are expected. This entry makes
    // receiveRecord swallow one and let the other through.
    m_checkReplyFilter.append(ReplyKey(record));
}

void ParseVXCClass::storeRecord(const QString &record)
{
    const QString key = RecordKey(record);
    if (key.isEmpty())
        return;
    // One record is held for each key, the latest, so a repeat overwrites its predecessor in
    // place.
    for (QString &stored : m_storedRecs) {
        if (RecordKey(stored) == key) {
            stored = record;
            return;
        }
    }
    m_storedRecs.append(record);
}

QString ParseVXCClass::findStoredRecord(const QString &record) const
{
    const QString key = RecordKey(record);
    if (key.isEmpty())
        return QString();
    for (const QString &stored : m_storedRecs)
        if (RecordKey(stored) == key)
            return stored;
    return QString();
}

bool ParseVXCClass::swallowReply(QStringList &filter, const QString &key, const QString &record)
{
    // One reply uses up one entry, because the same key can be waiting more than once.
    const qsizetype at = filter.indexOf(key);
    if (at < 0)
        return false;
    monitor(MonMessLvl3, m_className + QStringLiteral("/Received --> (") + QString::number(filter.size())
                             + QStringLiteral(") filter added reply:\"") + RecField(1, record) + u'"');
    filter.removeAt(at);
    return true;
}

// Three groups of variable length, each led by its count, stand before the centre. With counts of
// 2, 1 and 0 they are read from fields 7, 10 and 12, and the centre from field 16.
QString ParseVXCClass::revenueCentreOf(const QString &request)
{
    const qint32 k1 = CountOf(RecField(7, request));
    const qint32 k2 = CountOf(RecField(8 + k1, request));
    const qint32 k3 = CountOf(RecField(9 + k1 + k2, request));
    return RecField(13 + k1 + k2 + k3, request);
}

void ParseVXCClass::addPosting(const QString &record, const QString &key)
{
    const QString request = findStoredRecord(record);
    // This also ends the method when no request is stored, since a field of an empty record is
    // empty.
    if (!RecField(4, request).startsWith(u'S'))
        return;
    // Padded to two characters so that at(0) below is valid even if the field is empty.
    QString path = RecField(4, record).right(2).leftJustified(2, u' ');
    if (m_pathOption == QLatin1String("N")) {
        if (path < QLatin1String("*0") || path > QLatin1String("*9"))
            return;
    } else {
        if (path.at(0) != u'*')
            path = QStringLiteral("*1");
        const QString centre = revenueCentreOf(request);
        const QString target = pathOf(centre);
        if (target.isEmpty()) {
            OnError(Config_InvValue, m_className + QStringLiteral("/Received"),
                    QStringLiteral("Invalid RevCenter / \"PathRevId_") + centre
                        + QStringLiteral("\"-Attribute not configured in ") + GetConfFileName(),
                    QStringLiteral("Can't create AddPosting!"), -1);
            return;
        }
        // The posting already went to the path configured for this centre, so a second one would
        // duplicate it.
        if (path.right(1) == target)
            return;
    }
    // Request field 5 "901" with path "*2" looks for "ConvertTMRoom_901_2". Without that entry no
    // posting is added.
    const QString item = QStringLiteral("ConvertTMRoom_") + RecField(5, request) + QString(path).replace(u'*', u'_');
    if (!ConfExist(m_driverPath, item))
        return;
    monitor(MonMessLvl3, m_className + QStringLiteral("/Received --> create AddPosting"));
    qint32 result = -1;
    sendRecord(RecField(5, request, ReadConf(m_driverPath, item)), result);
    // The controller knows nothing of the added posting, so its reply has to be swallowed when it
    // comes with this key.
    m_postingReplyFilter.append(key);
}

void ParseVXCClass::receiveRecord(const QString &record)
{
    Variant requestType;
    CreateActionXml(pmsSide() ? QStringLiteral("DataThroughSchema_O") : QStringLiteral("DataThroughSchema_I"), m_xmlIn,
                    false, requestType);
    m_xmlIn.SetAttrNameVal(QStringLiteral("Cryptogram"), record);
    if (record != BlankRecord() && pmsSide()) {
        const QString key = ReplyKey(record);
        if (!key.isEmpty()) {
            // A swallowed reply ends here and is not passed to OnReceived.
            if (swallowReply(m_postingReplyFilter, key, record))
                return;
            if (m_gstChk == QLatin1String("Y") && swallowReply(m_checkReplyFilter, key, record))
                return;
        }
        if (RecField(3, record) == QLatin1String("P") && RecField(1, record).endsWith(QLatin1String("QOR_CHG_PST")))
            addPosting(record, key);
        // The record itself goes on, whatever was added for it.
        m_xmlIn.SelectRootElement();
        // Set again on the root element, because addPosting may have sent a record of its own in
        // between.
        m_xmlIn.SetAttrNameVal(QStringLiteral("Cryptogram"), record);
    }
    if (!m_xmlIn.XmlError().isEmpty())
        throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid moXmlIn:\"%1\"").arg(m_xmlIn.XmlError()));
    if (m_xmlIn.Xml(true, true).isEmpty())
        return;
    OnReceived(&m_xmlIn);
}

} // namespace qor
