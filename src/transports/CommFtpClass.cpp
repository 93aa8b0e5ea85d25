// The FTP transport.
#include "transports/CommFtpClass.h"

#include "core/ValueTests.h"
#include "core/CodePage.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/RecordFields.h"
#include "core/SystemInfo.h"
#include "core/TimerControl.h"
#include "xml/XmlConfigModule.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "transports/CurlTransfer.h"
#include "transports/ExchangeFolder.h"
#include "transports/PortCredentials.h"
#include "transports/ShutDownLock.h"

#include <QUrl>

namespace qor {

namespace {
const QString ClassName = QStringLiteral("CommFtpClass");

// The record's bytes; a character outside the code page's single bytes fails.
QByteArray recordBytes(const QString &data)
{
    for (const QChar c : data)
        if (CharOfByte(ByteOfChar(c)) != c)
            throw RaisedError(Comm_State, QStringLiteral("StrConv"),
                              QStringLiteral("Character U+%1 does not fit the code page")
                                  .arg(c.unicode(), 4, 16, QLatin1Char('0')));
    return DeviceStringToBytes(data);
}

bool isNumberText(const QString &text, qint64 *value)
{
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

CommFtpClass::CommFtpClass(QObject *parent) : CommLinkBase(ClassName, parent) {}

CommFtpClass::~CommFtpClass() = default;

bool CommFtpClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    QString shownPort;
    const QString commPath = LayerCommPath(poComm);
    const auto failure = RunGuarded([&] {
        miCommState = CommOff;
        miAllowState = CommOff;
        const QString port = LayerSettings::read(commPath, QStringLiteral("Port"));
        if (GetListCount(port, QStringLiteral("|")) < 3)
            throw RaisedError(Config_InvValue_CommPort, QStringLiteral("ReadConf"),
                              QStringLiteral("Invalid value in: \"%1\" XmlPath:%2/Port>")
                                  .arg(GetConfFileName(), commPath));
        const PortCredentials account = SplitPortCredentials(port);
        ProtectPortPassword(commPath, QStringLiteral("Port"), port);
        msServer = account.address;
        msUser = account.user;
        msPassWord = account.password;
        shownPort = account.shown;
        const QString base = LayerSettings::read(commPath, QStringLiteral("Param"));
        CheckExchangeFileName(base, commPath + QStringLiteral("/Param"));
        const bool device = LayerObjName(poComm).left(3) == QLatin1String("QOR");
        msRecFile = base + (device ? QStringLiteral(".IN") : QStringLiteral(".OUT"));
        msSendFile = base + (device ? QStringLiteral(".OUT") : QStringLiteral(".IN"));
        msOwnStateFile = base + (device ? QStringLiteral(".QOR") : QStringLiteral(".PMS"));
        msPeerStateFile = base + (device ? QStringLiteral(".PMS") : QStringLiteral(".QOR"));
        mbCheckState = LayerSettings::read(commPath, QStringLiteral("CheckState")) != QLatin1String("N");
        AttachTimer(moPollDat, QStringLiteral("PollDat"), poComm, &CommFtpClass::moPollDat_Timer);
        SetPollDat(false);
        AttachTimer(moPollStat, QStringLiteral("PollStat"), poComm, &CommFtpClass::moPollStat_Timer);
        SetPollStat(false);
        m_col = &poComm;
    });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("Init/"), QStringLiteral("Init unsuccessful!"), 53);
        return false;
    }
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init CommFtpClass(%1:%2)-->done")
                                  .arg(shownPort, LayerSettings::read(commPath, QStringLiteral("Param"), true)));
    return true;
}

bool CommFtpClass::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    if (piState == miAllowState)
        return true;
    miAllowState = piState;
    if (piState == CommOff) {
        SetPollStat(false);
        SetPollDat(false);
        NotifyCommState(CommOff);
        if (miFtpStatus == 0) {
            // A record the other side has not taken goes with this side.
            DeleteFiles({msOwnStateFile, msSendFile});
            CloseFtp();
        }
        return true;
    }
    if (piState < CommOff)
        return false;
    if (miFtpStatus < 0) {
        const auto failure = RunGuarded([&] { ConnectFtp(); });
        if (failure)
            ReportFailure(*failure, QStringLiteral("CommAllow/"), QStringLiteral("CommAllow unsuccessful!"), 53);
    }
    if (State() > CommOff) {
        if (piState == CommSync)
            SetPollStat(true);
        return true;
    }
    return false;
}

