// The view statements of the interface server.
#include "server/SvrViewSql.h"

#include "actions/XmlLogicModule.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/LayerObject.h"
#include "monitor/MonLineTags.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrInterfaceConfig.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The columns every branch of the room view has before and after its room
// text.
const QString RoomHead =
    QStringLiteral(" SELECT DISTINCT IRMS_ICFG_ID ICFG_ID, IRMS_IO, IRMS_ID, IRMS_DEST_ID DEST_ID, IRMS_DEST_TYPE DEST_TYPE,");
const QString RoomTail = QStringLiteral(
    " IRMS_EXT_NUM ExtNum, IRMS_EXT_TYPE ExtType, IPOL_POOL_INFO POOL_INFO, IRMS_AL_COS AL_COS, IRMS_ST_COS ST_COS,"
    " IRMS_AL_ML AL_ML, IRMS_ST_ML ST_ML, IRMS_AL_DND AL_DND, IRMS_ST_DND ST_DND, IRMS_AL_MR AL_MR, IRMS_ST_MR ST_MR,"
    " IRMS_AL_VR AL_VR, IRMS_ST_VR ST_VR, IRMS_AL_TV AL_TV, IRMS_ST_TV ST_TV, IRMS_AL_WAK AL_WAK, IRMS_ST_RS ST_RS,"
    " NVL(IGST_CHKIN, 0) ChkIn");
const QString RoomJoins = QStringLiteral(" IGST_IRMS_ID(+) = IRMS_ID AND IGST_ICFG_ID(+) = IRMS_ICFG_ID AND"
                                         " IPOL_EXT_TYPE(+) = IRMS_EXT_TYPE AND IPOL_ICFG_ID(+) = IRMS_ICFG_ID");

// The history columns around the destination text of a branch.
const QString HistHead =
    QStringLiteral(" SELECT IHST.IHST_ID, ICFG.ICFG_ID, ICFG.ICFG_LONGDESC, IHST.IHST_DEST_ID, IHST.IHST_DEST_TYPE,");
const QString HistTail = QStringLiteral(
    " IHST.IHST_EXT_NUM, IHST.IHST_DATE, IHST.IHST_LENGTH, IHST.IHST_DIAL_NUM, IHST.IHST_CHARGE, IHST.IHST_UNITS,"
    " IHST.IHST_ZDCO_ID, Y6_QOR_ZDCO_ID.ZDCO_NUMERICDESC, IHST.IHST_GUEST_ID, IHST.IHST_POST_ID, IHST.IHST_EXT_TYPE,"
    " IHST.IHST_CHECK_NUM, IHST.IHST_SUPPL_DEF,"
    " SUBSTR(IHST.IHST_TYPE_INFO, LENGTH(IHST.IHST_TYPE_INFO), 1) IHST_POSTTYPE");
const QString HistCommon = QStringLiteral(
    " AND IHST.IHST_ZDCO_ID = Y6_QOR_ZDCO_ID.ZDCO_ID AND IHST.IHST_ICFG_ID = ICFG.ICFG_ID");
const QString HistIrmsJoin =
    QStringLiteral(" AND IHST.IHST_ICFG_ID = IRMS.IRMS_ICFG_ID(+) AND IHST.IHST_EXT_NUM = IRMS.IRMS_EXT_NUM(+)");

// One optional pair of the per-object room views.
struct OptionalColumn
{
    const char *state;   // column of the state, or nullptr
    const char *stateSource;
    const char *allowed; // column of the right, or nullptr
    const char *allowedSource;
};

// A window's "mmdd" as a date of the current year. The year is set out in
// full: a format without one reads as a year of its own on each backend.
QString mmdd(const QString &monthDay)
{
    return QStringLiteral("TO_DATE(TO_CHAR(SYSDATE, 'YYYY') || %1, 'YYYYMMDD')").arg(monthDay);
}

QString windowDate(int from)
{
    return mmdd(QStringLiteral("SUBSTR(ICTD_DATE, %1, 4)").arg(from));
}

QString dayDigit(int position)
{
    return QStringLiteral("TO_NUMBER(SUBSTR(ICTD_DAY, %1, 1))").arg(position);
}


// The 39 columns of the search views, in the order of the YSGI-based
// reservation search and the account search.
const char *const SearchColumns[] = {
    "DEST_TYPE", "DEST_ID", "RESERVATIONNUMBER", "PRIMARY_GUEST", "GUESTNUMBER", "FORMATTEDNAME", "LASTNAME",
    "UPLASTNAME", "FIRSTNAME", "TITLE", "FREETITLE", "ROOMNUMBER", "ROOMTYPE", "YCATID", "ARRIVALDATE",
    "DEPARTUREDATE", "ARRIVALTIME", "DEPARTURETIME", "SHARENUMBER", "NOPOSTFLAG", "ADULTS", "KIDS", "LANGUAGE",
    "GROUPID", "GROUPNAME", "GUESTRESSTATUS", "VIP", "MARKETCODE", "REMARK1", "REMARK2", "PAYMETHOD", "MESSAGES",
    "RATECODE", "COMPANY", "TRAVELAGENTNAME", "CRS_SYSTEM", "CRS_NUMBER", "CREDITLIMIT", "ZTRA_NUMBER"};

// "expression COLUMN" lines of one part, in the order of the columns; the
// YRES-based variant puts the arrival and departure times beside their
// dates.
QStringList searchColumns(const QStringList &sources, bool timesBesideDates)
{
    QStringList names;
    for (const char *name : SearchColumns)
        names.append(QString::fromLatin1(name));
    QStringList lines;
    for (int i = 0; i < names.size(); ++i)
        lines.append(QStringLiteral("  ") + sources.at(i) + QLatin1Char(' ') + names.at(i));
    if (timesBesideDates) {
        // ARRIVALDATE, ARRIVALTIME, DEPARTUREDATE, DEPARTURETIME
        lines.swapItemsAt(15, 16);
    }
    for (int i = 0; i + 1 < lines.size(); ++i)
        lines[i] += QLatin1Char(',');
    return lines;
}

// The profile's names, titles and language, and its VIP code.
QStringList profileSources(const QString &xcms)
{
    return {QStringLiteral("(SELECT XCMS.XCMS_NAME1 FROM XCMS WHERE XCMS.XCMS_ID = %1)").arg(xcms),
            QStringLiteral("(SELECT UPPER(XCMS.XCMS_NAME1) FROM XCMS WHERE XCMS.XCMS_ID = %1)").arg(xcms),
            QStringLiteral("(SELECT XCMS.XCMS_NAME3 FROM XCMS WHERE XCMS.XCMS_ID = %1)").arg(xcms),
            QStringLiteral("(SELECT XCID.XCID_ADDRGREET FROM XCID WHERE XCID.XCID_ID = %1)").arg(xcms),
            QStringLiteral("(SELECT XCID.XCID_TITLE FROM XCID WHERE XCID.XCID_ID = %1)").arg(xcms)};
}

