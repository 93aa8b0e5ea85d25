// The driver of the CISA key encoders: one request on the line at a time,
// each KeyRequest one record of 101 characters with its own check
// characters; the reply answers it when it echoes the request's
// workstation. After each reply the line may pause before the next
// request, which waits its turn in a bounded first-in first-out queue.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseCKSClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseCKSClass(QObject *parent = nullptr);
    ~ParseCKSClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;

private:
    QString workstation() const;
    QString encoderHex() const;

    QString m_coTime = QStringLiteral("12");
    QString m_keyOptionsDefault;
    qint32 m_answerDelay = 0;
    QString m_workstation; // of the request in flight
    // Of the request answered last, while the pause after its reply runs.
    QString m_pausedWorkstation;
};

} // namespace qor