bool CommFtpClass::ConnectFtp()
{
    if (miFtpStatus == -1 || miFtpStatus == 0)
        CloseFtp();
    if (!m_handle)
        m_handle = std::make_unique<CurlTransfer>();
    miFtpStatus = -1;
    std::unique_ptr<CurlTransfer> spare;
    CurlTransfer &handle = handleFor(spare);
    prepare(handle, QString());
    curl_easy_setopt(handle.easy(), CURLOPT_NOBODY, 1L);
    const CurlOutcome outcome = handle.run(TransferTimeoutMs);
    if (!outcome.ok())
        throw RaisedError(Comm_Connect, QStringLiteral("ConnectFtp"), QStringLiteral("InternetConnect: LogIn failed!"));
    miFtpStatus = 0;
    return true;
}

void CommFtpClass::CloseFtp()
{
    if (m_handle && !m_handle->isRunning())
        m_handle.reset();
    miFtpStatus = -2;
}

qint16 CommFtpClass::State() const
{
    auto *self = const_cast<CommFtpClass *>(this);
    qint16 s = CommOff;
    const auto failure = RunGuarded([&] {
        if (miCommState == CommSync || !mbCheckState) {
            s = CommSync;
            return;
        }
        if (miFtpStatus != 0)
            return;
        const QString pid = QString::number(GetCurrProcessId());
        QString text = self->ReceiveFile(msOwnStateFile, false, false);
        qint64 value = 0;
        if (!isNumberText(text, &value) || value != GetCurrProcessId()) {
            self->SendFile(pid, msOwnStateFile);
            text = self->ReceiveFile(msOwnStateFile, false, true);
        }
        if (isNumberText(text, &value) && value == GetCurrProcessId())
            s = CommAsyn;
    });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("State/"), QString(), -1);
        NotifyCommState(CommOff);
        return CommOff;
    }
    s = CapByAllow(s);
    NotifyCommState(s);
    return s;
}

bool CommFtpClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    bool result = false;
    if (HasValue(Variant(psBuffer))) {
        result = SendFile(psBuffer, msSendFile);
        if (!result)
            MarkSendFailed(piResult);
        HandedOver(piResult, psBuffer, psMonBuffer);
    }
    OnSend(psBuffer, piResult, psMonBuffer);
    return result;
}

std::unique_ptr<CurlTransfer> CommFtpClass::borrowedHandle()
{
    return std::make_unique<CurlTransfer>();
}

CurlTransfer &CommFtpClass::handleFor(std::unique_ptr<CurlTransfer> &spare)
{
    if (!m_handle)
        m_handle = std::make_unique<CurlTransfer>();
    if (!m_handle->isRunning())
        return *m_handle;
    spare = borrowedHandle();
    return *spare;
}

