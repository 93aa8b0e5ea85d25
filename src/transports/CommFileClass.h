// The file-exchange transport ("FILE"): every record sent becomes one file in
// the exchange folder, and a timer looks four times a second for the file of
// the other side, reads it whole, deletes it and hands its text up. The two
// sides use mirrored names: the device side writes <base>.OUT and reads
// <base>.IN, the PMS side the reverse. With CheckState the side keeps an
// empty check-state file (<base>.QOR or <base>.PMS) and waits up to three
// seconds for the other side to take a record before it replaces it.
#pragma once

#include "transports/CommLinkBase.h"

#include <QPointer>

namespace qor {

class TimerControl;

class CommFileClass : public CommLinkBase
{
    Q_OBJECT
public:
    explicit CommFileClass(QObject *parent = nullptr);
    ~CommFileClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    qint16 State() const override;

    // The poll period in milliseconds.
    static constexpr int PollIntervalMs = 250;
    // How long a send waits for the other side to take the previous record.
    static constexpr int SendWaitMs = 3000;

    const QString &folder() const { return msPath; }
    const QString &receiveFileName() const { return msRecFile; }
    const QString &sendFileName() const { return msSendFile; }
    const QString &stateFileName() const { return msStateFile; }

private:
    void SetFilePoll(bool pbOn);
    void PollTimerTick();
    void Data_Arrival();
    QString ReceiveFile(const QString &psFileName, bool pbDelete);
    void SendFile(const QString &psData, const QString &psFileName);

    QString msPath;
    QString msRecFile;
    QString msSendFile;
    QString msStateFile;
    bool mbCheckState = true;
    QPointer<TimerControl> moPollTimer;
};

} // namespace qor