QString languageOf(const QString &xcms)
{
    return QStringLiteral("(SELECT WLAN.WLAN_SHORTDESC FROM WLAN, XCMS WHERE XCMS.XCMS_WLAN_ID = WLAN.WLAN_ID AND "
                          "XCMS.XCMS_ID = %1)")
        .arg(xcms);
}

// A profile with two VIP rows gives one of them rather than refusing the row.
QString vipOf(const QString &xcms)
{
    return QStringLiteral("(SELECT MAX(XPDA.XPDA_SHORTDESC) FROM XPAL, XPDA WHERE XPDA.XPDA_ID = XPAL.XPAL_XPDA_ID AND "
                          "XPAL.XPAL_XPAC_ID = 11 AND XPAL.XPAL_XCMS_ID = %1)")
        .arg(xcms);
}

QString currentDetail(const char *column)
{
    return QStringLiteral("(SELECT YDET.%1 FROM YDET WHERE YDET.YDET_ID = YRES.YRES_CURRENT_YDET_ID)")
        .arg(QLatin1String(column));
}

QString linkedProfile(int category)
{
    return QStringLiteral("(SELECT MIN(XCMS.XCMS_NAME1 || ' ' || XCMS.XCMS_NAME2 || ' ' || XCMS.XCMS_NAME3) FROM YCLN, "
                          "XCMS WHERE YCLN.YCLN_YDET_ID = YRES.YRES_CURRENT_YDET_ID AND XCMS.XCMS_ID = "
                          "YCLN.YCLN_XCMS_ID AND YCLN.YCLN_XCCA_INTERNALCATEGORY = %1)")
        .arg(category);
}

