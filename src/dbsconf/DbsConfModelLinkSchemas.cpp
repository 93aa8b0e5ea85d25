// The database configuration editor's check of a link's schemas against its configuration.
#include "dbsconf/DbsConfModel.h"

#include "actions/AnswerStatus.h"
#include "actions/BuiltInSchemas.h"
#include "actions/GuestLanguages.h"
#include "actions/XmlLogicModule.h"
#include "core/CollectionRoutines.h"
#include "core/CryptMethods.h"
#include "core/ObjPropertyCol.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "dbsconf/DbsConfModelInternal.h"
#include "dbsconf/DbsConfSql.h"
#include "dbsconf/DbsSelectorColumns.h"
#include "dbsconf/DbsTableCheck.h"
#include "dbsconf/IdcoCloner.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "server/PmsMisc.h"
#include "server/SvrIdrfSql.h"
#include "xml/XmlConfigModule.h"

namespace qor {

using namespace dbsconfmodel;

// Loads the schemas that fit the selected FktLogo into moXmlOut and moXmlIn, then derives from
// them the codes offered for the department-code columns. If the stored LinkDescription names the
// same FktLogo, the schemas come from the ISCH rows; otherwise a message or warning may follow,
// and a driver object or the built-in set supplies them. Both ways meet at the code lists, which
// ask only the two caches, so the caches must be filled first. A mismatch is reported but does not
// stop the method.
void DbsConfModel::CheckLinkSchemas(qint64 icfgId, const QString &fktLogo)
{
    constexpr int BoxInformation = 64;
    const QString q = QStringLiteral("\"");
    const QString crlf = QStringLiteral("\r\n");
    moXmlIn.Init(QStringLiteral("N"), true);
    moXmlOut.Init(QStringLiteral("N"), true);
    // The names are appended one by one below, so the text has to start empty on each call.
    msLogicSchemas.clear();
    mbCallCharges = false;
    mbIntSplit = false;
    const QList<SqlParam> id = {{QStringLiteral("IcfgId"), Variant(icfgId)}};
    static const QString addedMarker = QStringLiteral("<!--SchemaAddByQorLogic-->");
    SqlResult link;
    run(QStringLiteral(
            "SELECT ISCH_DATA, ISCH_NAME FROM ISCH WHERE ISCH_NAME='LinkDescription' AND ISCH_ICFG_ID=:IcfgId"),
        id, link);
    // A configuration without a LinkDescription gives an empty text and ends up in the mismatch
    // branch.
    const QString linkText = link.rows.isEmpty() ? QString() : link.rows[0].value(0).toString();
    QString linkFktLogo;
    if (!linkText.isEmpty()) {
        try {
            moXmlIn.LoadXml(linkText);
            moXmlIn.SelectRootElement();
            linkFktLogo = moXmlIn.GetAttrNameVal(QStringLiteral("FktLogo")).toString();
        } catch (const RaisedError &) {
            // An unreadable LinkDescription counts as one without an FktLogo. The messages then
            // show <Empty>, and the stored schemas are not used.
            linkFktLogo.clear();
        }
    }
    int object = 0;
    const QString confFktLogo = NextConfFktLogo(object);
    // The test for empty keeps an absent link logo from matching an empty selection.
    if (!linkFktLogo.isEmpty() && linkFktLogo == fktLogo) {
        // This is only a notice: the selected logo stays in force, and the stored schemas are
        // loaded all the same.
        if (confFktLogo != fktLogo)
            UserPrompt::current().messageBox(
                QStringLiteral("Note: the selected ICFG_FKT_LOGO=") + q + fktLogo + q
                    + QStringLiteral(" does not matching with the ConfigXml/FktLogo=") + q + confFktLogo + q
                    + QStringLiteral(".") + crlf
                    + QStringLiteral("QOR5 will create a valid configuration setup based on the "
                                     "selected ICFG_FKT_LOGO=")
                    + q + fktLogo + q + QStringLiteral("."),
                BoxOk | BoxInformation, QStringLiteral("Qor5"));
        const QString family = moXmlIn.GetAttrNameVal(QStringLiteral("InterfaceFamily")).toString();
        // An empty attribute leaves the family that was set before.
        if (!family.isEmpty())
            msCurFamily = family;
        SqlResult rows;
        // This query also returns the LinkDescription row. Its name has neither of the suffixes
        // tested below, so it does not reach a cache.
        run(QStringLiteral("SELECT ISCH_DATA, ISCH_NAME FROM ISCH WHERE ISCH_ICFG_ID=:IcfgId"), id, rows);
        for (const QList<Variant> &row : rows.rows) {
            QString data = row.value(0).toString();
            const QString name = row.value(1).toString();
            // The marker is recorded and then cut off, so the cache receives the bare schema. The
            // names are joined with a bar, as in "A_I|B_O".
            if (data.startsWith(addedMarker)) {
                msLogicSchemas += (msLogicSchemas.isEmpty() ? QString() : QStringLiteral("|")) + name;
                data = data.mid(addedMarker.size()).trimmed();
            }
            // The suffix picks the direction: GuestInSchema_O goes to moXmlOut and
            // PostSimpleSchema_I to moXmlIn.
            if (name.endsWith(QStringLiteral("_O")))
                moXmlOut.AddSchemaCache(data);
            else if (name.endsWith(QStringLiteral("_I")))
                moXmlIn.AddSchemaCache(data);
        }
    } else {
        const QString note = QStringLiteral("Note: the selected ICFG_FKT_LOGO=") + q + fktLogo + q
                             + QStringLiteral(" does not match with the LinkDescription in ISCH_DATA=")
                             + (linkFktLogo.isEmpty() ? QStringLiteral("<Empty>") : q + linkFktLogo + q);
        SqlResult type;
        run(QStringLiteral("SELECT ICFG_TYPE FROM ICFG WHERE ICFG_ID=:IcfgId"), id, type);
        // The LinkDescription does not fit the selection here, so the family comes from the
        // configuration's own type, or is empty without a row.
        msCurFamily = type.rows.isEmpty() ? QString() : type.rows[0].value(0).toString();
        const bool pmsLink = fktLogo.startsWith(QStringLiteral("KOVA")) || fktLogo.startsWith(QStringLiteral("XML"));
        // A driver of the type gives its schemas. The editor has no running
        // driver of its own, so a driver object of the type stands in for the
        // configured one.
        std::unique_ptr<ParseMainClass> driver;
        // A failure only warns and does not end the check, so driver may still be empty
        // afterwards; the code below tests it before use.
        const auto makeDriver = [&] {
            try {
                ObjPropertyCol col;
                SetColItem(col, Variant(fktLogo), QStringLiteral("FktLogo"));
                QString errDesc;
                DefParseObject(driver, col, nullptr, errDesc, false);
            } catch (const RaisedError &error) {
                warn(QStringLiteral("No schemas of the type ") + fktLogo + QStringLiteral(": ") + error.description());
            }
        };
        if (confFktLogo != fktLogo) {
            // A PMS link gets no driver when the two logos differ. It therefore ends at the
            // built-in set below, whose message tells the user.
            if (!pmsLink) {
                UserPrompt::current().messageBox(
                    note + crlf + QStringLiteral("and with the selected FktLogo in ConfigXml/FktLogo=") + q
                        + confFktLogo + q + crlf + QStringLiteral("Please change the ICFG_FKT_LOGO-->") + q
                        + confFktLogo + q + QStringLiteral(" or ConfigXml/FktLogo-->") + q + fktLogo + q + crlf
                        + QStringLiteral("Currently the default Schema definition for FktLogo=") + q + fktLogo + q
                        + QStringLiteral(" will be used."),
                    BoxOk | BoxWarning, QStringLiteral("Qor5"));
                makeDriver();
            }
        } else {
            UserPrompt::current().messageBox(
                note + QStringLiteral(".") + crlf
                    + QStringLiteral("QOR5 will create a valid default configuration setup based on the selected "
                                     "ICFG_FKT_LOGO=")
                    + q + fktLogo + q + QStringLiteral("."),
                BoxOk | BoxInformation, QStringLiteral("Qor5"));
            makeDriver();
        }
        if (pmsLink) {
            // A PMS link type has schemas only when its parser reads them
            // inline from the object's own schema definition; otherwise the
            // full built-in set serves.
            const QString objectName = QStringLiteral("QOR") + QString::number(object);
            QString inLine;
            bool defined = false;
            try {
                inLine = ReadConf(GetParsePath(objectName), QStringLiteral("InLineSchema"), true);
                defined = ConfExist(GetObjPath(objectName) + QStringLiteral("/XmlSchemaDef/Schema"),
                                    QStringLiteral("name"));
            } catch (const RaisedError &) {
                // If only the second call raises, inLine keeps its value and still picks the hint
                // below.
                defined = false;
            }
            // All three are needed: the option must be on, a driver must exist, and the object
            // must define a schema. If one is missing, the built-in set is used.
            if (inLine == QStringLiteral("Y") && driver && defined) {
                driver->SetSchemaCache(&moXmlOut, &moXmlIn);
            } else {
                const QString head = note + QStringLiteral(".") + crlf
                                     + QStringLiteral("QOR5 can not create an optimized configuration setup for ") + q
                                     + fktLogo + q + QStringLiteral(" without a valid schema definition.") + crlf;
                // With the option already on, advice to switch it on would be pointless, so the
                // hint speaks of the logos instead.
                const QString hint
                    = inLine == QStringLiteral("Y")
                          ? QStringLiteral("Please use the same FktLogo in ConfigXml and ICFG-Setup.")
                          : QStringLiteral("Using the option ") + q + QStringLiteral("Application Layer/") + confFktLogo
                                + QStringLiteral("/GetInLineSchema") + q + QStringLiteral(" in QOR")
                                + QString::number(object) + QStringLiteral(" parser configuration could help.");
                UserPrompt::current().messageBox(
                    head + hint + crlf + QStringLiteral("Currently the default (full)ServSchema definition will be used."),
                    BoxOk | BoxWarning, QStringLiteral("Qor5"));
                SetStdSchemaCache(moXmlOut, moXmlIn);
            }
        } else if (driver) {
            driver->SetSchemaCache(&moXmlOut, &moXmlIn);
        }
    }

    // The codes the department-code columns offer.
    const auto posting = [&](const QString &attr) {
        // An attribute counts as soon as one of the two posting schemas declares it.
        return schemaDeclares(moXmlIn, QStringLiteral("PostRequestSchema_I"), attr)
               || schemaDeclares(moXmlIn, QStringLiteral("PostSimpleSchema_I"), attr);
    };
    // Both lists are built anew by appending, so the order of the steps below is the order of the
    // codes.
    m_selectorCodes.clear();
    m_itemizerCodes.clear();
    if (posting(QStringLiteral("PostType")))
        m_selectorCodes.append(QStringLiteral("P"));
    // An index of 0 or more means that the schema is present. E needs only the schema, not a
    // particular attribute.
    if (moXmlIn.GetSchemaNum(QStringLiteral("PostSimpleSchema_I")) >= 0
        || moXmlIn.GetSchemaNum(QStringLiteral("PostRequestSchema_I")) >= 0)
        m_selectorCodes.append(QStringLiteral("E"));
    bool itemizer = false;
    for (const char *a : {"Subtotal", "ServiceCharge", "Tax", "Discount", "Tip"})
        itemizer = itemizer || posting(QLatin1String(a));
    const auto numbered = [&](const char *attr, const char *code, bool test) {
        // With the test, only declared numbers give a code: Tax1 and Tax3 lead to T1 and T3.
        // Without it, all 63 are added and attr is not looked at.
        for (int n = 1; n <= 63; ++n) {
            if (!test || posting(QLatin1String(attr) + QString::number(n)))
                m_itemizerCodes.append(QLatin1String(code) + QString::number(n));
        }
    };
    if (itemizer) {
        m_selectorCodes.append(QStringLiteral("I"));
        // DF also guarantees that the list is not empty when last() is called below, even if no
        // Subtotal was found.
        m_itemizerCodes.append(QStringLiteral("DF"));
        numbered("Subtotal", "S", true);
        numbered("ServiceCharge", "C", true);
        // This must directly follow the ServiceCharge run. The last code begins with C only if
        // that run added one, so C0 appears only without numbered charges: Subtotal1 and
        // ServiceCharge0 give DF, S1, C0.
        if (!m_itemizerCodes.last().startsWith(QLatin1Char('C')) && posting(QStringLiteral("ServiceCharge0")))
            m_itemizerCodes.append(QStringLiteral("C0"));
        numbered("Tax", "T", true);
        numbered("Discount", "D", true);
        if (posting(QStringLiteral("Tip")))
            m_itemizerCodes.append(QStringLiteral("X1"));
    } else if (posting(QStringLiteral("DialedDigits")) || posting(QStringLiteral("MeterPulse"))) {
        mbCallCharges = true;
        m_itemizerCodes.append(QStringLiteral("DF"));
        for (const char *code : {"S", "C", "T", "D"})
            numbered("", code, false);
    }
    struct Selector
    {
        const char *attr;
        const char *code;
    };
    for (const Selector &sel :
         {Selector{"SalesOutlet", "O"}, Selector{"ServingTime", "T"}, Selector{"DialedDigits", "D"},
          Selector{"PostRoute", "R"}, Selector{"PostCalltype", "K"}, Selector{"UserID", "U"}, Selector{"WSNum", "W"}}) {
        // These tests do not depend on the branch above, so DialedDigits adds D here whether or
        // not it also led to call charges.
        if (posting(QLatin1String(sel.attr)))
            m_selectorCodes.append(QLatin1String(sel.code));
    }
    // V is the one selector taken from the outgoing schemas, since it depends on guest data that
    // is sent and not on postings.
    if (schemaDeclares(moXmlOut, QStringLiteral("GuestInSchema_O"), QStringLiteral("GuestVip"))
        || schemaDeclares(moXmlOut, QStringLiteral("GuestdataChangeSchema_O"), QStringLiteral("GuestVip")))
        m_selectorCodes.append(QStringLiteral("V"));
    if (mbCallCharges)
        m_selectorCodes.append(QStringLiteral("I"));
}

} // namespace qor
