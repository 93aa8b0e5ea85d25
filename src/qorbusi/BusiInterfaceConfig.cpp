// The interface's rows that a workstation reads, and the authorisation of
// its channel.
#include "qorbusi/BusiInterfaceConfig.h"

#include "core/CryptMethods.h"
#include "core/HostInfo.h"
#include "core/QorErrorModule.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiCrypt.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/CommWsDbsClass.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace qor::busi {

const QString BusiInterfaceConfig::SiteKeySetting = QStringLiteral("QorBusiAuthKey");
const QString BusiInterfaceConfig::LegacyAuthSetting = QStringLiteral("QorBusiLegacyAuth");
const QString BusiInterfaceConfig::UserRight = QStringLiteral("Configuration>Cashiering");

namespace {

const QString ImsqSource = QStringLiteral("QorBusi/GetImsq");

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

bool BusiInterfaceConfig::Read()
{
    QString query = QStringLiteral("SELECT * FROM ICFG WHERE ICFG_ID = :QorNum");
    qint32 kind = SetQuery;
    qint32 slot = 0;
    Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
    m_cmd.clear();
    m_cmdNumber.clear();
    m_longDesc.clear();
    m_status = Variant();
    m_hasRow = false;
    m_ihst = 0;
    m_noPost = 0;
    if (!m_dbs.Query(query, kind, slot, params) || m_dbs.RecCount(slot) == 0)
        return false;
    m_hasRow = true;
    Variant count;
    m_dbs.GetFieldCount(count, slot);
    for (qint32 i = 0; i < qint32(count.integerValue()); ++i) {
        Variant name;
        m_dbs.GetFieldName(Variant(i), name, slot);
        const QString column = name.toString().toUpper();
        if (column.startsWith(u"ICFG_CMD_")) {
            const Variant value = m_dbs.ReadField(Variant(column), slot);
            // Kept as the number the column holds: a switch beyond 32 bits
            // is on, not cut down to another value.
            const bool numeric = HasNumber(value, true);
            m_cmd[column.mid(9)] = numeric ? value.integerValue() : 0;
            m_cmdNumber[column.mid(9)] = numeric ? value.numericForm().value_or(0.0) : 0.0;
        }
    }
    // A check-in flag of 8 alone is a setting of the server only.
    if (auto chk = m_cmd.find(QStringLiteral("CHK")); chk != m_cmd.end() && (chk->second & 9) == 8) {
        chk->second -= 8;
        m_cmdNumber[QStringLiteral("CHK")] = double(chk->second);
    }
    // The wake-up flag is off (0), handled by the server (1) or by the
    // device (2); any other number (a lead time the server reads from the
    // same column) is the server's handling.
    if (auto wak = m_cmdNumber.find(QStringLiteral("WAK"));
        wak != m_cmdNumber.end() && wak->second != 0 && wak->second != 1 && wak->second != 2) {
        wak->second = 1.0;
        m_cmd[QStringLiteral("WAK")] = 1;
    }
    m_longDesc = m_dbs.ReadField(Variant(QStringLiteral("ICFG_LONGDESC")), slot).toString();
    m_status = m_dbs.ReadField(Variant(QStringLiteral("ICFG_STATUS")), slot);

    query = QStringLiteral("SELECT * FROM IDRV WHERE IDRV_ICFG_ID = :QorNum");
    params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
    slot = 1;
    m_features.clear();
    m_wakeRetry = 3;
    if (m_dbs.Query(query, kind, slot, params) && m_dbs.RecCount(slot) > 0) {
        m_features = m_dbs.ReadField(Variant(QStringLiteral("IDRV_FEATURES")), slot).toString();
        if (m_dbs.FieldExist(Variant(QStringLiteral("IDRV_IHST")), slot)) {
            const Variant ihst = m_dbs.ReadField(Variant(QStringLiteral("IDRV_IHST")), slot);
            m_ihst = HasNumber(ihst, true) ? ihst.integerValue() : 0;
        }
        if (m_dbs.FieldExist(Variant(QStringLiteral("IDRV_NO_POST")), slot)) {
            const Variant noPost = m_dbs.ReadField(Variant(QStringLiteral("IDRV_NO_POST")), slot);
            m_noPost = HasNumber(noPost, true) ? noPost.integerValue() : 0;
        }
        if (m_dbs.FieldExist(Variant(QStringLiteral("IDRV_WAK_RETNUM")), slot)) {
            const Variant retry = m_dbs.ReadField(Variant(QStringLiteral("IDRV_WAK_RETNUM")), slot);
            if (HasNumber(retry, true))
                m_wakeRetry = retry.integerValue();
        }
    }
    // A wake-up flag of 2 leaves the repeats to the device.
    if (GetIcfgCmdNumber(QStringLiteral("WAK")) == 2)
        m_wakeRetry = 0;
    return true;
}

qint32 BusiInterfaceConfig::ActiveQorPos()
{
    QString query = QStringLiteral("SELECT ICFG_ID FROM ICFG WHERE ICFG_ACTIVE = 1 ORDER BY ICFG_ID");
    qint32 kind = SetQuery;
    qint32 slot = 2;
    Variant params;
    if (!m_dbs.Query(query, kind, slot, params) || m_dbs.RecCount(slot) == 0)
        return 1;
    qint32 pos = 0;
    m_dbs.FirstRec(slot);
    do {
        ++pos;
        if (m_dbs.ReadField(Variant(QStringLiteral("ICFG_ID")), slot).integerValue() == m_qorNum)
            return pos;
    } while (m_dbs.NextRec(slot));
    return pos + 1;
}

qint64 BusiInterfaceConfig::GetIcfgCmd(const QString &name) const
{
    const auto it = m_cmd.find(name.toUpper());
    return it == m_cmd.end() ? 0 : it->second;
}

double BusiInterfaceConfig::GetIcfgCmdNumber(const QString &name) const
{
    const auto it = m_cmdNumber.find(name.toUpper());
    return it == m_cmdNumber.end() ? 0.0 : it->second;
}

qint32 BusiInterfaceConfig::GetIcfgStatus(bool refresh)
{
    if (refresh) {
        QString query = QStringLiteral("SELECT ICFG_STATUS FROM ICFG WHERE ICFG_ID = :QorNum");
        qint32 kind = SetQuery;
        qint32 slot = 2;
        Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
        if (m_dbs.Query(query, kind, slot, params) && m_dbs.RecCount(slot) > 0)
            m_status = m_dbs.ReadField(Variant(QStringLiteral("ICFG_STATUS")), slot);
        else
            m_status = Variant();
    }
    if (!HasNumber(m_status, true))
        return -2;
    const qint64 status = m_status.integerValue();
    if (status == 0)
        return 0;
    return status >= -2 && status < 0 ? -1 : -2;
}

QString BusiInterfaceConfig::BusiFeatureOf(const QString &features, const QString &name)
{
    for (const QString &item : features.split(u'|')) {
        if (!item.startsWith(u"Busi_"))
            continue;
        if (name.isEmpty())
            return item;
        for (const QString &word : item.mid(5).split(u'_'))
            if (word.startsWith(name))
                return word;
        return QString();
    }
    return QString();
}

QString BusiInterfaceConfig::GetBusiFeature(const QString &name) const
{
    return BusiFeatureOf(m_features, name);
}

BusiInterfaceConfig::Channel BusiInterfaceConfig::ChooseChannel(const QString &mqName, qint64 port,
                                                                const QString &serverComputer,
                                                                const QString &workstation, bool forcedDbsQueue)
{
    Channel channel;
    if (mqName == u"IACT" || forcedDbsQueue) {
        channel.kind = 2;
        channel.outName = QStringLiteral("IACT");
        channel.inName = QStringLiteral("IACR");
    } else if (port > 0) {
        channel.kind = 1;
        channel.outName = mqName;
        channel.inName = QString::number(port);
    } else {
        channel.kind = 0;
        channel.outName = serverComputer + QStringLiteral("\\private$\\QOR_") + mqName;
        channel.inName = workstation + QStringLiteral("\\private$\\PMS_") + mqName;
    }
    return channel;
}

QString BusiInterfaceConfig::AuthDigest(const QString &authText, const QByteArray &siteKey)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(authText.toUtf8(), siteKey, QCryptographicHash::Sha512).toBase64());
}