// The guest rows of the reservations.
QStringList guestPart(bool ysgi)
{
    const QString bed = QStringLiteral("NVL(YRES.YRES_BED, 0) <> 0");
    const QString notInHouse =
        QStringLiteral("(YRES.YRES_VACANT = 1 OR YRES.YRES_ACTARRTIMENULL = 1 OR YRES.YRES_ACTDEPTIMENULL = 0)");
    const QString bedRow = QStringLiteral("(SELECT YDRB.YDRB_YRMS_ID FROM YDRB WHERE YDRB.YDRB_YDET_ID = "
                                          "YRES.YRES_CURRENT_YDET_ID AND YDRB.YDRB_XCAC_ID = YRPE.YRPE_XCAC_ID AND "
                                          "YDRB.YDRB_XCACINDEX = YRPE.YRPE_XCACINDEX)");
    const QString detailRoom = currentDetail("YDET_YRMS_ID");
    const auto roomText = [](const QString &id) {
        return QStringLiteral("(SELECT YRMS.YRMS_SHORTDESC FROM YRMS WHERE YRMS.YRMS_ID = %1)").arg(id);
    };
    const auto category = [](const char *column, const QString &id) {
        return QStringLiteral("(SELECT YCAT.%1 FROM YCAT WHERE YCAT.YCAT_ID = %2)").arg(QLatin1String(column), id);
    };
    const auto roomCategory = [](const char *column) {
        return QStringLiteral("(SELECT YCAT.%1 FROM YCAT, YRMS WHERE YCAT.YCAT_ID = YRMS.YRMS_YCAT_ID AND "
                              "YRMS.YRMS_ID = YRES.YRES_YRMS_ID)")
            .arg(QLatin1String(column));
    };
    // Without bed bookings the room and counts follow the reservation only.
    const auto byBooking = [&](const QString &bedCase, const QString &notInHouseCase, const QString &otherCase) {
        if (!ysgi)
            return QStringLiteral("CASE WHEN ") + notInHouse + QStringLiteral(" THEN ") + notInHouseCase
                   + QStringLiteral(" ELSE ") + otherCase + QStringLiteral(" END");
        return QStringLiteral("CASE WHEN ") + bed + QStringLiteral(" THEN ") + bedCase + QStringLiteral(" WHEN ")
               + notInHouse + QStringLiteral(" THEN ") + notInHouseCase + QStringLiteral(" ELSE ") + otherCase
               + QStringLiteral(" END");
    };
    const QString arrived = ysgi ? QStringLiteral("CASE WHEN %1 THEN YRPE.YRPE_ACTARRTIME ELSE YRES.YRES_ACTARRTIME END").arg(bed)
                                 : QStringLiteral("YRES.YRES_ACTARRTIME");
    const QString departed = ysgi ? QStringLiteral("CASE WHEN %1 THEN YRPE.YRPE_ACTDEPTIME ELSE YRES.YRES_ACTDEPTIME END").arg(bed)
                                  : QStringLiteral("YRES.YRES_ACTDEPTIME");
    const QStringList profile = profileSources(QStringLiteral("YRPL.YRPL_XCMS_ID"));
    const QString bedCategory = currentDetail("YDET_BED_YCAT_ID");
    const QStringList sources = {
        QStringLiteral("0"),
        byBooking(bedRow, QStringLiteral("DECODE(%1, 0, NULL, %1)").arg(detailRoom), QStringLiteral("YRES.YRES_YRMS_ID")),
        ysgi ? QStringLiteral("YSGI.YSGI_ID") : QStringLiteral("YRES.YRES_ID"),
        ysgi ? QStringLiteral("CASE WHEN %1 THEN 1 ELSE DECODE(YRPL.YRPL_XCMS_ID, YRES.YRES_XCMS_ID, 1, 0) END").arg(bed)
             : QStringLiteral("DECODE(YRPL.YRPL_XCMS_ID, YRES.YRES_XCMS_ID, 1, 0)"),
        QStringLiteral("YRPL.YRPL_XCMS_ID"),
        QStringLiteral("CASE WHEN NVL(YRES.YRES_XCMS_ID, 0) = 0 AND NVL(YRES.YRES_YGRP_ID, 0) <> 0 THEN (SELECT "
                       "YGRP.YGRP_NAME FROM YGRP WHERE YGRP.YGRP_ID = YRES.YRES_YGRP_ID) ELSE (SELECT "
                       "Y6_REP_NAME.NAME2 FROM Y6_REP_NAME WHERE Y6_REP_NAME.XCMS_ID = YRPL.YRPL_XCMS_ID) END"),
        profile[0], profile[1], profile[2], profile[3], profile[4],
        byBooking(roomText(bedRow), roomText(detailRoom), roomText(QStringLiteral("YRES.YRES_YRMS_ID"))),
        byBooking(category("YCAT_SHORTDESC", bedCategory), category("YCAT_SHORTDESC", currentDetail("YDET_YCAT_ID")),
                  roomCategory("YCAT_SHORTDESC")),
        byBooking(bedCategory, category("YCAT_ID", currentDetail("YDET_YCAT_ID")), roomCategory("YCAT_ID")),
        QStringLiteral("YRES.YRES_EXPARRTIME"), QStringLiteral("YRES.YRES_EXPDEPTIME"),
        QStringLiteral("YRES.YRES_EXPARRHOUR"), QStringLiteral("YRES.YRES_EXPDEPHOUR"),
        currentDetail("YDET_SHARENUM"), QStringLiteral("YRES.YRES_NOPOST"),
        ysgi ? QStringLiteral("CASE WHEN %1 THEN 1 ELSE %2 END").arg(bed, currentDetail("YDET_ADULTNO"))
             : currentDetail("YDET_ADULTNO"),
        (ysgi ? QStringLiteral("CASE WHEN %1 THEN 0 ELSE ").arg(bed) : QString())
            + QStringLiteral("NVL((SELECT SUM(YRGL.YRGL_NUMBER) FROM YRGL WHERE YRGL.YRGL_YDET_ID = "
                             "YRES.YRES_CURRENT_YDET_ID), 0)")
            + (ysgi ? QStringLiteral(" END") : QString()),
        languageOf(ysgi ? QStringLiteral("YRPL.YRPL_XCMS_ID") : QStringLiteral("YRES.YRES_XCMS_ID")),
        QStringLiteral("(SELECT YGRP.YGRP_ID FROM YGRP WHERE YGRP.YGRP_ID = %1)").arg(currentDetail("YDET_YGRP_ID")),
        QStringLiteral("(SELECT YGRP.YGRP_NAME FROM YGRP WHERE YGRP.YGRP_ID = %1)").arg(currentDetail("YDET_YGRP_ID")),
        QStringLiteral("CASE WHEN YRES.YRES_VACANT = 1 THEN 2 WHEN %1 IS NULL THEN 4 WHEN %2 IS NULL THEN 1 ELSE 0 END")
            .arg(arrived, departed),
        vipOf(QStringLiteral("YRES.YRES_XCMS_ID")),
        QStringLiteral("(SELECT XCMA.XCMA_SHORTDESC FROM XCMA WHERE XCMA.XCMA_ID = %1)").arg(currentDetail("YDET_XCMA_ID")),
        QStringLiteral("YRES.YRES_FREETEXT1"), QStringLiteral("YRES.YRES_FREETEXT2"),
        QStringLiteral("(SELECT ZDCO.ZDCO_LONGDESC FROM ZDCO WHERE ZDCO.ZDCO_ID = YRES.YRES_DEFPAYMETH_ZDCO_ID)"),
        QStringLiteral("CASE WHEN YRES.YRES_ID IN (SELECT YMES.YMES_YRES_ID FROM YMES WHERE YMES.YMES_RECEIVEDTYPE NOT IN "
                       "(1, 4)) THEN 1 ELSE 0 END"),
        QStringLiteral("(SELECT YRCH.YRCH_SHORTDESC FROM YRCH WHERE YRCH.YRCH_ID = %1)").arg(currentDetail("YDET_YRCH_ID")),
        linkedProfile(1), linkedProfile(2), QStringLiteral("YRES.YRES_CRSSYSTEM"), QStringLiteral("YRES.YRES_CRSRESNR"),
        QStringLiteral("YRES.YRES_CREDITLIMIT"), QStringLiteral("''")};

    const QString businessDate = QStringLiteral("(SELECT * FROM MORVANEDATE)");
    QStringList lines;
    if (ysgi) {
        lines << QStringLiteral("SELECT -- first part for guest reservations (based on YRES/YSGI)")
              << searchColumns(sources, false) << QStringLiteral("From") << QStringLiteral("yres , YRPL, ysgi, yrpe")
              << QStringLiteral("Where") << QStringLiteral("YRES_EXPDEPTIME > SYSDATE - 100")
              << QStringLiteral("AND (YRES_ACTDEPTIMENULL = 1 OR TRUNC(YRES_ACTDEPTIME) = %1 OR yres_bed = 1)").arg(businessDate)
              << QStringLiteral("AND (YRES_ACTARRTIMENULL = 0 OR YRES_EXPARRTIME < SYSDATE + 3 OR yres_bed = 1)")
              << QStringLiteral("AND (yrpe_actArrTime IS NOT NULL OR YRES_EXPARRTIME < SYSDATE + 3 OR yres_bed = 0)")
              << QStringLiteral("AND (yrpe_actDepTime IS NULL OR TRUNC(YRES_ACTDEPTIME) = %1 OR yres_bed = 0)").arg(businessDate)
              << QStringLiteral("AND NVL(YRES_RESSTATUS, 0) <> 3") << QStringLiteral("AND YRES_ID = YRPL_YRES_ID")
              << QStringLiteral("AND (yrpl_xcms_id = ysgi_xcms_id OR yres_bed = 0)")
              << QStringLiteral("AND ysgi_yres_id = yres_id") << QStringLiteral("AND yrpe_id(+) = ysgi_yrpe_id");
    } else {
        lines << QStringLiteral("SELECT -- first part for guest reservations (based on YRES)")
              << searchColumns(sources, true) << QStringLiteral("From") << QStringLiteral("yres , yrpl")
              << QStringLiteral("Where") << QStringLiteral("yres.YRES_EXPDEPTIME > SYSDATE - 100") << QStringLiteral("AND")
              << QStringLiteral("(YRES.YRES_ACTDEPTIMENULL = 1 OR TRUNC(YRES.YRES_ACTDEPTIME) = %1)").arg(businessDate)
              << QStringLiteral("AND") << QStringLiteral("(YRES_ACTARRTIMENULL = 0 OR YRES.YRES_EXPARRTIME < SYSDATE + 3)")
              << QStringLiteral("AND") << QStringLiteral("NVL(YRES.YRES_RESSTATUS, 0) <> 3") << QStringLiteral("AND")
              << QStringLiteral("yres.YRES_ID = yrpl.YRPL_YRES_ID");
    }
    return lines;
}

