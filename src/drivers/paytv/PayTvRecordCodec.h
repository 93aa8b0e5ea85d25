// What the pay-TV record families have in common on the wire and in their
// options: every record sits in an envelope of a four-digit sequence and a
// four-digit block number, the driver numbers what it starts itself and
// echoes the sequence of a request in its answer; acknowledgements and
// refusals go through the controller's send road. The device records that
// the families read alike are laid out in a checked-in table (the record
// type names the layout, the fields stand at fixed positions), and the
// field texts the families build the same way (TV rights, guest flags,
// message pages, wake-up orders, remote check-out answers) are made here.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QHash>
#include <optional>

namespace qor {

class PayTvRecordCodec : public DeviceDriverClass
{
    Q_OBJECT
public:
    ~PayTvRecordCodec() override;

    double billViewMultiply() const { return m_billViewMultiply; }
    // The codes of the TV-right values 4 and up, from index 4.
    const Variant &tvRights() const { return m_tvRights; }
    // The next number an own record would take, without taking it.
    qint32 seqCounter() const { return m_seqNum; }

    // The first characters of a record (18 unless told), blank-filled: the
    // request head that travels to the PMS side and back.
    static QString RecordHead(const QString &record, qint32 width = 18);
    // "ERR " and the code right-aligned in two: "3" gives "ERR  3".
    static QString ErrBody(const QString &code);

protected:
    // seqLimit: the own sequence runs from 0 to seqLimit - 1 and wraps.
    // trimmedEnvelope: the sequence and block are trimmed before they are
    // aligned (else taken as they stand).
    PayTvRecordCodec(DriverProfile profile, const DriverTable &table, qint32 seqLimit, bool trimmedEnvelope,
                     QObject *parent);

    // The priority of the driver's own answers in the controller's send
    // road: they leave before the documents routed from the PMS side.
    static constexpr qint32 AnswerPriority = 4;
    // What the head end's requests ask of the PMS side.
    static constexpr qint32 BillInquiry = 224;
    static constexpr qint32 RoomInquiry = 208;
    static constexpr qint32 MaximumGuests = 6;
    // Width of the packed text pieces of a message.
    static constexpr qint32 MessagePieceWidth = 64;
    // The block of a single record and of the last one of an answer.
    static const QString LastBlock;

    // The start record: own sequence, last block, "STRT". A repeat while
    // the framing starts again carries the number it took.
    QString linkStartProbe() const override;

    // ---- The envelope ----
    // The next own sequence, four digits.
    QString nextSeqNum() const;
    // A block number, four digits.
    static QString BlockNumber(qint64 number);
    QString envelope(const QString &body, const QString &seq, const QString &block) const;
    void sendEnvelope(const QString &body, const QString &seq, const QString &block, qint32 &piResult)
    {
        sendRecord(envelope(body, seq, block), piResult);
    }
    // An answer to a device record, put into the controller's send road.
    void queueAnswer(const QString &body, const QString &seq, const QString &block = LastBlock);
    void sendRefusal(const QString &code, const QString &seq) { queueAnswer(refusalBody(code), seq); }
    void sendAcknowledge(const QString &seq) { queueAnswer(QStringLiteral("VER "), seq); }
    // The ERR body of the driver's own refusals of device records.
    virtual QString refusalBody(const QString &code) const { return ErrBody(code); }
    // Raises the action; when it does not go through the device gets
    // ERR " 0" and the error goes on to the error path.
    void raiseOrRefuse(const ActionRecord &action, const QString &seq, bool withCodePage = false);

    // ---- The PMS side's answers ----
    // Hands an answer of the PMS side to a head-end request to its handler:
    // a guest list, the answer to a look-up or charge, a bill, a remote
    // check-out or messages. False for any other action, and for messages
    // when the member's head end takes none.
    bool sendAnswer(const QString &action, qint32 &piResult);
    virtual void sendPostList(qint32 &piResult) = 0;
    virtual void sendPostAnswer(qint32 &piResult) = 0;
    virtual void sendBill(qint32 &piResult) = 0;
    virtual void sendRemoteCheckout(qint32 &piResult) = 0;
    virtual void sendMessages(qint32 &piResult) { Q_UNUSED(piResult); }
    virtual bool answersMessages() const { return true; }
    // A PostList answer to a look-up: the sequence, type and room of its
    // request and the guests; names for a bill display or LOOK (else guest
    // data for a STAT).
    struct GuestList
    {
        QString seq;
        QString type;
        QString room;
        QList<ActionRecord> items;
        bool names = false;
        // The block of guest index of the list: the last one closes the
        // answer unless a bill follows, as it does a DISP.
        bool closes(qsizetype index) const { return index + 1 == items.size() && type != QLatin1String("DISP"); }
    };
    // The PostList in hand; nullopt, with the monitor line, when it answers
    // none of the look-ups.
    std::optional<GuestList> lookUpList();

