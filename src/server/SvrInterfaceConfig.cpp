// Reading the interface server's ICFG and IDRV rows and writing its run state.
#include "server/SvrInterfaceConfig.h"

#include "core/CommandLine.h"
#include "core/FileVersion.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/CommDbsClass.h"

#include <QVersionNumber>
#include <cmath>
#include <limits>
#include <optional>

namespace qor {

namespace {

// Loads an interface's settings from the database into members and writes its status back. GetICFG
// and GetIDRV each run a query, read its columns through the converting helpers, which supply
// defaults and raise on bad numbers, and only then run further queries whose results are read in
// turn. Contradictory driver options are reported and corrected instead of raised. The view-build
// flag is shared by the whole process: GetICFG sets it when the stored version differs from the
// running one, and SetIcfgStatus stores the running version.
const QString kIdrvSource = QStringLiteral("GetIDRV");

// Bits of the result word of Send.
constexpr qint32 SendKeepsParameter = 0x80;

std::optional<bool> &buildViewsFlag()
{
    // An empty optional means nobody has decided yet, which differs from a decision against
    // building.
    static std::optional<bool> flag;
    return flag;
}

// The column's value, or fallback when it has none.
Variant orDefault(const Variant &value, const Variant &fallback)
{
    return HasValue(value) ? value : fallback;
}

// A whole number of the column; no value gives fallback, anything that is
// no number raises a conversion error.
qint64 wholeOf(const Variant &value, const QString &column, qint64 fallback, qint64 low, qint64 high)
{
    // The fallback is returned without the range check, so callers must pass one that fits.
    if (!HasValue(value))
        return fallback;
    // The number is rounded before its range is checked, so a fraction is accepted here. Callers
    // that must refuse one need a test of their own, as GetICFG has for the XCED reference.
    const std::optional<double> number = value.numericForm();
    const std::optional<qint64> whole = number ? RoundToInteger<qint64>(*number) : std::nullopt;
    if (!whole || *whole < low || *whole > high)
        throw RaisedError(DataBase_InvValue, kIdrvSource,
                          QStringLiteral("Invalid value of %1: \"%2\"").arg(column, value.toString()));
    return *whole;
}

// The column's number as it stands, 0 without a value; anything that is no
// number raises a conversion error.
double numberOf(const Variant &value, const QString &column)
{
    // Unlike wholeOf this neither rounds nor limits the value, which the wake-up setting needs to
    // tell 2.4 from 2.
    if (!HasValue(value))
        return 0.0;
    const std::optional<double> number = value.numericForm();
    if (!number)
        throw RaisedError(DataBase_InvValue, kIdrvSource,
                          QStringLiteral("Invalid value of %1: \"%2\"").arg(column, value.toString()));
    return *number;
}

qint16 int16Of(const Variant &value, const QString &column, qint16 fallback = 0)
{
    // The limits passed here make the narrowing cast exact: 40000 raises an error instead of
    // turning into -25536.
    return qint16(wholeOf(value, column, fallback, std::numeric_limits<qint16>::min(),
                          std::numeric_limits<qint16>::max()));
}

qint32 int32Of(const Variant &value, const QString &column, qint32 fallback = 0)
{
    return qint32(wholeOf(value, column, fallback, std::numeric_limits<qint32>::min(),
                          std::numeric_limits<qint32>::max()));
}

// A prefix is kept only when it is a number.
Variant prefixOf(const Variant &value)
{
    // A prefix that is not numeric is dropped without a report and leaves an empty text, the same
    // as no value. The original Variant is returned, not its number, so leading zeros of a text
    // stay.
    if (HasValue(value) && value.numericForm())
        return value;
    return Variant(QString());
}

// Whether result set 0 has a row: the database transport counts them; on
// another transport the first column is read.
bool hasFirstRow(CommMainClass &comm, const QString &column)
{
    if (auto *dbs = qobject_cast<CommDbsClass *>(&comm))
        return dbs->RecCount(0) > 0;
    return HasValue(comm.ReadField(Variant(column)));
}

} // namespace

QString SvrInterfaceConfig::IcfgVersion(const QString &programVersion)
{
    const QVersionNumber version = QVersionNumber::fromString(programVersion);
    return QStringLiteral("Y6.%1.%2.%3")
        .arg(version.majorVersion())
        .arg(version.minorVersion())
        .arg(version.microVersion());
}

QString SvrInterfaceConfig::IcfgVersion()
{
    return IcfgVersion(QStringLiteral(QOR_VERSION_TEXT));
}

bool SvrInterfaceConfig::BuildViews()
{
    std::optional<bool> &flag = buildViewsFlag();
    // The command line is looked at only while the flag is undecided. A SetBuildViews call before
    // the first question therefore settles the answer, and the switch is not consulted.
    if (!flag)
        flag = CheckCmdSwitch(CmdSwitch_BuildViews);
    return *flag;
}

void SvrInterfaceConfig::SetBuildViews(bool build)
{
    buildViewsFlag() = build;
}

bool SvrInterfaceConfig::GetICFG(CommMainClass &comm, qint32 &qorNum)
{
    if (!comm.Query(QStringLiteral("SELECT * From ICFG WHERE ICFG_ID = %1 AND ICFG_ACTIVE = 1").arg(qorNum)))
        return false;
    // The row is tested first so that no field is read from an empty result; a missing row and an
    // ICFG_ID without a value then end in the same error.
    const Variant id = hasFirstRow(comm, QStringLiteral("ICFG_ID")) ? comm.ReadField(Variant(QStringLiteral("ICFG_ID")))
                                                                     : Variant();
    if (!HasValue(id))
        throw RaisedError(DataBase_NotFoundFatal, QString(),
                          QStringLiteral("No active Interface found for ICFG_ID(QorNum)=\"%1\"").arg(qorNum));
    qorNum = int32Of(id, QStringLiteral("ICFG_ID"));

    const auto read = [&comm](const char *column) { return comm.ReadField(Variant(QString::fromLatin1(column))); };
    const Variant zero(qint32(0));
    mvIcfgLongdesc = read("ICFG_LONGDESC");
    mvIcfgZcasId = read("ICFG_ZCAS_ID");
    mvIcfgXcedId = read("ICFG_XCED_ID");
    // The test below looks at bits 1 and 8 together: 10 & 9 is 8, so 10 becomes 2, while 9 has
    // both bits and stays 9.
    mvCmdChk = orDefault(read("ICFG_CMD_CHK"), zero);
    // The forced class of service stays only together with check-in/out.
    if ((int32Of(mvCmdChk, QStringLiteral("ICFG_CMD_CHK")) & 9) == 8)
        mvCmdChk = Variant(qint32(int32Of(mvCmdChk, QStringLiteral("ICFG_CMD_CHK")) - 8));
    mvCmdRm = orDefault(read("ICFG_CMD_RM"), zero);
    mvCmdMsg = orDefault(read("ICFG_CMD_MSG"), zero);

    // Compared as it stands: 2.4 is no 2 but a delay of 2.4 s, and a lead
    // time beyond 32 bits is a lead time like any other.
    const double wakeValue = numberOf(read("ICFG_CMD_WAK"), QStringLiteral("ICFG_CMD_WAK"));
    // Only exactly 0, 1 and 2 are modes; any other number is a time in seconds and also switches
    // to mode 1. For example, -300 gives a mvWakDelay of 300 / 86400, about 0.00347 of a day,
    // which is five minutes earlier.
    if (wakeValue == 0) {
        mvCmdWak = zero;
    } else if (wakeValue == 1) {
        mvCmdWak = Variant(qint32(1));
        // A delay that is already set stays; only a missing one becomes 0.
        if (!HasValue(mvWakDelay))
            mvWakDelay = Variant(0.0);
    } else if (wakeValue == 2) {
        mvCmdWak = Variant(qint32(2));
    } else {
        // Seconds of lead (negative) or delay (positive), as a day fraction
        // by which the call is handled earlier.
        mvWakDelay = Variant(-(wakeValue / 86400.0));
        mvCmdWak = Variant(qint32(1));
    }

    mvCmdVn = orDefault(read("ICFG_CMD_VN"), zero);
    mvCmdCc = orDefault(read("ICFG_CMD_CC"), zero);
    mvCmdKey = orDefault(read("ICFG_CMD_KEY"), zero);
    mvCmdNa = orDefault(read("ICFG_CMD_NA"), zero);
    mvCmdBil = orDefault(read("ICFG_CMD_BIL"), zero);
    mvZeroCrge = orDefault(read("ICFG_ZERO_CRGE"), zero);
    mvHotelId = orDefault(read("ICFG_HOTEL_ID"), zero);
    mvZdcoId = read("ICFG_ZDCO_ID");
    mvIntSplt = orDefault(read("ICFG_INT_SPLT"), zero);

    // A missing version counts as a changed one. SetIcfgStatus later stores the running version,
    // so a following start finds them equal, while the flag already set in this process stays.
    const Variant version = read("ICFG_VERS");
    if (!HasValue(version) || version.toString() != IcfgVersion())
        SetBuildViews(true);

    // Cleared first so that a repeated call cannot keep the user of an earlier read and pass the
    // test at the end.
    mvXcedLoginname = Variant();
    if (HasNumber(mvIcfgXcedId)) {
        // A reference that is no whole number names no XCED row: the
        // configuration error below, never the row of a rounded number.
        const qint32 xced = int32Of(mvIcfgXcedId, QStringLiteral("ICFG_XCED_ID"));
        // The whole-number test comes first, so a reference like 2.4, which int32Of has rounded,
        // never reaches the query. From here on the fields come from the XCED result, which is why
        // the ICFG columns are read above.
        if (WholeToInteger<qint32>(mvIcfgXcedId)
            && comm.Query(QStringLiteral("SELECT XCED_LOGINNAME FROM XCED WHERE XCED_QORONLY=1 AND XCED_ID=%1")
                              .arg(xced)))
            mvXcedLoginname = comm.ReadField(Variant(QStringLiteral("XCED_LOGINNAME")));
    }
    if (!HasValue(mvXcedLoginname))
        throw RaisedError(DataBase_NotFoundFatal, QString(),
                          QStringLiteral("Invalid ICFG_XCED_ID configuration for ICFG_ID(%1) \"%2\"")
                              .arg(qorNum)
                              .arg(mvIcfgLongdesc.toString()));
    return true;
}

void SvrInterfaceConfig::GetIDRV(CommMainClass &comm, qint32 qorNum, const QString &postingsVersion,
                                 ParseMainClass &driver)
{
    comm.Query(QStringLiteral("SELECT * From IDRV WHERE IDRV_ICFG_ID = %1").arg(qorNum));
    // Without a row every column reads as no value and takes its default;
    // the field reads would each report a missing row, so they are skipped.
    const bool hasRow = hasFirstRow(comm, QStringLiteral("IDRV_ICFG_ID"));
    // The row test is captured once, by value. Without a row each read gives no value, and the
    // helpers turn that into the defaults.
    const auto read = [&comm, hasRow](const char *column) {
        return hasRow ? comm.ReadField(Variant(QString::fromLatin1(column))) : Variant();
    };

    mvWakRetNum = Variant(int32Of(read("IDRV_WAK_RETNUM"), QStringLiteral("IDRV_WAK_RETNUM")));
    // The column holds seconds and the member a fraction of a day: the default of 180 becomes 180
    // / 86400, about 0.00208. A stored 0 stays 0, as the fallback is only for a missing value.
    mvWakRetTime = Variant(double(int32Of(read("IDRV_WAK_RETTIME"), QStringLiteral("IDRV_WAK_RETTIME"), 180)) / 86400.0);
    mlIwkcDays = 2;
    msIdcoSelect = read("IDRV_IDCO_SELECT").toString().trimmed();
    // 1 stands for 90 days, while any other number is taken as it is, so 30 means 30. Zero and
    // negative numbers leave mbFillIhst off.
    mlIhstDays = int32Of(read("IDRV_IHST"), QStringLiteral("IDRV_IHST"));
    if (mlIhstDays == 1)
        mlIhstDays = 90;
    mbFillIhst = mlIhstDays > 0;
    miCasType = int16Of(read("IDRV_CAS"), QStringLiteral("IDRV_CAS"));
    miNoPost = int16Of(read("IDRV_NO_POST"), QStringLiteral("IDRV_NO_POST"));
    miCredLmt = int16Of(read("IDRV_CREDLMT"), QStringLiteral("IDRV_CREDLMT"));
    mbVidChko = int32Of(read("IDRV_VCKO"), QStringLiteral("IDRV_VCKO")) != 0;
    miAcctType = int16Of(read("IDRV_ACCT_TYPE"), QStringLiteral("IDRV_ACCT_TYPE"));
    mbVipCt = int32Of(read("IDRV_VIP_CT"), QStringLiteral("IDRV_VIP_CT")) != 0;

    miTr2Num = int16Of(read("IDRV_TR2_NUM"), QStringLiteral("IDRV_TR2_NUM"));
    // The lowest three bits are the mode; the bits above them matter for the length only when the
    // mode is not 1.
    miTr2Mode = qint16(miTr2Num & 7);
    if (miTr2Mode == 1) {
        miTr2MinLen = 16;
    } else {
        // Each length bit from 3 up shortens the minimum by one more digit;
        // the highest one set counts.
        miTr2MinLen = 15;
        // The mask 16376 keeps bits 3 to 13, and dividing by 8 moves bit 3 to the bottom. A value
        // of 8 gives one pass and length 14; 16 and 24 both give two passes and 13; bit 13 gives
        // eleven passes and 4.
        for (qint32 bits = (miTr2Num & 16376) / 8; bits >= 1; bits /= 2)
            --miTr2MinLen;
    }
    miDialMsk = int16Of(read("IDRV_DIAL_MSK"), QStringLiteral("IDRV_DIAL_MSK"));

    const QString features = read("IDRV_FEATURES").toString();
    // Words are compared as whole items of a list separated by "|", as in "TaxEx|WakFixTi". An
    // empty column has no words, so each option then takes its value for an absent word.
    const auto has = [&features](const char *word) {
        return !features.isEmpty() && HasListItem(features, QString::fromLatin1(word), QStringLiteral("|"));
    };
    mbTaxEx = has("TaxEx");
    mbPosCombSplt = has("PosCombSplt");
    mbPosNotPostTA0 = has("PosNotPostTA0");
    mbPosPost2Vacant = has("PosPost2Vacant");
    mlPosGfnInPI = has("PosGfnInPI") ? 1 : 0;
    QString hidWord;
    // PosHidSpl0_All wins when both words are present. hidWord remembers which one was taken, for
    // the report below.
    if (has("PosHidSpl0_All")) {
        mlPosHidSpl0 = 3;
        hidWord = QStringLiteral("PosHidSpl0_All");
    } else if (has("PosHidSpl0_Bill")) {
        mlPosHidSpl0 = 1;
        hidWord = QStringLiteral("PosHidSpl0_Bill");
    } else {
        mlPosHidSpl0 = 0;
    }
    // The option is reported and switched off instead of raised, so reading goes on with the
    // remaining columns. Both settings, 1 and 3, need at least 8.6.0.0.
    if (mlPosHidSpl0 != 0 && CompareVersion(postingsVersion, QStringLiteral("8.6.0.0")) < 0) {
        driver.OnError(DataBase_InvValue, kIdrvSource,
                       QStringLiteral("Invalid IDRV configuration (IDRV_FEATURES=\"%1\" is not allowed for "
                                      "MorPostings.Dll<8.6.0.0)")
                           .arg(hidWord),
                       QStringLiteral("IDRV_FEATURES=\"%1\" will be disabled!").arg(hidWord), 53);
        mlPosHidSpl0 = 0;
    }
    mbPosPagePl = has("PosPagePl");
    msTr2DateSep = has("TR2GblDateSep") ? QStringLiteral("=") : QString();
    mbWakFixTi = has("WakFixTi");
    mbWakFixRy = has("WakFixRy");
    const bool noDiffCheck = has("NoDiffCheck");
    mbDiffCheck = !noDiffCheck;
    // This combination is only reported; neither setting is changed here. miAcctType must have
    // been read before this point.
    if (noDiffCheck && miAcctType == 2)
        driver.OnError(DataBase_InvValue, kIdrvSource,
                       QStringLiteral("Undesirable IDRV configuration (IDRV_ACCT_TYPE=\"2\" + "
                                      "IDRV_FEATURES=\"NoDiffCheck\") --> differences in Posting/AutobalancePayment "
                                      "are possible"),
                       QStringLiteral("TotalAmount instead of SUM(Itemizers) will be used for AutobalancePayment"),
                       -1);
    mbNoDiffPost = has("NoDiffPost");
    // When both words are set, NoDiffPost wins: mbDiffCheck goes back to true and mbNoDiffPost
    // stays true.
    if (mbNoDiffPost && noDiffCheck) {
        driver.OnError(DataBase_InvValue, kIdrvSource,
                       QStringLiteral("Invalid IDRV configuration (IDRV_FEATURES=\"NoDiffCheck\" + \"NoDiffPost\" is "
                                      "not allowed)"),
                       QStringLiteral("IDRV_FEATURES=\"NoDiffCheck\" will be disabled!"), 48);
        mbDiffCheck = true;
    }
    // The word switches the details off, so they are on when it is absent.
    mbGuestChkDetails = !has("GuestChkOff");

    mvYresPrfx = prefixOf(read("IDRV_YRES_PRFX"));
    mvYmesPrfx = prefixOf(read("IDRV_YMES_PRFX"));
    // Types from 6 up fall back to 0; 5 and below, negative numbers included, are kept.
    mlIrndType = int32Of(read("IDRV_IRND_TYPE"), QStringLiteral("IDRV_IRND_TYPE"));
    if (mlIrndType >= 6)
        mlIrndType = 0;
    mlVmNotify = int32Of(read("IDRV_VM_NOTIFY"), QStringLiteral("IDRV_VM_NOTIFY"));

    // The notify queries come last because they replace the IDRV result that the read helper takes
    // its columns from. MOD(ICFG_CMD_MSG, 4) > 0 asks for one of the two lowest bits: 5 qualifies,
    // 4 does not. Neither query leaves out the interface being configured.
    readNotifyList(comm,
                   QStringLiteral("SELECT ICFG_ID, ICFG_LONGDESC, IDRV_VM_NOTIFY FROM ICFG, IDRV WHERE "
                                  "MOD(ICFG_CMD_MSG, 4) > 0 AND ICFG_ACTIVE = 1 AND IDRV_ICFG_ID = ICFG_ID AND "
                                  "IDRV_VM_NOTIFY > 0"),
                   QStringLiteral("IDRV_VM_NOTIFY"), mtVmNotifyList, mbVmNotifyList);
    readNotifyList(comm,
                   QStringLiteral("SELECT ICFG_ID, ICFG_LONGDESC, ICFG_CMD_MSG FROM ICFG, IDRV WHERE ICFG_CMD_MSG > 0 "
                                  "AND ICFG_ACTIVE = 1 AND IDRV_ICFG_ID = ICFG_ID"),
                   QStringLiteral("ICFG_CMD_MSG"), mtMessList, mbMessList);
}

void SvrInterfaceConfig::readNotifyList(CommMainClass &comm, const QString &query, const QString &valueColumn,
                                        QList<NotifyIcfgRow> &list, bool &flag)
{
    // A failed query or an empty result leaves the list and its flag as they were, so entries from
    // an earlier read survive. The list is cleared only once a first row is certain.
    if (!comm.Query(query))
        return;
    if (!hasFirstRow(comm, QStringLiteral("ICFG_ID")) || !HasValue(comm.ReadField(Variant(QStringLiteral("ICFG_ID")))))
        return;
    flag = true;
    list.clear();
    // The first row is already current after the query, so it is stored before NextRec moves on;
    // calling NextRec first would lose it.
    do {
        list.append({comm.ReadField(Variant(QStringLiteral("ICFG_ID"))),
                     comm.ReadField(Variant(QStringLiteral("ICFG_LONGDESC"))), comm.ReadField(Variant(valueColumn))});
    } while (comm.NextRec());
}

bool SvrInterfaceConfig::SetIcfgStatus(CommMainClass &comm, qint32 qorNum, qint32 status, bool startDate,
                                       const Variant &family)
{
    // Status and version are written together, so each status change also refreshes the version
    // that GetICFG compares.
    QString statement = QStringLiteral("UPDATE ICFG SET ICFG_STATUS = %1, ICFG_VERS = '%2'").arg(status).arg(IcfgVersion());
    if (startDate)
        statement += QStringLiteral(", ICFG_START_DATE = SYSDATE");
    const bool withFamily = HasValue(family);
    if (withFamily) {
        // The family must be sent before the UPDATE, with the bit that keeps it as a parameter,
        // because the statement refers to it as :IcfgType. Without a family, ICFG_TYPE is left out
        // and keeps its stored value.
        qint32 keep = SendKeepsParameter;
        comm.Send(family.toString(), keep);
        statement += QStringLiteral(", ICFG_TYPE = :IcfgType");
    }
    statement += QStringLiteral(" WHERE ICFG_ID = %1 AND ICFG_ACTIVE = 1").arg(qorNum);
    qint32 result = 0;
    // Only the outcome of the UPDATE is returned; that of sending the family is not looked at.
    return comm.Send(statement, result);
}

} // namespace qor