// The open financial accounts, with or without transponder. The parts are
// not put in parentheses of their own: not every database takes a
// parenthesised member of a UNION.
QStringList accountPart(bool transponder, bool timesBesideDates)
{
    const QStringList profile = profileSources(QStringLiteral("ZFAC.ZFAC_XCMS_ID"));
    const QStringList sources = {
        QStringLiteral("1"), QStringLiteral("ZFAC.ZFAC_ID"), QStringLiteral("ZFAC.ZFAC_ID"), QStringLiteral("1"),
        QStringLiteral("ZFAC.ZFAC_XCMS_ID"),
        QStringLiteral("(SELECT y6_rep_name.NAME2 FROM y6_rep_name WHERE y6_rep_name.XCMS_ID = ZFAC.ZFAC_XCMS_ID)"),
        profile[0], profile[1], profile[2], profile[3], profile[4],
        QStringLiteral("NVL2((SELECT ZFAN.ZFAN_LONGDESC FROM ZFAN WHERE ZFAN.ZFAN_ID = ZFAC.ZFAC_ZFAN_ID), (SELECT "
                       "ZFAN.ZFAN_LONGDESC FROM ZFAN WHERE ZFAN.ZFAN_ID = ZFAC.ZFAC_ZFAN_ID), "
                       "TO_CHAR(ZFAC.ZFAC_AUTONUMBER))"),
        QStringLiteral("(SELECT ZFAG.ZFAG_SHORTDESC FROM ZFAG WHERE ZFAG.ZFAG_ID = ZFAC.ZFAC_ZFAG_ID)"),
        transponder ? QStringLiteral("0") : QStringLiteral("NULL"),
        QStringLiteral("ZFAC.ZFAC_EXPVALIDFROM"), QStringLiteral("ZFAC.ZFAC_EXPVALIDUNTIL"),
        QStringLiteral("ZFAC.ZFAC_EXPVALIDFROM"), QStringLiteral("ZFAC.ZFAC_EXPVALIDUNTIL"),
        QStringLiteral("CAST(NULL AS NUMERIC)"), QStringLiteral("NVL(ZFAC.ZFAC_NOPOST, 0)"), QStringLiteral("0"), QStringLiteral("0"),
        languageOf(QStringLiteral("ZFAC.ZFAC_XCMS_ID")), QStringLiteral("0"), QStringLiteral("''"),
        QStringLiteral("CASE WHEN ZFAC.ZFAC_EXPVALIDFROM IS NULL THEN 1 WHEN ZFAC.ZFAC_ACTVALIDFROM IS NULL THEN 4 WHEN "
                       "ZFAC.ZFAC_ACTVALIDUNTIL IS NULL THEN 1 ELSE 0 END"),
        vipOf(QStringLiteral("ZFAC.ZFAC_XCMS_ID")),
        QStringLiteral("(SELECT XCMA.XCMA_SHORTDESC FROM XCMA WHERE XCMA.XCMA_ID = ZFAC.ZFAC_XCMA_ID)"),
        QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("0"), QStringLiteral("''"),
        QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("''"),
        QStringLiteral("NVL2(ZFAC.ZFAC_ZCRL_ID, ZFAC.ZFAC_CREDITLIMIT, 999999)"),
        transponder ? QStringLiteral("ZTRA.ZTRA_NUMBER") : QStringLiteral("''")};
    const QString common = QStringLiteral(
        "AND NVL((SELECT ZFAG.ZFAG_TYPE FROM ZFAG WHERE ZFAG.ZFAG_ID = ZFAC.ZFAC_ZFAG_ID), 0) IN (0, 5, 7, 8, 9, 10, 11, "
        "13, 14) AND NVL(ZFAC_EXPVALIDUNTIL, SYSDATE) > SYSDATE - 100");
    QStringList lines;
    if (transponder) {
        lines << QStringLiteral("-- second part for FAs with transponder (link via ZTRA_NUMBER)")
              << QStringLiteral("SELECT /*+ RULE */") << searchColumns(sources, timesBesideDates)
              << QStringLiteral("FROM ZFAC , ZTRA")
              << QStringLiteral("WHERE ZFAC_ACTVALIDUNTILNULL = 1 AND NVL(ZFAC_ACTVALIDFROMNULL, 0) <> 1 AND "
                                "ZTRA.ZTRA_ID = ZFAC.ZFAC_ZTRA_ID")
              << common;
    } else {
        lines << QStringLiteral("-- third part for FAs without transponder") << QStringLiteral("SELECT")
              << searchColumns(sources, timesBesideDates) << QStringLiteral("FROM ZFAC")
              << QStringLiteral("WHERE ZFAC_ACTVALIDUNTILNULL = 1 AND ZFAC_EXPVALIDFROM < SYSDATE + 3 AND ZFAC_ZTRA_ID IS NULL")
              << common;
    }
    return lines;
}

} // namespace

QString SvrViewSql::GetZdcoViewSql()
{
    return QStringList{QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_ZDCO_ID"),
                       QStringLiteral("AS"),
                       QStringLiteral("SELECT"),
                       QStringLiteral("  ZDCO_ID,"),
                       QStringLiteral("  ZDCO_NUMERICDESC,"),
                       QStringLiteral("  ZDCO_LONGDESC,"),
                       QStringLiteral("  ZDCO_CDT,"),
                       QStringLiteral("  ZDCO_MANUALPOST,"),
                       QStringLiteral("  DECODE(NVL(ZDCO_INACTIVE, 0), 0, 1, 0) ZDCO_ACTIVE"),
                       QStringLiteral("FROM"),
                       QStringLiteral("  ZDCO")}
        .join(CrLf);
}

