// The FTP transport ("FTP"): exchanges records through files in the home
// folder of an account on an FTP server, with the names of the file-exchange
// transport. Each side keeps a presence file holding its process id; the
// link comes up to Sync when the other side's presence file is found and
// falls back to Asyn after eleven looks in a row without it, and records are
// downloaded only while it is seen. Transfers run through libcurl on the
// event loop, so a slow server delays this link only; each holds the
// object's shutdown lock. Uploads go to a temporary name and are renamed, so
// the other side never downloads half a record.
#pragma once

#include "transports/CommLinkBase.h"

#include <QPointer>
#include <memory>

namespace qor {

class CurlTransfer;
class TimerControl;

class CommFtpClass : public CommLinkBase
{
    Q_OBJECT
public:
    explicit CommFtpClass(QObject *parent = nullptr);
    ~CommFtpClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    qint16 State() const override;

    static constexpr int PollIntervalMs = 500;
    // How long an upload waits for the other side to take the previous record.
    static constexpr int SendWaitMs = 8000;
    // The longest a single exchange with the server may take.
    static constexpr int TransferTimeoutMs = 10000;

    const QString &server() const { return msServer; }
    const QString &user() const { return msUser; }
    const QString &receiveFileName() const { return msRecFile; }
    const QString &sendFileName() const { return msSendFile; }
    const QString &ownStateFileName() const { return msOwnStateFile; }
    const QString &peerStateFileName() const { return msPeerStateFile; }
    qint32 ftpStatus() const { return miFtpStatus; }

private:
    bool ConnectFtp();
    void CloseFtp();
    QString ReceiveFile(const QString &psFileName, bool pbDelete, bool pbRaise);
    bool SendFile(const QString &psData, const QString &psFileName);
    void DeleteFiles(const QStringList &names);
    void Data_Arrival(const QString &psData);
    void SetPollDat(bool pbOn);
    void SetPollStat(bool pbOn);
    void moPollDat_Timer();
    void moPollStat_Timer();
    // A handle for one exchange: the kept one, or a new one while the kept
    // one is busy in an outer call.
    std::unique_ptr<CurlTransfer> borrowedHandle();
    CurlTransfer &handleFor(std::unique_ptr<CurlTransfer> &spare);
    void prepare(CurlTransfer &handle, const QString &fileName);
    QString urlOf(const QString &fileName) const;

    QString msServer;
    QString msUser;
    QString msPassWord;
    QString msRecFile;
    QString msSendFile;
    QString msOwnStateFile;
    QString msPeerStateFile;
    bool mbCheckState = true;
    qint32 miFtpStatus = -2;
    QPointer<TimerControl> moPollDat;
    QPointer<TimerControl> moPollStat;
    qint16 miTickCount = 0;
    qint16 miMissCount = 0;
    std::unique_ptr<CurlTransfer> m_handle;
};

} // namespace qor
