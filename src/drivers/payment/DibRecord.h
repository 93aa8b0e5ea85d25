// The fixed-width records of the "$$$ in the Bank" payment system: the
// authorisation ("003"), settlement ("022") and cancel ("008") records of
// the one transaction layout, the status poll ("010"), and what the driver
// reads of an answer. Positions count from 1; the framing carries the bare
// record.
#pragma once

#include <QString>

namespace qor {

class DibRecord
{
public:
    // The fields of an authorisation or settlement, in record order; each is
    // aligned and cut to its width when the record is built.
    struct Transaction
    {
        QString dateTime;  // MMDDYYhhmmss
        QString invoice;   // 10
        QString card;      // 19
        QString expiry;    // MMYY
        QString entryMode; // "2" track, "M" manual
        QString present;   // "Y" or "N"
        QString amount;    // minor units, digits only
        QString sign;      // "S" sale, "C" credit
        QString cardType;  // 2
        QString approval;  // 6, settlement only
        QString merchant;  // 11
        QString terminal;  // 10
        QString name;      // 35
        QString track;     // ";" track-2 "?", or empty
        bool stayDates = false;
        QString stayCode;  // "11", "13"
        QString arrival;   // MMDDYY or empty
        QString departure; // MMDDYY or empty
    };

    enum class Status { Approved, Referral, ExpiredCard, NetworkTimeout, Declined, Invalid };

    // Track data longer than this is cut in the record; both length fields
    // still count all of it.
    static constexpr int MaxTrack = 42;
    // Records up to this length are no answers (a poll's short reply).
    static constexpr int ShortRecord = 40;

    static QString authorisation(const Transaction &t);
    static QString settlement(const Transaction &t);
    static QString cancel(const QString &transNum, const QString &invoice, const QString &merchant);
    static QString poll(const QString &transNum, const QString &merchant);

    // Position 7 of an answer holds "N" and the answer reaches its status
    // character; a shorter one cannot say whether it was approved.
    static bool accepted(const QString &answer);
    // The status character of an answer (position 97); Invalid for an answer
    // that does not reach it.
    static Status status(const QString &answer);
    static QString transNum(const QString &answer) { return answer.mid(17, 6); }
    static QString invoice(const QString &answer) { return answer.mid(35, 10); }
    static QString cardType(const QString &answer) { return answer.mid(94, 2); }
    static QString approval(const QString &answer) { return answer.mid(97, 6); }

    // A yymmdd date as MMDDYY.
    static QString monthDayYear(const QString &yymmdd);

    // The record with its track data, card number, expiry date and invoice
    // number masked.
    static QString masked(const QString &record);

private:
    static QString header(const QString &function, qsizetype lengthAfterHeader);
    static QString transaction(const QString &function, const Transaction &t, bool settlement);
};

} // namespace qor
