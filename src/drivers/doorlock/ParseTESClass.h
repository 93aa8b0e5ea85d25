// The driver of the HT12 key encoder on a serial line: two-letter commands
// for a new, duplicate or one-day key and for a key deletion, answered by a
// two-letter code. The one encoder takes one command at a time; a command
// that comes while one is open waits its turn in a bounded first-in
// first-out queue until the answer, a cancel or the time-out frees it.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseTESClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseTESClass(QObject *parent = nullptr);
    ~ParseTESClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;

private:
    QString recordOf(const QString &action) const;
    QString requestEncoder() const override;

    QString m_coTimeDefault = QStringLiteral("12");
    QString m_keyOptionsDefault;
};

} // namespace qor