QString BusiInterfaceConfig::LegacyAuthDigest(const QString &authText)
{
    return HashText(authText, 2, 1);
}

QString BusiInterfaceConfig::ProtectedSetting(const std::function<QString(const QString &)> &setting,
                                              const QString &name, QString &problem)
{
    const QString stored = setting ? setting(name) : QString();
    if (stored.isEmpty()) {
        problem = QStringLiteral("the workstation setting \"%1\" is missing").arg(name);
        return QString();
    }
    // Only a protected value counts: a secret kept in clear beside the
    // workstation would be no better than none.
    if (!stored.startsWith(u"MorCryptPB|")) {
        problem = QStringLiteral("the workstation setting \"%1\" is not protected").arg(name);
        return QString();
    }
    const QString value = ConfDecryptText(stored, GetDefCryptParam());
    if (value.isEmpty() || value == stored) {
        problem = QStringLiteral("the workstation setting \"%1\" cannot be read on this host").arg(name);
        return QString();
    }
    return value;
}

QByteArray BusiInterfaceConfig::siteKey(QString &problem) const
{
    return ProtectedSetting(m_host.setting, SiteKeySetting, problem).toUtf8();
}

bool BusiInterfaceConfig::refuse(const QString &description)
{
    m_error.SetError(Parse_QorAuthKey, ImsqSource, description,
                     QStringLiteral("Qor_Server communication is deactivated!"));
    return false;
}

