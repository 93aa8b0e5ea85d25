// The interface server's own configuration as the PMS database holds it: the
// interface's ICFG row with its interface user, the driver options and
// feature words of its IDRV row, the lists of interfaces to notify, and the
// run state that the server writes back into ICFG.
#pragma once

#include "core/Variant.h"

#include <QList>
#include <QString>

namespace qor {

class CommMainClass;
class ParseMainClass;

// One interface to notify: its number, description and setting.
struct NotifyIcfgRow
{
    Variant IcfgId;
    Variant Longdesc;
    Variant NotifyValue;
};

class SvrInterfaceConfig
{
public:
    // The interface's configuration row.
    Variant mvIcfgLongdesc;
    Variant mvIcfgZcasId;
    Variant mvIcfgXcedId;
    Variant mvXcedLoginname;
    Variant mvCmdChk = Variant(qint32(0));
    Variant mvCmdRm = Variant(qint32(0));
    Variant mvCmdMsg = Variant(qint32(0));
    Variant mvCmdWak = Variant(qint32(0));
    Variant mvWakDelay; // fraction of a day; positive handles wake-ups earlier
    Variant mvCmdVn = Variant(qint32(0));
    Variant mvCmdCc = Variant(qint32(0));
    Variant mvCmdKey = Variant(qint32(0));
    Variant mvCmdNa = Variant(qint32(0));
    Variant mvCmdBil = Variant(qint32(0));
    Variant mvZeroCrge = Variant(qint32(0));
    Variant mvHotelId = Variant(qint32(0));
    Variant mvZdcoId;
    Variant mvIntSplt = Variant(qint32(0));

    // The driver options.
    Variant mvWakRetNum = Variant(qint32(0));
    Variant mvWakRetTime = Variant(180.0 / 86400.0); // date span
    qint32 mlIwkcDays = 2;
    QString msIdcoSelect;
    qint32 mlIhstDays = 0;
    bool mbFillIhst = false;
    qint16 miCasType = 0;
    qint16 miNoPost = 0;
    qint16 miCredLmt = 0;
    bool mbVidChko = false;
    qint16 miAcctType = 0;
    bool mbVipCt = false;
    qint16 miTr2Num = 0;
    qint16 miTr2Mode = 0;
    qint16 miTr2MinLen = 15;
    QString msTr2DateSep;
    qint16 miDialMsk = 0;
    Variant mvYresPrfx = Variant(QString());
    Variant mvYmesPrfx = Variant(QString());
    qint32 mlIrndType = 0;
    qint32 mlVmNotify = 0;

    // The feature words.
    bool mbTaxEx = false;
    bool mbPosCombSplt = false;
    bool mbPosNotPostTA0 = false;
    bool mbPosPost2Vacant = false;
    qint32 mlPosGfnInPI = 0;
    qint32 mlPosHidSpl0 = 0;
    bool mbPosPagePl = false;
    bool mbWakFixTi = false;
    bool mbWakFixRy = false;
    bool mbDiffCheck = true;
    bool mbNoDiffPost = false;
    bool mbGuestChkDetails = true;

    // The interfaces to notify of voicemail and of messages.
    QList<NotifyIcfgRow> mtVmNotifyList;
    bool mbVmNotifyList = false;
    QList<NotifyIcfgRow> mtMessList;
    bool mbMessList = false;

    // Reads the active row of interface qorNum and its user; qorNum is read
    // back from the row. False when the query did not run. A missing row or
    // user raises DataBase_NotFoundFatal; a version other than the running
    // one sets the process's view-build flag.
    bool GetICFG(CommMainClass &comm, qint32 &qorNum);
    // Reads the driver options; a missing row leaves every default. Bad
    // combinations are reported through the driver's error event and
    // corrected; a value that is no number raises. postingsVersion is the
    // installed version of the PMS postings component ("" for none).
    void GetIDRV(CommMainClass &comm, qint32 qorNum, const QString &postingsVersion, ParseMainClass &driver);
    // Writes the run state (-2 starting, 0 alive, -4 ended) with this
    // program's version; the family is bound, never pasted.
    static bool SetIcfgStatus(CommMainClass &comm, qint32 qorNum, qint32 status, bool startDate,
                              const Variant &family);

    // "Y6." followed by the program's major, minor and revision numbers.
    static QString IcfgVersion(const QString &programVersion);
    static QString IcfgVersion();

    // Whether the server rebuilds its database views at link start and
    // alive: set by the "+V" switch or a changed ICFG_VERS, never cleared
    // during a run.
    static bool BuildViews();
    static void SetBuildViews(bool build);

private:
    void readNotifyList(CommMainClass &comm, const QString &query, const QString &valueColumn,
                        QList<NotifyIcfgRow> &list, bool &flag);
};

} // namespace qor
