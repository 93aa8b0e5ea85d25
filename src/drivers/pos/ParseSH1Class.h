// The driver of the Schultes cash registers (type SH1): binary blocks of
// one serial line. A register logs in, asks for the guests of a room,
// books a check to one of the offered guests and logs out; between login
// and logout the driver holds a session with that one register, which ends
// 20 seconds after the last reply unless the register logs out first.
// Outgoing blocks carry a running block number; an incoming block that
// repeats the last number is dropped. Inquiries and postings become
// PostInquiry and PostRequest; the PMS's guest lists and answers become
// display records of two rows of 16 characters, each sent last character
// first. Logins and bad postings are answered by the driver itself.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <memory>

namespace qor {

class Timer;

class ParseSH1Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSH1Class(QObject *parent = nullptr);
    ~ParseSH1Class() override;

    // Four bytes of packed digits, lowest byte first, as an amount in the
    // smallest unit; a first digit 9 marks a ten's complement ("900" is
    // -100). Empty when the digits are no number.
    static QString PackedAmountToText(const QString &bytes);

    // The session states.
    enum Session { NoSession = 0, LinkStarting = 1, Replying = 2, Active = 3, Closing = 4 };
    qint32 sessionState() const { return m_session; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    void resetSession();
    QChar nextBlockNumber();
    void afterReplySent();
    QString head(qint32 length, QChar address);
    QString displayText(const QString &text, qint32 width) const;
    void login(const QString &record);
    void inquiryOrPosting(const QString &record);
    void inquiry(const QString &record);
    void posting(const QString &record);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    // The posting answer; queued through the send road or sent at once.
    void sendPostReply(bool accepted, const QString &text, const QString &selection, bool queued, qint32 &piResult);
    void sessionTimedOut();

    qint32 m_requestType = 4;
    qint32 m_session = NoSession;
    qint32 m_blockCounter = 0;
    int m_lastBlock = 0xFF;
    QString m_address;
    bool m_inquiryPending = false;
    QString m_inquiryData;
    qint32 m_inquiryLength = 0;
    std::unique_ptr<Timer> m_sessionTimer;
};

} // namespace qor