QString SvrViewSql::GetZfacViewSql()
{
    const QString groups = QStringLiteral("  AND NVL(ZFAG_TYPE, 99) NOT IN (1, 2, 3, 4, 6, 8)");
    return QStringList{
        QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_ZFAC_ID"),
        QStringLiteral("AS"),
        QStringLiteral("-- from ZFAC all ChkIn & all Expected"),
        QStringLiteral("SELECT DISTINCT ZFAC_ID DEST_ID, ZFAN_LONGDESC DEST_DESCRIPTION, ZFAC_LONGDESC DEST_LONGDESC,"
                       " 1 DEST_TYPE,"),
        QStringLiteral("  DECODE(ZFAC_ACTVALIDFROMNULL, 0, 1, 4) STATUS, NVL(ZFAG_TYPE, 99) ZFAG_TYPE, 0 AUTONUMBER"),
        QStringLiteral("FROM ZFAN, ZFAC, ZFAG"),
        QStringLiteral("WHERE ZFAN_ID = ZFAC_ZFAN_ID AND ZFAC_ACTVALIDUNTILNULL = 1"
                       " AND LOWER(ZFAN_LONGDESC) = UPPER(ZFAN_LONGDESC)"),
        QStringLiteral("  AND ZFAN_ZFAG_ID = ZFAG_ID"),
        groups,
        QStringLiteral("UNION"),
        QStringLiteral("-- from ZFAC LastChkOut and Unused from ZFAN as DEST_TYPE=2"),
        QStringLiteral("SELECT DISTINCT NVL(ZFAC_ID, TO_NUMBER(ZFAN_LONGDESC)) DEST_ID, ZFAN_LONGDESC DEST_DESCRIPTION,"),
        QStringLiteral("  NVL(ZFAC_LONGDESC, ZFAN_LONGDESC) DEST_LONGDESC, NVL2(ZFAC_ID, 1, 2) DEST_TYPE, 0 STATUS,"),
        QStringLiteral("  NVL(ZFAG_TYPE, 99) ZFAG_TYPE, 0 AUTONUMBER"),
        QStringLiteral("FROM ZFAN, ZFAC, ZFAG"),
        QStringLiteral("WHERE ZFAN_ID = ZFAC_ZFAN_ID(+) AND ZFAC_ACTVALIDFROMNULL(+) = 0 AND ZFAC_ACTVALIDUNTILNULL(+) = 0"),
        QStringLiteral("  AND LOWER(ZFAN_LONGDESC) = UPPER(ZFAN_LONGDESC) AND ZFAN_ZFAG_ID = ZFAG_ID"),
        groups,
        QStringLiteral("  AND (ZFAC_ID IS NULL OR ZFAC_ACTVALIDUNTIL = (SELECT MAX(LASTZFAC.ZFAC_ACTVALIDUNTIL)"
                       " FROM ZFAC LASTZFAC WHERE LASTZFAC.ZFAC_ZFAN_ID = ZFAN_ID))"),
        QStringLiteral("  AND NOT EXISTS (SELECT 1 FROM ZFAC Z1 WHERE Z1.ZFAC_ZFAN_ID = ZFAN_ID"
                       " AND Z1.ZFAC_ZFAN_ID IS NOT NULL"),
        QStringLiteral("                  AND Z1.ZFAC_ACTVALIDFROMNULL + Z1.ZFAC_ACTVALIDUNTILNULL <> 0)"),
        QStringLiteral("UNION"),
        QStringLiteral("-- from ZFAC(AutoNumber) ChkIn, Expected and ChkOut(today only)"),
        QStringLiteral("SELECT ZFAC_ID DEST_ID, TO_CHAR(ZFAC_AUTONUMBER) DEST_DESCRIPTION, ZFAC_LONGDESC DEST_LONGDESC,"
                       " 1 DEST_TYPE,"),
        QStringLiteral("  DECODE(ZFAC_ACTVALIDUNTILNULL + ZFAC_ACTVALIDFROMNULL, 1, 1, 4) STATUS,"
                       " NVL(ZFAG_TYPE, 99) ZFAG_TYPE, 1 AUTONUMBER"),
        QStringLiteral("FROM ZFAC, ZFAG"),
        QStringLiteral("WHERE (ZFAC_ACTVALIDUNTILNULL = 1 OR (ZFAC_ACTVALIDUNTILNULL = 0"),
        QStringLiteral("       AND (SELECT MAX(MORVANEDATE_DATE) FROM MORVANEDATE) - ZFAC_ACTVALIDUNTIL <= 1))"),
        QStringLiteral("  AND ZFAC_AUTONUMBER IS NOT NULL AND ZFAG_AUTONUMBER = 1 AND ZFAC_ZFAG_ID = ZFAG_ID"),
        groups,
        QStringLiteral("ORDER BY AUTONUMBER")}
        .join(CrLf);
}

QString SvrViewSql::GetRoomViewSql()
{
    const QString base = QStringLiteral(" FROM IRMS, IPOL, IGST");
    return QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_ROOM AS") + RoomHead + QStringLiteral(" IRMS_SHORTDESC RoomNum,")
           + RoomTail + base + QStringLiteral(" WHERE") + RoomJoins + QStringLiteral(" AND IRMS_DEST_TYPE = -1")
           + QStringLiteral(" UNION") + RoomHead + QStringLiteral(" Y6_QOR_YRMS_ID.DEST_DESCRIPTION RoomNum,") + RoomTail
           + base + QStringLiteral(", Y6_QOR_YRMS_ID WHERE") + RoomJoins
           + QStringLiteral(" AND Y6_QOR_YRMS_ID.DEST_ID = IRMS_DEST_ID AND IRMS_DEST_TYPE = 0") + QStringLiteral(" UNION")
           + RoomHead + QStringLiteral(" Y6_QOR_ZFAC_ID.DEST_DESCRIPTION RoomNum,") + RoomTail + base
           + QStringLiteral(", Y6_QOR_ZFAC_ID WHERE") + RoomJoins
           + QStringLiteral(" AND Y6_QOR_ZFAC_ID.DEST_ID = IRMS_DEST_ID AND IRMS_DEST_TYPE = 1") + QStringLiteral(" UNION")
           + RoomHead + QStringLiteral(" TO_CHAR(IRMS_DEST_ID) RoomNum,") + RoomTail + base
           + QStringLiteral(", Y6_QOR_ZFAC_ID WHERE") + RoomJoins
           + QStringLiteral(" AND Y6_QOR_ZFAC_ID.DEST_DESCRIPTION(+) = TO_CHAR(IRMS_DEST_ID) AND IRMS_DEST_TYPE = 2");
}

QString SvrViewSql::GetGuestViewSql()
{
    return QStringLiteral(
        "CREATE OR REPLACE VIEW Y6_QOR_GUEST AS SELECT Y6_QOR_ROOM.ICFG_ID, Y6_QOR_ROOM.IRMS_IO, Y6_QOR_ROOM.IRMS_ID,"
        " IGST.IGST_YRES_ID YRES_ID, IGST.IGST_XCMS_ID XCMS_ID, Y6_QOR_ROOM.DEST_ID, Y6_QOR_ROOM.DEST_TYPE,"
        " IGST.IGST_GN GuestName, IGST.IGST_SHARE ShareFlag, Y6_QOR_ROOM.ROOMNUM, Y6_QOR_ROOM.ExtNum,"
        " Y6_QOR_ROOM.EXTTYPE ExtType, NVL(IGST.IGST_CHKIN, 0) ChkIn FROM IGST, Y6_QOR_ROOM"
        " WHERE Y6_QOR_ROOM.IRMS_ID = IGST.IGST_IRMS_ID");
}

QString SvrViewSql::GetPoolViewSql()
{
    return QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_POOL AS SELECT IPOL.*, ICFG.ICFG_CMD_VN IPOL_STATUS,"
                          " ICFG.ICFG_LONGDESC FROM IPOL, ICFG WHERE ICFG_ID = IPOL_ICFG_ID AND ICFG_ACTIVE = 1");
}

