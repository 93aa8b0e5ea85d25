// The transfer tables of a device object that serves several PMS objects:
// from the configuration each PMS sends over its link ("LinkPmsConf") the
// object learns which payment methods and sales outlets, and which extension
// numbers, belong to that PMS's path number, which payment methods may be
// cross-posted, and which PMS object serves the path number (the object node
// attribute "PathId<n>"). The routing step reads these tables.
#include "controller/QOR5Form.h"
#include "controller/RouteValues.h"

#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QRegularExpression>

namespace qor {

namespace {

const QString kSource = QStringLiteral("Qor5Form/SetPmsTrTab");
const QString kSep = QStringLiteral("|");
const QString kCrLf = QStringLiteral("\r\n");
// The highest path number the tables take, and the most extensions one
// range may stand for: a peer's value must not make the tables huge.
constexpr qint32 MaxPathNum = 9999;
constexpr qint64 MaxRangeItems = 100000;

// Eighteen digits are the most that fit a 64-bit number whatever their value, so toLongLong can't
// overflow on a text that passes here.
bool isDigits(const QString &s)
{
    static const QRegularExpression rx(QStringLiteral("^[0-9]{1,18}$"));
    return rx.match(s).hasMatch();
}

// Makes index n valid and never shrinks the table. Path numbers start at 1, so element 0 stays
// unused.
template <typename T>
void growTo(QVector<T> &v, qint32 n)
{
    if (v.size() < n + 1)
        v.resize(n + 1);
}

} // namespace

// Replaces what is known of one path number, and may write the object's configuration on the way.
// The steps build on each other: the payment lists feed the cross-posting property, its changes
// decide whether the node is declared again, and only then are the extension and payment tables
// stored. moParse must exist.
void QOR5Form::SetPmsTrTab(XmlDocClass &poXml)
{
    // The path number of the sending PMS.
    const QString pathText = RootAttrText(poXml, QStringLiteral("PathId"));
    // A PathId that does not count as a number ends the call without a report. The test after it
    // reports the texts that do count but can't serve as an index, such as 10000.
    if (!HasNumber(Variant(pathText), false))
        return;
    if (!isDigits(pathText) || pathText.toLongLong() > MaxPathNum) {
        setError(Parse_InvAttrValue, kSource,
                 QStringLiteral("Invalid PathId=\"%1\" in \"LinkPmsConf\": no path number from 1 to %2")
                     .arg(pathText)
                     .arg(MaxPathNum),
                 QStringLiteral("MultiPms transfer tables not changed"));
        return;
    }
    const qint32 n = pathText.toInt();
    const QString n_ = QString::number(n);
    const QString conf = m_host->ConfigXmlName();
    const QString nodeText = QStringLiteral(" XmlPath:<") + msObjPath + QStringLiteral("/>");
    const QString roomPayMethod = RootAttrText(poXml, QStringLiteral("RoomPayMethod"));
    growTo(msPmsRoomPayMeth, n);
    // Stored before the payment step, which leaves out the methods named here.
    msPmsRoomPayMeth[n] = roomPayMethod;
    bool changed = false;

    // Payment methods and sales outlets, when the device posts with one.
    XmlDocClass *schemas = moParse->XmlLinkDescription() ? moParse->XmlLinkDescription() : moParse->XmlIn();
    QString vPay;
    if (schemas
        && (SchemaHasAttr(*schemas, QStringLiteral("PostRequestSchema_I"), QStringLiteral("PaymentMethod"))
            || SchemaHasAttr(*schemas, QStringLiteral("PostSimpleSchema_I"), QStringLiteral("PaymentMethod"))))
        vPay = RootAttrText(poXml, QStringLiteral("DefRef6"));
    if (!vPay.isEmpty()) {
        // Element 0 is a placeholder, so that the stored property, whose array starts at 1, lines
        // up with the path numbers.
        QVector<QString> aX(1);
        const Variant old = GetColItem(moPropertyCol, QStringLiteral("AddXPayMeth"));
        if (old.isArray()) {
            aX = QVector<QString>(1);
            for (const Variant &e : old.elements())
                aX << e.toString();
        }
        growTo(aX, n);
        growTo(msSalesOutletList, n);
        growTo(msPayMethList, n);
        // The new configuration replaces this path's former lists, while the lists of the other
        // paths stay for the comparison below.
        msSalesOutletList[n].clear();
        msPayMethList[n].clear();
        // Items are separated by "|", a method from its outlets by ",", and outlets by ":". For
        // "5,1:2|7," method 5 brings outlets 1 and 2, and method 7 brings none, which turns the
        // whole outlet list into "*".
        for (const QString &item : vPay.split(u'|')) {
            const QString m = item.section(u',', 0, 0);
            const QString o = item.section(u',', 1, 1);
            // Room payment methods are left out of the path's method and outlet lists, and so out
            // of cross-posting too.
            if (HasListItem(roomPayMethod, m, QStringLiteral(",")))
                continue;
            msPayMethList[n] = AddListItem(msPayMethList[n], m, kSep);
            const QStringList outlets = o.split(u':', Qt::SkipEmptyParts);
            if (!o.isEmpty()) {
                // Once a method without outlets has set the list to "*", single outlets add
                // nothing and are skipped.
                if (msSalesOutletList[n] != QStringLiteral("*"))
                    for (const QString &outlet : outlets)
                        if (!HasListItem(msSalesOutletList[n], outlet, kSep))
                            msSalesOutletList[n] = AddListItem(msSalesOutletList[n], outlet, kSep);
            } else {
                msSalesOutletList[n] = QStringLiteral("*");
            }
            bool conflict = false;
            // An outlet may belong to one path only, or a posting could not be routed by it. On a
            // clash this path's outlet list is emptied, and the other path keeps its own.
            for (qint32 k = 1; k < msSalesOutletList.size() && !conflict; ++k) {
                if (k == n)
                    continue;
                for (const QString &outlet : outlets) {
                    if (HasListItem(msSalesOutletList[k], outlet, kSep)) {
                        setError(Config_InvValue, kSource,
                                 QStringLiteral("Invalid MultiPms configuration:") + kCrLf
                                     + QStringLiteral("No integer PathId%1/PathId%2<-->PayMethode(%3)/SalesOutlet(%4) "
                                                      "relation detected")
                                           .arg(n_, QString::number(k), m, outlet),
                                 QStringLiteral("MultiPms routing by PayMethode/SalesOutlet not possible"), 53);
                        msSalesOutletList[n].clear();
                        conflict = true;
                        break;
                    }
                }
            }
        }
        // What postings of each path may be cross-posted with.
        for (qint32 i = 1; i < msPayMethList.size(); ++i) {
            // Each path is offered the methods of the others. If path 1 has method 5 and path 2
            // now sends 7, entry 1 gains 7 and entry 2 gains 5. Methods are only added, so one
            // that a PMS no longer sends stays in the property.
            const QStringList methods = msPayMethList[i].split(u'|', Qt::SkipEmptyParts);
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
        // 4.
        QList<Variant> elements;
        bool anyValue = false;
        for (qint32 i = 1; i < aX.size(); ++i) {
            elements << Variant(aX[i]);
            anyValue = anyValue || !aX[i].isEmpty();
        }
        // Written back without the placeholder and with lower bound 1, the form in which the next
        // call reads it.
        SetColItem(moPropertyCol, Variant::array(elements, 1), QStringLiteral("AddXPayMeth"));
        // 5.
        if (anyValue && !ConfExist(msObjPath, QStringLiteral("AddXPost"))) {
            // Created once with the value 0; a value that is already configured is left alone.
            WriteConf(msObjPath, QStringLiteral("AddXPost"), true, QStringLiteral("0"));
            display(MonMessLvl2, QStringLiteral("Added \"AddXPost\" property in ") + conf + nodeText);
            changed = true;
        }
    }

    // 3.
    growTo(moPmsTrTab, n);
    growTo(moPmsTrPM, n);

    // The PMS object that serves the path number.
    const qint32 pmsNum = qint32(GetColItem(moPropertyCol, QStringLiteral("PmsNum")).numericForm().value_or(0));
    // A path number claimed by no PMS object falls to PMS1. One claimed by two or more is
    // ambiguous and ends the call.
    QStringList owners;
    for (qint32 i = 1; i <= pmsNum; ++i)
        if (HasListItem(m_host->PmsColItem(i, QStringLiteral("PmsPathId")).toString(), n_, kSep))
            owners << QStringLiteral("PMS") + QString::number(i);
    if (owners.size() >= 2) {
        setError(Config_InvValue, kSource,
                 QStringLiteral("Invalid MultiPms configuration: %1 have the same PathId=\"%2\"")
                     .arg(owners.join(u'/'), n_),
                 QStringLiteral("MultiPms routing impossible, fix this in the DatabaseConfig (e.g. ICFG_HOTEL_ID)"), 50);
        // At this point the payment and outlet lists are already replaced, while the extension
        // table and the payment table as sent keep their former content for this path.
        return;
    }
    const QString vObj = owners.isEmpty() ? QStringLiteral("PMS1") : owners.first();

    // The path-number attribute of the object node.
    QString self;
    const QString known = GetPathIdList(self);
    const QString attr = QStringLiteral("PathId") + n_;
    // The text is also the switch for the write below: it stays empty when the attribute already
    // names the right object, so an unchanged configuration is not written again.
    QString message;
    if (HasListItem(known, n_, kSep)) {
        const QString old = ReadConf(msObjPath, attr, true);
        if (old != vObj)
            message = QStringLiteral("Overwrite %1=\"%2\"-->\"%3\"").arg(attr, old, vObj);
    } else {
        message = QStringLiteral("Added %1=\"%2\"").arg(attr, vObj);
    }
    bool refresh = false;
    if (!message.isEmpty()) {
        message += QStringLiteral(" in ") + conf + nodeText;
        WriteConf(msObjPath, attr, true, vObj);
        display(MonMessLvl2, message);
        refresh = true;
    } else {
        // Even without a new path number the node is declared again if cross-posting is on or its
        // methods have changed.
        refresh = ReadConf(msObjPath, QStringLiteral("AddXPost"), true).toDouble() > 0 || changed;
    }
    if (refresh) {
        // The object node's items are declared again, so that the editor
        // offers the new path numbers and cross-posting payment methods.
        QString err;
        m_layers->DeclareObject(moPropertyCol, err, false);
    }

    // The extension numbers of the path.
    const QString v = RootAttrText(poXml, QStringLiteral("DefRef5"));
    if (v.isEmpty()) {
        // No extensions leaves one empty item, so the path still has an entry in the table.
        moPmsTrTab[n] = QStringList{QString()};
    } else {
        QStringList list = v.split(u'|');
        if (v.indexOf(QStringLiteral("...")) >= 1) {
            // The count is fixed before the loop because expanded numbers are appended to the same
            // list and must not be visited again.
            const qsizetype count = list.size();
            for (qsizetype i = 0; i < count; ++i) {
                const QString item = list[i];
                if (item.indexOf(QStringLiteral("...")) < 1)
                    continue;
                const QStringList ab = item.split(QStringLiteral("..."));
                // Items that are not two plain numbers stay in the list as they are, as do ranges
                // that do not rise.
                if (ab.size() != 2 || !isDigits(ab[0]) || !isDigits(ab[1]))
                    continue;
                const qint64 a = ab[0].toLongLong();
                const qint64 b = ab[1].toLongLong();
                if (b <= a)
                    continue;
                if (b - a > MaxRangeItems) {
                    setError(Parse_InvAttrValue, kSource,
                             QStringLiteral("ExtNum range \"%1\" for PathId=\"%2\" holds more than %3 numbers")
                                 .arg(item, n_)
                                 .arg(MaxRangeItems),
                             QStringLiteral("Range kept as one item"));
                    continue;
                }
                // Keeps the leading zeros that the conversion to a number drops. For "0101...0103"
                // the value is 101, the prefix "0", the item itself becomes "0101", and "0102" and
                // "0103" are added at the end.
                const QString prefix = ab[0].left(ab[0].size() - QString::number(a).size());
                list[i] = ab[0];
                for (qint64 h = 1; h <= b - a; ++h)
                    list << prefix + QString::number(a + h);
            }
        }
        moPmsTrTab[n] = list;
        display(MonMessLvl3, QStringLiteral("Receiving ExtNum(%1) TransTable for PathId=\"%2\"").arg(list.size()).arg(n_));
    }

    // The payment-method table as sent.
    const QString defRef6 = RootAttrText(poXml, QStringLiteral("DefRef6"));
    if (!defRef6.isEmpty()) {
        QStringList list = defRef6.split(u'|');
        // Gives each item the same method-and-outlets form, so "5" becomes "5," while "7,1:2" is
        // left alone.
        for (QString &item : list)
            if (!item.contains(u','))
                item += u',';
        // Unlike msPayMethList this table keeps the room payment methods, and it is filled even if
        // the device posts without a payment method.
        moPmsTrPM[n] = list;
        display(MonMessLvl3, QStringLiteral("Receiving PayMeth(%1) TransTable for PathId=\"%2\"").arg(list.size()).arg(n_));
    } else {
        // Clears a table from an earlier configuration, so that it is not used any longer for this
        // path.
        moPmsTrPM[n] = std::nullopt;
    }
    poXml.SelectRootElement();
}

} // namespace qor