QString CommFtpClass::urlOf(const QString &fileName) const
{
    return QStringLiteral("ftp://%1/%2").arg(msServer, QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
}

void CommFtpClass::prepare(CurlTransfer &handle, const QString &fileName)
{
    handle.reset();
    CURL *easy = handle.easy();
    curl_easy_setopt(easy, CURLOPT_URL, urlOf(fileName).toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_USERNAME, msUser.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, msPassWord.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "CommFtpClass");
    // Passive mode: the client opens the data connections, so no server
    // has to reach back through a firewall.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(TransferTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
}

QString CommFtpClass::ReceiveFile(const QString &psFileName, bool pbDelete, bool pbRaise)
{
    ShutDownLockScope lock(m_col ? LayerObjName(*m_col) : QString());
    QString text;
    const auto failure = RunGuarded([&] {
        std::unique_ptr<CurlTransfer> spare;
        CurlTransfer &handle = handleFor(spare);
        prepare(handle, psFileName);
        curl_slist *after = nullptr;
        if (pbDelete) {
            after = curl_slist_append(after, QStringLiteral("DELE %1").arg(psFileName).toUtf8().constData());
            curl_easy_setopt(handle.easy(), CURLOPT_POSTQUOTE, after);
        }
        const CurlOutcome outcome = handle.run(TransferTimeoutMs);
        curl_slist_free_all(after);
        if (outcome.ok() || outcome.code == CURLE_QUOTE_ERROR) {
            text = StripOneLineEnd(BytesToDeviceString(outcome.body));
            return;
        }
        const bool opened = outcome.code != CURLE_REMOTE_FILE_NOT_FOUND && outcome.code != CURLE_FTP_COULDNT_RETR_FILE &&
                            !outcome.body.isEmpty();
        if (pbRaise && opened)
            throw RaisedError(Comm_State, QStringLiteral("InternetReadFile"),
                              QStringLiteral("Can't open file on Ftp:\"%1\"").arg(psFileName));
        if (pbRaise)
            throw RaisedError(Comm_State, QStringLiteral("FtpOpenFile"),
                              QStringLiteral("Can't read file on Ftp:\"%1\"").arg(psFileName));
    });
    if (failure)
        ReportFailure(*failure, QStringLiteral("ReceiveFile/"), QString(), -1);
    return text;
}

bool CommFtpClass::SendFile(const QString &psData, const QString &psFileName)
{
    if (psFileName != msOwnStateFile && mbCheckState) {
        EventLoop &loop = EventLoop::current();
        const qint64 deadline = loop.monotonicMs() + SendWaitMs;
        QString old = ReceiveFile(msSendFile, false, false);
        while (!old.isEmpty() && loop.monotonicMs() < deadline) {
            loop.pump(PollIntervalMs / 2);
            old = ReceiveFile(msSendFile, false, false);
        }
        if (HasValue(Variant(old)))
            OnMonDisplay(MonMessLvl2, QStringLiteral("%1 \"%2\" was not properly received").arg(msSendFile, old));
    }
    ShutDownLockScope lock(m_col ? LayerObjName(*m_col) : QString());
    const auto failure = RunGuarded([&] {
        const QByteArray bytes = recordBytes(psData);
        std::unique_ptr<CurlTransfer> spare;
        CurlTransfer &handle = handleFor(spare);
        const QString partName = QStringLiteral(".%1.part").arg(psFileName);
        prepare(handle, partName);
        handle.setUpload(bytes);
        curl_slist *after = nullptr;
        after = curl_slist_append(after, QStringLiteral("RNFR %1").arg(partName).toUtf8().constData());
        after = curl_slist_append(after, QStringLiteral("RNTO %1").arg(psFileName).toUtf8().constData());
        curl_easy_setopt(handle.easy(), CURLOPT_POSTQUOTE, after);
        const CurlOutcome outcome = handle.run(TransferTimeoutMs);
        curl_slist_free_all(after);
        if (!outcome.ok())
            throw RaisedError(Comm_State, outcome.code == CURLE_UPLOAD_FAILED ? QStringLiteral("FtpOpenFile")
                                                                                : QStringLiteral("InternetWriteFile"),
                              QStringLiteral("Can't write file to Ftp:\"%1\"").arg(psFileName));
    });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("SendFile/"), QString(), -1);
        return false;
    }
    return true;
}

void CommFtpClass::DeleteFiles(const QStringList &names)
{
    ShutDownLockScope lock(m_col ? LayerObjName(*m_col) : QString());
    std::unique_ptr<CurlTransfer> spare;
    CurlTransfer &handle = handleFor(spare);
    prepare(handle, QString());
    curl_easy_setopt(handle.easy(), CURLOPT_NOBODY, 1L);
    curl_slist *commands = nullptr;
    // "*" lets the list go on when a file is not there.
    for (const QString &name : names)
        commands = curl_slist_append(commands, QStringLiteral("*DELE %1").arg(name).toUtf8().constData());
    curl_easy_setopt(handle.easy(), CURLOPT_QUOTE, commands);
    handle.run(TransferTimeoutMs);
    curl_slist_free_all(commands);
}

void CommFtpClass::Data_Arrival(const QString &psData)
{
    if (!psData.isEmpty())
        OnReceived(psData);
}

void CommFtpClass::SetPollDat(bool pbOn)
{
    SwitchTimer(moPollDat, pbOn, PollIntervalMs);
}

void CommFtpClass::SetPollStat(bool pbOn)
{
    SwitchTimer(moPollStat, pbOn, PollIntervalMs);
}

void CommFtpClass::moPollDat_Timer()
{
    BusyScope busy(this);
    const QString text = ReceiveFile(msRecFile, true, false);
    if (HasValue(Variant(text)))
        Data_Arrival(text);
}

void CommFtpClass::moPollStat_Timer()
{
    BusyScope busy(this);
    miTickCount = qint16(miTickCount + 1);
    if (miTickCount > 10)
        miTickCount = 0;
    QString text;
    if (miCommState < CommSync || miTickCount == 10 || miMissCount > 0)
        text = ReceiveFile(msPeerStateFile, false, false);
    else
        return; // not looked at: counts as seen
    if (!HasValue(Variant(text))) {
        if (miMissCount == 10) {
            miMissCount = 0;
            if (miCommState >= CommSync)
                NotifyCommState(CommAsyn);
            SetPollDat(false);
        } else {
            ++miMissCount;
        }
    } else {
        miMissCount = 0;
        SetPollDat(true);
        if (miCommState < CommSync)
            NotifyCommState(CommSync);
    }
}

} // namespace qor