QString SvrViewSql::GetHistViewSql()
{
    return QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_HIST AS") + HistHead
           + QStringLiteral(" NVL(Y6_QOR_YRMS_ID.DEST_DESCRIPTION, '\"Unknown\" (' || IRMS.IRMS_SHORTDESC || ')')"
                            " DEST_SHORTDESC,")
           + HistTail + QStringLiteral(" FROM IHST, ICFG, IRMS, Y6_QOR_YRMS_ID, Y6_QOR_ZDCO_ID WHERE IHST.IHST_DEST_TYPE = 0")
           + HistCommon + QStringLiteral(" AND Y6_QOR_YRMS_ID.DEST_ID(+) = IHST.IHST_DEST_ID") + HistIrmsJoin
           + QStringLiteral(" UNION") + HistHead
           + QStringLiteral(" NVL(Y6_QOR_ZFAC_ID.DEST_DESCRIPTION, IRMS.IRMS_SHORTDESC) DEST_SHORTDESC,") + HistTail
           + QStringLiteral(" FROM IHST, ICFG, IRMS, Y6_QOR_ZFAC_ID, Y6_QOR_ZDCO_ID WHERE IHST.IHST_DEST_TYPE = 1")
           + HistCommon + QStringLiteral(" AND Y6_QOR_ZFAC_ID.DEST_ID(+) = IHST.IHST_DEST_ID") + HistIrmsJoin
           + QStringLiteral(" UNION") + HistHead + QStringLiteral(" TO_CHAR(IHST.IHST_DEST_ID) DEST_SHORTDESC,") + HistTail
           + QStringLiteral(" FROM IHST, ICFG, Y6_QOR_ZDCO_ID WHERE IHST.IHST_DEST_TYPE = 2") + HistCommon
           + QStringLiteral(" UNION") + HistHead
           + QStringLiteral(" NVL(IRMS.IRMS_SHORTDESC, '\"Unknown\" (Ext.' || IHST.IHST_EXT_NUM || ')') DEST_SHORTDESC,")
           + HistTail + QStringLiteral(" FROM IHST, ICFG, IRMS, Y6_QOR_ZDCO_ID WHERE IHST.IHST_DEST_TYPE = -1")
           + HistCommon + HistIrmsJoin
           + QStringLiteral(" AND (IRMS.IRMS_IO = 0 OR IRMS.IRMS_IO = 1 OR IRMS.IRMS_IO IS NULL)");
}

QString SvrViewSql::GetDiscViewSql()
{
    const QString start = windowDate(1);
    const QString stop = windowDate(7);
    const QString days = dayDigit(4) + QStringLiteral(" - ") + dayDigit(1);
    return QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_DISC AS SELECT ICTD_ICFG_ID ICFG_ID, ICTD_ICTT_ID ICTT_ID,"
                          " ICTD_DISC, ICTD_DATE,")
           + QStringLiteral(" DECODE(ICTD_DATE, NULL, %1, %2) DATE_START,").arg(mmdd(QStringLiteral("'0101'")), start)
           + QStringLiteral(" DECODE(ICTD_DATE, NULL, %3, DECODE(SIGN(%1 - %2), -1,"
                            " ADD_MONTHS(%1, 12), %1)) DATE_STOP,")
                 .arg(stop, start, mmdd(QStringLiteral("'1231'")))
           + QStringLiteral(" ICTD_DAY, DECODE(ICTD_DAY, NULL, 1, %1) DAY_START,").arg(dayDigit(1))
           + QStringLiteral(" DECODE(ICTD_DAY, NULL, 6, DECODE(SIGN(%1), 1, %1, %1 + 7)) DAY_DIFF,").arg(days)
           + QStringLiteral(" ICTD_TIME, NVL(SUBSTR(ICTD_TIME, 1, 4), '0000') TIME_START,"
                            " NVL(SUBSTR(ICTD_TIME, 7, 4), '2359') TIME_STOP FROM ICTD");
}

QString SvrViewSql::GetWakeViewSql()
{
    return QStringLiteral(
        "CREATE OR REPLACE VIEW Y6_QOR_WAKE (IWKC_ID, ICFG_ID, ICFG_LONGDESC, IRMS_ID, IWKC_START, IWKC_RETRY,"
        " IWKC_RESULT, IWKC_RESULT_DESC, IWKC_RES_DATE, IWKC_RES_USR, IWKC_SET_DATE, IWKC_SET_USR, IWKC_GRP_ID,"
        " IWKC_LANG, ROOMNUM, EXT_NUM, EXT_TYPE) AS SELECT IWKC.IWKC_ID, IWKC.IWKC_ICFG_ID, ICFG.ICFG_LONGDESC,"
        " IRMS.IRMS_ID, IWKC.IWKC_START, IWKC.IWKC_RETRY, IWKC.IWKC_RESULT, IWKC.IWKC_RESULT_DESC, IWKC.IWKC_RES_DATE,"
        " IWKC.IWKC_RES_USR, IWKC.IWKC_SET_DATE, IWKC.IWKC_SET_USR, IWKC.IWKC_GRP_ID, IWKC.IWKC_LANG,"
        " NVL(Y6_QOR_ZFAC_ID.DEST_DESCRIPTION, NVL(Y6_QOR_YRMS_ID.DEST_DESCRIPTION, IRMS.IRMS_SHORTDESC)),"
        " IRMS.IRMS_EXT_NUM, IRMS.IRMS_EXT_TYPE FROM IWKC, ICFG, IRMS, Y6_QOR_YRMS_ID, Y6_QOR_ZFAC_ID"
        " WHERE (IRMS.IRMS_IO = 0 OR IRMS.IRMS_IO = 2) AND ICFG.ICFG_ID = IWKC.IWKC_ICFG_ID"
        " AND IRMS.IRMS_ID = IWKC.IWKC_IRMS_ID AND Y6_QOR_YRMS_ID.DEST_ID(+) = IRMS.IRMS_DEST_ID"
        " AND Y6_QOR_YRMS_ID.DEST_TYPE(+) = IRMS.IRMS_DEST_TYPE AND Y6_QOR_ZFAC_ID.DEST_ID(+) = IRMS.IRMS_DEST_ID"
        " AND Y6_QOR_ZFAC_ID.DEST_TYPE(+) = IRMS.IRMS_DEST_TYPE");
}

QString SvrViewSql::GetIdcoViewSql()
{
    // A row without a kind letter is no difference row either.
    return QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_IDCO AS SELECT ICFG.ICFG_LONGDESC, Y6_QOR_ZDCO_ID.ZDCO_LONGDESC,"
                          " IDCO.* FROM ICFG, Y6_QOR_ZDCO_ID, IDCO WHERE ICFG_ID = IDCO_ICFG_ID AND ZDCO_ACTIVE = 1"
                          " AND ZDCO_ID = ICFG_ZDCO_ID AND NVL(IDCO_SUB_TTL, ' ') <> 'DF'"
                          " ORDER BY IDCO_ICFG_ID, IDCO_ZDCO_ID");
}

