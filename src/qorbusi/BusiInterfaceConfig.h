// What a workstation reads of its interface in the PMS database: the command
// flags and status of the ICFG row, the library's feature item in IDRV, and
// the IMSQ row that names the channel to the interface server, with the
// check that an entitled user has authorised that channel.
//
// The authorisation digest is an HMAC under a site key that is kept outside
// the PMS database (a protected workstation setting): whoever can write the
// table cannot make a digest that matches. The unkeyed digest of older
// tables is read only where a site configures it.
#pragma once

#include "core/Variant.h"

#include <QString>

#include <functional>
#include <map>

namespace qor::busi {

class BusiErrorClass;
class CommWsDbsClass;

class BusiInterfaceConfig
{
public:
    // The answers of the host program that the authorisation needs; a
    // missing one denies or cancels.
    struct Host
    {
        // True when the PMS user holds the right.
        std::function<bool(const QString &right)> userRight;
        // A named workstation setting; protected values come tagged.
        std::function<QString(const QString &name)> setting;
        // OK (true) or Cancel for a question; shows a message without
        // asking when question is false.
        std::function<bool(const QString &text, bool question, bool error)> prompt;
    };

    struct Channel
    {
        qint32 kind = 1; // 0 message queue, 1 TCP, 2 table IACT
        QString outName;
        QString inName;
    };

    // Names of the workstation settings.
    static const QString SiteKeySetting;
    static const QString LegacyAuthSetting;
    static const QString UserRight;

    BusiInterfaceConfig(CommWsDbsClass &dbs, BusiErrorClass &error) : m_dbs(dbs), m_error(error) {}

    void setHost(Host host) { m_host = std::move(host); }
    void setQorNum(qint32 qorNum) { m_qorNum = qorNum; }

    // Reads the ICFG row (command flags, status, long description) and the
    // IDRV feature field; false when the interface has no ICFG row.
    bool Read();
    // 1-based position of the interface among the active ones (ascending
    // ICFG_ID); their count plus 1 when it is not active.
    qint32 ActiveQorPos();
    // The flag ICFG_CMD_<name>; 0 when it has no value.
    qint64 GetIcfgCmd(const QString &name) const;
    // The same switch as the number the column holds, for the tests "is 0",
    // "above 0" and "is n", which compare it as it stands (0.6 is not 1).
    double GetIcfgCmdNumber(const QString &name) const;
    // ICFG_STATUS as a channel state: 0 running, -1 starting, -2 other.
    qint32 GetIcfgStatus(bool refresh);
    QString LongDescription() const { return m_longDesc; }
    // True once an ICFG row was read: the command flags then gate the
    // actions.
    bool HasRow() const { return m_hasRow; }
    // IDRV_IHST: answers to postings are kept in table IHST.
    qint64 IdrvIhst() const { return m_ihst; }
    // IDRV_NO_POST: 1 gives a guest without posting rights reduced rights.
    qint64 IdrvNoPost() const { return m_noPost; }
    // IDRV_WAK_RETNUM: how often a wake-up call is repeated; 3 when empty.
    qint64 WakeRetry() const { return m_wakeRetry; }
    // The library's feature item ("Busi_..." of IDRV_FEATURES) when name is
    // empty, else its first word that begins with name.
    QString GetBusiFeature(const QString &name) const;
    static QString BusiFeatureOf(const QString &features, const QString &name);

    // The channel of the IMSQ row and, for an interface with the card flag,
    // its authorisation; false (reported) when it may not be opened.
    bool GetImsq(Channel &channel, bool forcedDbsQueue);
    // The channel a row names.
    static Channel ChooseChannel(const QString &mqName, qint64 port, const QString &serverComputer,
                                 const QString &workstation, bool forcedDbsQueue);
    // "<in>|<out>|<dbid>" keyed by the site key (Base64 of HMAC-SHA-512).
    static QString AuthDigest(const QString &authText, const QByteArray &siteKey);
    // The unkeyed digest of older tables.
    static QString LegacyAuthDigest(const QString &authText);
    // A secret of the workstation's settings, kept protected; empty with the
    // reason when it is missing, kept in clear or unreadable here.
    static QString ProtectedSetting(const std::function<QString(const QString &)> &setting, const QString &name,
                                    QString &problem);

    const Variant &imsqPort() const { return m_imsqPort; }
    const Variant &imsqMqName() const { return m_imsqMqName; }
    QString dbid() const { return m_dbid; }
    void setDbid(const QString &dbid) { m_dbid = dbid; }

private:
    bool refuse(const QString &description);
    QByteArray siteKey(QString &problem) const;

    CommWsDbsClass &m_dbs;
    BusiErrorClass &m_error;
    Host m_host;
    qint32 m_qorNum = 0;
    std::map<QString, qint64> m_cmd;
    std::map<QString, double> m_cmdNumber;
    QString m_longDesc;
    QString m_features;
    bool m_hasRow = false;
    qint64 m_ihst = 0;
    qint64 m_noPost = 0;
    qint64 m_wakeRetry = 3;
    Variant m_status;
    Variant m_imsqPort;
    Variant m_imsqMqName;
    QString m_dbid;
};

} // namespace qor::busi