    // ---- Device records ----
    // What goes to the PMS side as PostNum of a look-up, bill, posting or
    // check-out, and the short form of a bill request and a remote
    // check-out.
    virtual QString requestRef(const QString &record) const { return RecordHead(record); }
    virtual QString shortRef(const QString &record) const { return record.left(4); }
    // The action of the shared layout the record's type names, with its
    // fields; guestWidth is the width of the guest number. fields, when
    // given, gets the texts as read.
    ActionRecord layoutAction(const QString &record, qint32 guestWidth = 6, QHash<QString, QString> *fields = nullptr);
    // A record of one of the types that name a room but without one: the
    // device gets ERR " 3" and a numbered error is raised.
    void refuseWithoutRoom(const QStringList &types, const QString &type, const QString &room, const QString &seq);
    // A look-up (LOOK, STAT, ...) of the room's guests; room, when given,
    // is the room as the member reads it.
    void receiveRoomInquiry(const QString &record, const QString &seq,
                            const std::optional<QString> &room = std::nullopt);
    // A bill display (DISP): the guests the bill is asked for (label names
    // the record in a failed conversion), then the bill itself.
    void receiveBillDisplay(const QString &record, const QString &room, const QString &guest, const QString &seq,
                            const QString &label = QString());
    // A wake-up order (WKOD: "O" sets, "C" clears) or its result (WKDE:
    // "D" done, notReached when nobody answered), acknowledged; another
    // order flag is refused.
    void receiveWakeupOrder(const QString &record, const QString &type, const QString &room, const QString &seq,
                            const QString &notReached = QStringLiteral("T"));
    // A room status (HSKP), acknowledged.
    void receiveRoomStatus(const QString &record, const QString &seq);
    // A charge (POST): the action, for a member to complete and raise.
    ActionRecord chargeAction(const QString &record);

    // ---- Options ----
    // The TV-rights codes of the object: the five named ones and the
    // numbered list from 4 up.
    void readTvRights();
    // BillViewMultiply of the type node; 10 to the currency decimals when it
    // is no number.
    void readBillViewMultiply();
    // The page of a message display from the options, as far as they hold
    // whole numbers.
    void readMessagePage();
    // The pieces of pieceWidth a page holds and one more; a page larger
    // than 16 bits count is a configuration fault.
    qint32 pageBlocks(qint32 pieceWidth) const;
    // The whole-number value of an option that holds one; otherwise the
    // member keeps what it has.
    static void TakeNumber(const QString &text, qint32 &member);

    // ---- Fields ----
    static QString Text(const ActionRecord &record, const char *name);
    static Variant Value(const ActionRecord &record, const char *name);
    // The value without a leading "*".
    static QString Unstarred(const ActionRecord &record, const char *name);
    // Trimmed, aligned in the width with the fill, cut to it.
    static QString Left(const QString &text, qint32 width, const QString &fill = QStringLiteral(" "));
    static QString Right(const QString &text, qint32 width, const QString &fill = QStringLiteral(" "));
    // A number with a decimal comma or point.
    static double NumberOf(const QString &text);
    // A Tvright text that gives no pay TV: "0" or "1".
    static bool NoPayTv(const QString &tvright)
    {
        return tvright == QLatin1String("1") || tvright == QLatin1String("0");
    }
    static QString YesNo(bool yes) { return yes ? QStringLiteral("Y") : QStringLiteral("N"); }
    // "Y" when MessageLightstatus without its star is "1", else "N".
    static QString LampFlag(const ActionRecord &record);
    // The pay-video and adult-video flags of the guest's video right, two
    // blanks without one.
    static QString VideoFlags(const ActionRecord &guest);
    // The formatted name, else the name, else blank, left-aligned in width.
    static QString ShownName(const ActionRecord &guest, qint32 width);
    // "yymmdd" as month, day and year, as far as it goes.
    static QString MonthDayYear(const QString &date) { return date.mid(2, 2) + date.mid(4, 2) + date.left(2); }
    // A wake-up order (WKOD) of a WakeupSet or WakeupClear: room, time,
    // date and "O" or "C"; empty when the time or date is not complete.
    static QString WakeupOrderBody(const ActionRecord &wakeup, bool set);
    // The answer to a remote check-out: VER for "OK", else ERR with the code
    // of the PMS's refusal.
    static QString RemoteCheckoutBody(const QString &status, const QString &ngCode, const QString &iaCode);
    // The guest's language as one character, blank without one.
    QString languageFlag(const ActionRecord &item) const;
    // The welcome-screen flag of the option for the guest.
    QString welcomeFlag(const ActionRecord &item) const;
    // The TV-rights code of a Tvright value; empty without one. byNumber
    // compares with 0 to 3 as a number (so that "03" is 3), else as text;
    // trimmed takes the value trimmed.
    QString tvRightsText(const Variant &tvright, bool byNumber, bool trimmed) const;
    // The message text wrapped to the page width and packed into pieces of
    // pieceWidth; the number of pieces, a wrong page width raised.
    qint32 packMessage(const QString &text, qint32 pieceWidth, bool fillLast, QStringList &pieces) const;

    QString m_tvNoRights = QStringLiteral(" ");
    QString m_tvNoPayTv = QStringLiteral(" ");
    QString m_tvNoAdult = QStringLiteral(" ");
    QString m_tvAll = QStringLiteral(" ");
    QString m_tvDefault = QStringLiteral(" ");
    Variant m_tvRights;
    QString m_welcomeFlag = QStringLiteral("0");
    qint32 m_pageWidth = 36;
    qint32 m_pageLength = 8;
    double m_billViewMultiply = 1.0;

private:
    const qint32 m_seqLimit;
    const bool m_trimmedEnvelope;
    mutable qint32 m_seqNum = 0;
};

} // namespace qor