QString SvrViewSql::GetCardViewSql()
{
    return QStringLiteral(
        "CREATE OR REPLACE VIEW Y6_QOR_CARD AS SELECT ICRD_ICFG_ID ICFG_ID, ICRD_ACTIVE, ICRD_KEYTYPE, ICRD_ANSWERSTAT,"
        " ICRD_DEST_TYPE DEST_TYPE, ICRD_DEST_ID DEST_ID, DECODE(ICRD_DEST_TYPE, 0, DECODE((SELECT MAX(YRES_ID) FROM"
        " YRES WHERE YRES_ID = ICRD_YRES_ID AND YRES_XCMS_ID = ICRD_XCMS_ID), NULL, 0, 1), 1) PRIMARY_GUEST,"
        " ICRD_YRES_ID YRES_ID, ICRD_XCMS_ID XCMS_ID, ICRD_GN_FRM GuestFormattedname, ICRD_KEYOPTIONS,"
        " ICRD_SUITEINFO, ICRD_TRACK1, ICRD_TRACK2, ICRD_TRACK3, ICRD_TRACK3_CHAR, ICRD_DATE, ICRD_SEQ_NUM,"
        " ICRD_USERID, ICRD_WSNUM FROM ICRD");
}

QString SvrViewSql::GetPrinterViewSql()
{
    return QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_PRINTER AS SELECT IPRN_PMS_WS PMS_WS_NAME,"
                          " IPRN_DATA PRINTER_DATA FROM IPRN WHERE IPRN_ICFG_ID=0");
}


