// The driver of the Bank of China EFT system over TCP: an authorisation
// (CcAuthor) becomes a "30" record, a settlement (CcSettl) a sale ("00"), a
// completion ("10") or a void ("02"); the system's one answer, matched by
// the sequence number it echoes, becomes the reply. Debit cards cannot be
// authorised: the driver marks them with the authorisation number "*cds!"
// and settles them later as plain sales, but only cards it marked itself.
// One request is outstanding at a time; later ones wait in arrival order,
// each at most the send time-out, and are then answered as busy.
#pragma once

#include "drivers/payment/CardPaymentDriver.h"

#include <QByteArray>
#include <deque>
#include <memory>

namespace qor {

class ParseBOCClass : public CardPaymentDriver
{
    Q_OBJECT
public:
    explicit ParseBOCClass(QObject *parent = nullptr);
    ~ParseBOCClass() override;

    QString GetMonMask(const Variant &psBuffer) override;

    static constexpr char16_t Fs = 0x1C;
    // The request record without its amount and authorisation fields: the
    // workstation, the sequence number, the transaction code and the card
    // data (the track-2 data, or the card number and expiry date).
    static QString RequestHead(const QString &wsNum, qint32 sequence, const QString &code, const QString &track2,
                               const QString &card, const QString &expiry);
    // The request's tail: the amount field, the authorisation code, the end.
    static QString RequestTail(const QString &amountDigits, const QString &authCode);
    // Field n (from 1) of the FS-separated fields from position start (from
    // 1); nothing when the walk meets a missing or empty field first.
    static std::optional<QString> SepField(const QString &record, qsizetype start, int n);
    // A request record (request) or a received one with the card number,
    // the track data and the expiry date masked.
    static QString MaskCardFields(const QString &record, bool request);

protected:
    bool busy() const override { return m_busy; }
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void authorisation(qint32 &piResult);
    void settlement(qint32 &piResult);
    void sendRequest(const QString &action, const QString &record, qint32 sequence, qint32 &piResult);
    bool isDebitCard(const QString &cardType) const;
    qint32 nextSequenceNum();
    void markIssued(const QString &card);
    bool wasIssued(const QString &card) const;
    void endRequest();
    void sendTimeoutPassed() override { endRequest(); }

    qint32 m_seqNum = 0;
    qint32 m_sentSeq = -1;
    QString m_pendingAction;
    bool m_busy = false;
    ActionRecord m_request;
    // Digests of the cards this driver marked "*cds!", oldest first.
    std::deque<QByteArray> m_issued;
};

} // namespace qor
