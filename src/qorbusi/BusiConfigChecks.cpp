// The interface-table checks of a workstation.
#include "qorbusi/BusiConfigChecks.h"

#include "core/ValueTests.h"
#include "qorbusi/CommWsDbsClass.h"

#include <QStringList>

namespace qor::busi {

namespace {

// Every finding starts with this break and a tab. BusiConnection::runConfigChecks splits the text
// at the line break and cuts at the tab to build its balloon, so the two characters and the tab
// must keep this order.
const QString NewLine = QStringLiteral("\r\n\t");

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

// The row stays in slot 0, where field and hasValue read it, until the next call overwrites it. A
// caller must therefore take all the values it needs before it runs another statement.
bool BusiConfigChecks::firstRow(const QString &statement)
{
    QString query = statement;
    qint32 kind = SetQuery;
    qint32 slot = 0;
    Variant params;
    return m_dbs.Query(query, kind, slot, params) && m_dbs.RecCount(0) > 0;
}

// A column without a value reads as empty text, so a message shows "" for it.
QString BusiConfigChecks::field(const QString &column)
{
    const Variant v = m_dbs.ReadField(Variant(column), 0);
    return HasValue(v) ? v.toString() : QString();
}

bool BusiConfigChecks::hasValue(const QString &column)
{
    return HasValue(m_dbs.ReadField(Variant(column), 0));
}

// Joins IRMS to itself to find two rows of this interface with the same extension number and the
// same IRMS_IO: rows 5 and 9 that both hold extension 201 match, while a differing IRMS_IO keeps
// them apart. Then it looks for rows whose destination does not exist. The findings add up in one
// text.
QString BusiConfigChecks::GetIrmsErr()
{
    const QString n = QString::number(m_qorNum);
    QString findings;
    if (firstRow(QStringLiteral("SELECT A.IRMS_ID, A.IRMS_EXT_NUM FROM IRMS A, IRMS B WHERE A.IRMS_ICFG_ID = %1 AND "
                                "B.IRMS_ICFG_ID = %1 AND A.IRMS_ID <> B.IRMS_ID AND A.IRMS_EXT_NUM = B.IRMS_EXT_NUM "
                                "AND A.IRMS_IO = B.IRMS_IO ORDER BY A.IRMS_EXT_NUM")
                     .arg(n))
        && hasValue(QStringLiteral("IRMS_ID")))
        findings += NewLine + QStringLiteral("Found duplicates in IRMS");
    // The outer join keeps the IRMS rows without a partner in the view, which V.DEST_ID IS NULL
    // then picks out. The first arg call fills %1 to %3 in one pass, and the chained one fills %4
    // with the type.
    const QString dangling
        = QStringLiteral("SELECT IRMS.IRMS_DEST_TYPE, IRMS.IRMS_DEST_ID, IRMS.IRMS_EXT_NUM FROM IRMS "
                         "LEFT OUTER JOIN %1 V ON %2 WHERE IRMS.IRMS_ICFG_ID = %3 AND "
                         "IRMS.IRMS_DEST_TYPE = %4 AND V.DEST_ID IS NULL ORDER BY IRMS.IRMS_DEST_ID");
    const struct
    {
        const char *view;
        const char *on;
        int type;
    } steps[] = {
        {"Y6_QOR_YRMS_ID", "V.DEST_ID = IRMS.IRMS_DEST_ID", 0},
        {"Y6_QOR_ZFAC_ID", "V.DEST_ID = IRMS.IRMS_DEST_ID", 1},
        {"Y6_QOR_ZFAC_ID", "V.DEST_DESCRIPTION = CAST(IRMS.IRMS_DEST_ID AS VARCHAR(80))", 2},
    };
    // Each destination type has its own place to look: 0 and 1 compare the id, 2 compares the id
    // as text with the description. One row per type is named, the first by IRMS_DEST_ID, so
    // further bad rows show up only after that one is corrected.
    for (const auto &step : steps) {
        if (firstRow(dangling.arg(QString::fromLatin1(step.view), QString::fromLatin1(step.on), n).arg(step.type))
            && hasValue(QStringLiteral("IRMS_DEST_ID")))
            findings += NewLine + QStringLiteral("Found invalid IRMS definition:") + NewLine
                        + QStringLiteral("IRMS_DEST_TYPE=%1/IRMS_DEST_ID=%2/IRMS_EXT_NUM=%3")
                              .arg(quoted(field(QStringLiteral("IRMS_DEST_TYPE"))),
                                   quoted(field(QStringLiteral("IRMS_DEST_ID"))),
                                   quoted(field(QStringLiteral("IRMS_EXT_NUM"))));
    }
    if (findings.isEmpty())
        return QString();
    return QStringLiteral("invalid extension configuration detected!") + NewLine
           + QStringLiteral("Please call your dealer!") + findings + NewLine
           + QStringLiteral("Please check the IRMS configuration on Qor_Server via QOR5/Configuration/DbsSetup");
}

// Checks the interface's own department code first, then the codes in its IDCO rows. Both findings
// can stand in one message under a single head.
QString BusiConfigChecks::GetIdcoErr()
{
    const QString n = QString::number(m_qorNum);
    const QString head = QStringLiteral("invalid departmentcode configuration detected!") + NewLine
                         + QStringLiteral("Please call your dealer!");
    QString message;
    if (firstRow(QStringLiteral("SELECT ICFG.ICFG_ZDCO_ID FROM ICFG LEFT OUTER JOIN Y6_QOR_ZDCO_ID Z ON "
                                "ICFG.ICFG_ZDCO_ID = Z.ZDCO_ID WHERE ICFG.ICFG_ID = %1 AND (Z.ZDCO_ID IS NULL OR "
                                "Z.ZDCO_ACTIVE = 0) ORDER BY Z.ZDCO_ID")
                     .arg(n))
        && hasValue(QStringLiteral("ICFG_ZDCO_ID")))
        message = head + NewLine + QStringLiteral("Found invalid ICFG_ZDCO_ID=")
                  + quoted(field(QStringLiteral("ICFG_ZDCO_ID")));
    // The condition on ZDCO_ACTIVE joins the next statement only where the view has that column;
    // otherwise the statement finds just the codes that the view does not hold.
    const bool hasActive = m_dbs.FieldExist(
        Variant::array({Variant(QStringLiteral("Y6_QOR_ZDCO_ID")), Variant(QStringLiteral("ZDCO_ACTIVE"))}), -1);
    if (firstRow(QStringLiteral("SELECT IDCO.* FROM IDCO LEFT OUTER JOIN Y6_QOR_ZDCO_ID Z ON IDCO.IDCO_ZDCO_ID = "
                                "Z.ZDCO_ID WHERE IDCO.IDCO_ICFG_ID = %1 AND (Z.ZDCO_ID IS NULL%2) ORDER BY Z.ZDCO_ID")
                     .arg(n, hasActive ? QStringLiteral(" OR Z.ZDCO_ACTIVE = 0") : QString()))
        && hasValue(QStringLiteral("IDCO_ZDCO_ID"))) {
        // The head is already there when the first check found something.
        if (message.isEmpty())
            message = head;
        message += NewLine + QStringLiteral("Found invalid IDCO_ZDCO_ID=")
                   + quoted(field(QStringLiteral("IDCO_ZDCO_ID"))) + NewLine
                   + QStringLiteral("Please check the IDCO configuration on Qor_Server via QOR5/Configuration/DbsSetup "
                                    "for:");
        // Lists just the criteria that hold a value, which is how the user recognises the IDCO row
        // among the others of the interface.
        for (const char *column : {"IDCO_POST_TYPE", "IDCO_EXT_TYPE", "IDCO_SUB_TTL", "IDCO_SAL_OUTL", "IDCO_SERV_TIME",
                                   "IDCO_DIAL_NUM", "IDCO_ROUTE", "IDCO_USER_ID", "IDCO_WS_NUM", "IDCO_VIP"}) {
            const QString name = QString::fromLatin1(column);
            if (hasValue(name))
                message += NewLine + name + u'=' + field(name);
        }
    }
    return message;
}

// A is this interface's row and B that of another, active interface with an equal port: if 3 and 7
// both use port 5000, interface 3 is told the description of 7. One conflicting interface is named
// even when there are several.
QString BusiConfigChecks::GetImsqErr()
{
    if (!firstRow(QStringLiteral("SELECT ICFG_LONGDESC, B.IMSQ_PORT, B.IMSQ_ICFG_ID FROM ICFG, IMSQ A, IMSQ B WHERE "
                                 "A.IMSQ_ICFG_ID = %1 AND ICFG_ID = B.IMSQ_ICFG_ID AND ICFG_ACTIVE = 1 AND "
                                 "A.IMSQ_ICFG_ID <> B.IMSQ_ICFG_ID AND A.IMSQ_PORT = B.IMSQ_PORT")
                      .arg(m_qorNum))
        || !hasValue(QStringLiteral("IMSQ_ICFG_ID")))
        return QString();
    return QStringLiteral("invalid communication port configuration detected!") + NewLine
           + QStringLiteral("Please call your dealer!") + NewLine
           + QStringLiteral("Found duplicate IMSQ_PORT definitions in IMSQ for: ")
           + quoted(field(QStringLiteral("ICFG_LONGDESC")));
}

} // namespace qor::busi
