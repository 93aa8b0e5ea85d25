// The driver of the CME message engine, which links point-of-sale systems
// with the PMS through XML messages. Guest movements go to the CME as
// reservations; its room and account inquiries wait, by the node that sent
// them, for the PMS's guest list or answer; its check settlements become
// postings with their amounts split by revenue bin; a guest data change is
// sent as a room update once the PMS has listed the room's guests. Card
// authorisations and settlements of the PMS go to the CME one at a time and
// its answer becomes the reply; card data is masked wherever a message is
// shown.
#pragma once

#include "actions/ActionRecord.h"
#include "drivers/common/DeviceDriverClass.h"

#include <deque>

namespace qor {

class ParseCMEClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCMEClass(QObject *parent = nullptr);
    ~ParseCMEClass() override;

    QString GetMonMask(const Variant &psBuffer) override;

    // Reading the CME's messages as text, element names in any case.
    // The root element's name; empty when the text has none.
    static QString GetRootName(const QString &xml);
    // The value of the first element of that name when it holds text only,
    // the predefined entities read back; empty otherwise.
    static QString GetTagValue(const QString &xml, const QString &tag);
    // A CME amount ("15.00") in hundredths ("1500"); "0" for none.
    static QString StripAmount(const QString &amount);
    // Hundredths as a CME amount: 1500 "15.00", 50 ".50", 5 ".05".
    static QString CmeAmount(const QString &hundredths);
    // The message text with card numbers and track data masked.
    static QString MaskCardData(const QString &text);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    struct Waiting
    {
        QString key;
        QString message;
    };

    void sendReservation(bool in, qint32 &piResult);
    void askForRoomGuests();
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    // An inquiry of a settlement still open carries the system's texts in
    // its code page (withCodePage); the inquiries of their own kind do not.
    void inquire(const QString &message, const QString &what, bool withCodePage = false);
    void settle(const QString &message);
    bool readSplitAmounts(const QString &message, ActionRecord &record) const;
    QString binField(const QString &bin) const;
    void wait(const QString &key, const QString &message);
    std::optional<QString> takeWaiting(const QString &key);

    void sendCardRequest(const QString &action, qint32 &piResult);
    void failCardRequest(const ActionRecord &request, const QString &action, const QString &text);
    void cardReply(const QString &message, bool authorisation);
    QString cardType(const QString &pmsType) const;

    QString element(const QString &name, const QString &value) const;
    QString header() const;
    void nextMsgSeqNum();

    QString m_fromNode = QStringLiteral("PMS001");
    QString m_binDefault = QStringLiteral("Subtotal1");
    QString m_cardDefault = QStringLiteral("VISA");
    qint32 m_msgSeqNum = 1;
    // The device inquiries and guest data changes waiting for the PMS, in
    // arrival order; an answer takes the first of its key.
    std::deque<Waiting> m_waiting;
    bool m_cardPending = false;
    QString m_cardAction;
    QString m_cardSeqNum;
    ActionRecord m_cardRequest;
};

} // namespace qor