QString SvrViewSql::GetResSearchViewSql(bool ysgi)
{
    QStringList quoted;
    for (const char *name : SearchColumns)
        quoted.append(QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'));
    if (!ysgi)
        quoted.swapItemsAt(15, 16);
    const QString wrapper = QStringLiteral("select distinct ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" from (");
    QStringList lines = {QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_RESERVATIONSEARCH"), QStringLiteral("AS")};
    lines << guestPart(ysgi) << QStringLiteral("Union All");
    if (ysgi) {
        lines << wrapper;
    } else {
        lines << QStringLiteral("select distinct") << wrapper.mid(QStringLiteral("select distinct ").size());
    }
    lines << accountPart(true, !ysgi) << QStringLiteral("Union All") << accountPart(false, !ysgi);
    // The subquery of the account rows needs a name on some databases.
    if (ysgi)
        lines.last() += QStringLiteral(") FA");
    else
        lines << QStringLiteral(") FA");
    return lines.join(CrLf);
}

QString SvrViewSql::GetAccSearchViewSql()
{
    const QStringList profile = profileSources(QStringLiteral("AACC.AACC_XCMS_ID"));
    const QStringList sources = {
        QStringLiteral("3"), QStringLiteral("AACC.AACC_ID"), QStringLiteral("AACC.AACC_ID"), QStringLiteral("1"),
        QStringLiteral("AACC.AACC_XCMS_ID"),
        QStringLiteral("(SELECT Y6_REP_NAME.NAME2 FROM Y6_REP_NAME WHERE Y6_REP_NAME.XCMS_ID = AACC.AACC_XCMS_ID)"),
        profile[0], profile[1], profile[2], profile[3], profile[4],
        QStringLiteral("NVL(AACC.AACC_NUMBER, TO_CHAR(AACC.AACC_ID))"),
        QStringLiteral("(SELECT ATYP.ATYP_SHORTDESC FROM ATYP WHERE ATYP.ATYP_ID = AACC.AACC_ATYP_ID)"),
        QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"),
        QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
        languageOf(QStringLiteral("AACC.AACC_XCMS_ID")), QStringLiteral("NULL"), QStringLiteral("''"),
        QStringLiteral("1"), vipOf(QStringLiteral("AACC.AACC_XCMS_ID")), QStringLiteral("''"), QStringLiteral("''"),
        QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("0"), QStringLiteral("''"), QStringLiteral("''"),
        QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("''"), QStringLiteral("AACC.AACC_CREDITLIMIT"),
        QStringLiteral("''")};
    QStringList lines = {QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_ACCOUNTSEARCH"), QStringLiteral("AS"),
                         QStringLiteral("SELECT")};
    lines << searchColumns(sources, false) << QStringLiteral("FROM") << QStringLiteral("AACC")
          << QStringLiteral("WHERE AACC.AACC_OBSOLETE = 0");
    return lines.join(CrLf);
}

QStringList SvrViewSql::GetReViewsSql(qint32 qorNum, const Variant &cmdMsg, const Variant &cmdWak,
                                      const XmlDocClass &busiOut)
{
    const QString guestChange = QStringLiteral("GuestdataChangeSchema_O");
    const QString equipment = QStringLiteral("RoomEquipmentSchema_O");
    const auto either = [&](const char *field) {
        const QString name = QString::fromLatin1(field);
        return SchemaHasAttr(busiOut, guestChange, name) || SchemaHasAttr(busiOut, equipment, name);
    };
    // The switch at the width every reader takes it, its low bits exact.
    const qint64 msg = SvrHandlerContext::switchValue(cmdMsg);
    const double wak = cmdWak.numericForm() ? *cmdWak.numericForm() : 0;

    const OptionalColumn pairs[] = {
        {"ClassofService", "IRMS.IRMS_ST_COS", "ClassofServiceAllowed", "IRMS.IRMS_AL_COS"},
        {"MessageLightstatus", "IRMS.IRMS_ST_ML", "MessageLightstatusAllowed", "IRMS.IRMS_AL_ML"},
        {"DoNotdisturb", "IRMS.IRMS_ST_DND", "DoNotdisturbAllowed", "IRMS.IRMS_AL_DND"},
        {"MinibarRights", "IRMS.IRMS_ST_MR", "MinibarRightsAllowed", "IRMS.IRMS_AL_MR"},
        {"VideoRight", "IRMS.IRMS_ST_VR", "VideoRightAllowed", "IRMS.IRMS_AL_VR"},
        {"Tvright", "IRMS.IRMS_ST_TV", "TvrightAllowed", "IRMS.IRMS_AL_TV"},
        {nullptr, nullptr, "WakeupSetAllowed", "IRMS.IRMS_AL_WAK"},
        {"RoomStatus", "IRMS.IRMS_ST_RS", nullptr, nullptr},
    };
    const bool present[] = {
        either("ClassofService"),
        (msg & 1) != 0 && either("MessageLightstatus"),
        either("DoNotdisturb"),
        either("MinibarRights"),
        either("VideoRight"),
        either("Tvright"),
        wak > 0 && SchemaHasAttr(busiOut, QStringLiteral("WakeupSetSchema_O"), QStringLiteral("RoomNum")),
        SchemaHasAttr(busiOut, equipment, QStringLiteral("RoomStatus")),
    };

    const QString n = QString::number(qorNum);
    const QString room = QStringLiteral("Y6_QOR_RE_ROOM_") + n;
    QString roomSql = QStringLiteral("CREATE OR REPLACE VIEW ") + room
                      + QStringLiteral(" AS SELECT DISTINCT IRMS.IRMS_ICFG_ID ICFG_ID, IRMS.IRMS_ID,"
                                       " IRMS.IRMS_DEST_ID DEST_ID, IRMS.IRMS_DEST_TYPE DEST_TYPE,"
                                       " NVL(Y6_QOR_ZFAC_ID.DEST_DESCRIPTION, NVL(Y6_QOR_YRMS_ID.DEST_DESCRIPTION,"
                                       " NVL(IRMS.IRMS_SHORTDESC, TO_CHAR(IRMS.IRMS_DEST_ID)))) RoomNum,"
                                       " IRMS.IRMS_EXT_NUM ExtNum, IRMS.IRMS_EXT_TYPE ExtType,"
                                       " NVL(IGST.IGST_CHKIN, 0) ChkIn, IGST.IGST_YRES_ID ResNum,"
                                       " IGST.IGST_XCMS_ID XCMS_ID,");
    QString guestSql = QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_RE_GUEST_") + n + QStringLiteral(" AS SELECT ")
                       + room + QStringLiteral(".ICFG_ID, ") + room
                       + QStringLiteral(".IRMS_ID, IGST.IGST_YRES_ID YRES_ID, IGST.IGST_XCMS_ID XCMS_ID, ") + room
                       + QStringLiteral(".DEST_ID, ") + room + QStringLiteral(".DEST_TYPE, IGST.IGST_GN GuestName, ")
                       + room + QStringLiteral(".ROOMNUM, ") + room + QStringLiteral(".ExtNum, ") + room
                       + QStringLiteral(".ExtType, IGST.IGST_CHKIN ChkIn,");
    for (size_t i = 0; i < std::size(pairs); ++i) {
        if (!present[i])
            continue;
        for (const auto &[column, source] : {std::pair{pairs[i].state, pairs[i].stateSource},
                                             std::pair{pairs[i].allowed, pairs[i].allowedSource}}) {
            if (!column)
                continue;
            const QString name = QString::fromLatin1(column);
            roomSql += QLatin1Char(' ') + QString::fromLatin1(source) + QLatin1Char(' ') + name + QLatin1Char(',');
            guestSql += QLatin1Char(' ') + room + QLatin1Char('.') + name + QLatin1Char(' ') + name + QLatin1Char(',');
        }
    }
    roomSql.chop(1);
    guestSql.chop(1);
    roomSql += CrLf
               + QStringLiteral("FROM IRMS, Y6_QOR_YRMS_ID, Y6_QOR_ZFAC_ID, IGST WHERE (IRMS.IRMS_IO = 0 OR IRMS.IRMS_IO = 2)"
                                " AND IRMS.IRMS_ICFG_ID = %1 AND Y6_QOR_YRMS_ID.DEST_ID(+) = IRMS.IRMS_DEST_ID"
                                " AND Y6_QOR_YRMS_ID.DEST_TYPE(+) = IRMS.IRMS_DEST_TYPE"
                                " AND Y6_QOR_ZFAC_ID.DEST_ID(+) = IRMS.IRMS_DEST_ID"
                                " AND Y6_QOR_ZFAC_ID.DEST_TYPE(+) = IRMS.IRMS_DEST_TYPE"
                                " AND IGST.IGST_IRMS_ID(+) = IRMS.IRMS_ID AND IGST.IGST_ICFG_ID(+) = %1"
                                " ORDER BY IRMS.IRMS_DEST_TYPE ASC")
                     .arg(n);
    guestSql += CrLf + QStringLiteral("FROM IGST, ") + room + QStringLiteral(" WHERE ") + room
                + QStringLiteral(".IRMS_ID = IGST.IGST_IRMS_ID AND ") + room
                + QStringLiteral(".RESNUM = IGST.IGST_YRES_ID AND IGST.IGST_ICFG_ID = ") + n;
    return {roomSql, guestSql};
}

QStringList SvrViewSql::LinkStartViews(bool ysgi)
{
    return {GetResSearchViewSql(ysgi), GetAccSearchViewSql(), GetZfacViewSql(), GetZdcoViewSql()};
}

QStringList SvrViewSql::LinkAliveViews()
{
    return {GetRoomViewSql(), GetGuestViewSql(), GetPoolViewSql(),  GetHistViewSql(),   GetDiscViewSql(),
            GetWakeViewSql(), GetIdcoViewSql(),  GetCardViewSql(), GetPrinterViewSql()};
}

int SvrViewSql::BuildLinkStartViews(CommMainClass &comm, LayerObject &driver, bool ysgi)
{
    if (!SvrInterfaceConfig::BuildViews())
        return 0;
    driver.OnMonDisplay(MonMessLvl3, ysgi ? QStringLiteral("Updating some relevant PMS views (based on YSGI_ID)")
                                          : QStringLiteral("Updating some relevant PMS views (based on YRES_ID)"));
    return SendViews(comm, LinkStartViews(ysgi));
}

int SvrViewSql::BuildLinkAliveViews(CommMainClass &comm, LayerObject &driver)
{
    if (!SvrInterfaceConfig::BuildViews())
        return 0;
    driver.OnMonDisplay(MonMessLvl3, QStringLiteral("Building static QOR5 views and packing IHST/IWKC/ICRD"));
    return SendViews(comm, LinkAliveViews());
}

int SvrViewSql::BuildReViews(CommMainClass &comm, qint32 qorNum, const Variant &cmdMsg, const Variant &cmdWak,
                             const XmlDocClass &busiOut)
{
    return SendViews(comm, QStringList{QStringLiteral("DROP VIEW IF EXISTS Y6_QOR_RE_GUEST_") + QString::number(qorNum)}
                               + GetReViewsSql(qorNum, cmdMsg, cmdWak, busiOut));
}

int SvrViewSql::SendViews(CommMainClass &comm, const QStringList &statements)
{
    int refused = 0;
    for (const QString &statement : statements) {
        qint32 result = 0;
        if (!comm.Send(statement, result))
            ++refused;
    }
    return refused;
}

} // namespace qor