bool BusiInterfaceConfig::GetImsq(Channel &channel, bool forcedDbsQueue)
{
    QString query = QStringLiteral("SELECT * FROM IMSQ WHERE IMSQ_ICFG_ID = :QorNum");
    qint32 kind = SetQuery;
    qint32 slot = 0;
    Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
    const bool ran = m_dbs.Query(query, kind, slot, params) && m_dbs.RecCount(slot) > 0;
    const Variant pcQor = ran ? m_dbs.ReadField(Variant(QStringLiteral("IMSQ_PC_QOR")), slot) : Variant();
    if (!HasValue(pcQor)) {
        m_error.SetError(DataBase_NotFound, ImsqSource, QStringLiteral("No valid Msq connect to Qor_Server"),
                         QStringLiteral("Qor_Server must restart!"));
        return false;
    }
    const Variant imsqId = m_dbs.ReadField(Variant(QStringLiteral("IMSQ_ID")), slot);
    const bool oldTable = !m_dbs.FieldExist(Variant(QStringLiteral("IMSQ_AUTH_SHA")), slot);
    const Variant storedSha = oldTable ? Variant() : m_dbs.ReadField(Variant(QStringLiteral("IMSQ_AUTH_SHA")), slot);
    const Variant storedOld = m_dbs.FieldExist(Variant(QStringLiteral("IMSQ_AUTH")), slot)
                                  ? m_dbs.ReadField(Variant(QStringLiteral("IMSQ_AUTH")), slot)
                                  : Variant();
    m_imsqPort = m_dbs.ReadField(Variant(QStringLiteral("IMSQ_PORT")), slot);
    m_imsqMqName = m_dbs.ReadField(Variant(QStringLiteral("IMSQ_MQ_NAME")), slot);
    // The port goes to the transport as it stands; one beyond 32 bits is
    // refused there, never cut down to another port.
    const qint64 port = HasNumber(m_imsqPort, true) ? m_imsqPort.integerValue() : 0;
    channel = ChooseChannel(m_imsqMqName.toString(), port, pcQor.toString(), GetHostName(QString()), forcedDbsQueue);
    if (channel.kind == 2)
        return true;
    if (GetIcfgCmdNumber(QStringLiteral("CC")) == 0)
        return true;

    const QString authText = channel.inName + u'|' + channel.outName + u'|' + m_dbid;
    const QString description = quoted(m_longDesc);
    const bool legacyAllowed = m_host.setting && m_host.setting(LegacyAuthSetting) == u"1";
    const auto textOf = [](const Variant &v) { return HasValue(v) ? v.toString() : QString(); };
    QString column;
    QString digest;
    if (oldTable) {
        if (!legacyAllowed)
            return refuse(QStringLiteral("GetImsq failed: field IMSQ_AUTH_SHA is missing in table IMSQ; an update "
                                         "of the table structure is required"));
        if (LegacyAuthDigest(authText) == textOf(storedOld))
            return true;
        column = QStringLiteral("IMSQ_AUTH");
        digest = LegacyAuthDigest(authText);
    } else {
        QString problem;
        const QByteArray key = siteKey(problem);
        if (key.isEmpty())
            return refuse(QStringLiteral("GetImsq failed: the connection cannot be authorised, ") + problem);
        digest = AuthDigest(authText, key);
        if (digest == textOf(storedSha))
            return true;
        column = QStringLiteral("IMSQ_AUTH_SHA");
    }
    // Without the host's answer nobody is entitled.
    const bool entitled = m_host.userRight && m_host.userRight(UserRight);
    if (!entitled) {
        if (m_host.prompt)
            m_host.prompt(QStringLiteral("The Qor_Server connection to %1 has changed.\r\nPlease inform your "
                                         "Supervisor/Manager to check the authorization for this connection\r\nYour "
                                         "user rights are not sufficient to authorize this connection (this "
                                         "requires \"Configuration->Cashiering\" rights)\r\nInterface communication "
                                         "to %1 is deactivated!")
                              .arg(description),
                          false, true);
        return refuse(QStringLiteral("GetImsq failed: This Qor_Server connection is not authorized"));
    }
    const bool ok = m_host.prompt
                    && m_host.prompt(QStringLiteral("The Qor_Server connection to %1 has changed.\r\nPlease check the "
                                                    "authorization for this connection:\r\nQor5_Port: \t\"%2\"\r\n"
                                                    "Qor5_PC_ID: \t\"%3\"")
                                         .arg(description, channel.inName, channel.outName),
                                     true, false);
    if (!ok) {
        if (m_host.prompt)
            m_host.prompt(QStringLiteral("Interface communication to %1 is deactivated!").arg(description), false,
                          true);
        return refuse(QStringLiteral("GetImsq failed: This Qor_Server connection is not authorized"));
    }
    return m_dbs.ExecuteBound(QStringLiteral("UPDATE IMSQ SET %1 = :Digest WHERE IMSQ_ID = :Id").arg(column),
                              {{QStringLiteral("Digest"), Variant(digest), 5}, {QStringLiteral("Id"), imsqId, 3}});
}

} // namespace qor::busi
