// The workstation's own handling of the key-card, wake-up, guest-message
// and posting-answer actions: the room the host names is resolved to its
// extensions in IRMS, wake-up rows go into IWKC, posting answers into IHST,
// and one action per extension goes to the server. Every value from the
// action or the database enters SQL as a bound parameter.
#pragma once

#include "core/Variant.h"
#include "qorbusi/BusiDbsServer.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace qor {
class ActionRecord;
}

namespace qor::busi {

class BusiErrorClass;
class CommWsDbsClass;
class ParseBusiClass;

class BusiRoomActions
{
public:
    struct Context
    {
        qint32 qorNum = 0;
        // The interface's wake-up retry count.
        std::function<qint64()> wakeRetry;
        // The workstation's name for WSNum and UserID.
        std::function<QString()> clientName;
        std::function<void(const QString &)> messLine;
        // An ICFG_CMD_ setting of the interface ("VN", "CHK" ...) as the
        // number it holds.
        std::function<double(const QString &name)> icfgNumber;
    };

    BusiRoomActions(ParseBusiClass &parse, BusiErrorClass &error, CommWsDbsClass &dbs)
        : m_parse(parse), m_error(error), m_dbs(dbs)
    {
    }
    void setContext(Context context) { m_context = std::move(context); }
    // The clock of the wake-up times; the system clock when unset.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // True when the action is one of this class's; result is then the
    // result of the action.
    bool Handles(const QString &name) const;
    bool Run(const QString &name);

    // "<DEST_TYPE>|<DEST_ID>" into its two numbers; false (reported)
    // otherwise.
    bool GetDest(const Variant &room, qint32 &destType, Variant &destId);
    // The room rows of the room attribute into result set 0.
    bool SetDestQuery(const Variant &room, qint32 direction);
    // The date and time of the short texts "yymmdd" and "hhmmss".
    static QDateTime XmlToDbDate(const Variant &xmlDate, const Variant &xmlTime, const QDateTime &now);
    // "YYYY-MM-DD HH:NN:SS": the text every database of the interface
    // tables reads as a timestamp without a conversion function.
    static QString DbDateText(const QDateTime &value);
    QString GetInterfaceLanguage(const Variant &pmsLanguage);

    // The reservations in the room (optionally of one reservation and one
    // guest) from the interface's reservation view into the result set;
    // true when its first row carries a reservation number. A room number
    // without IRMS row raises.
    bool SetResQuery(const Variant &room, qint32 set, const Variant &reservation = Variant(),
                     const Variant &guest = Variant());
    // "N" nobody in the room, "O" one guest, "Y" several: written into the
    // GuestShareflagOld of a data change or the GuestShareflag of a
    // check-out when store is true. The result is that of SetResQuery.
    bool GetShareFlag(ActionRecord &record, const Variant &room, qint32 set, bool store, QString *flag = nullptr);
    // The guest of the set's current reservation row into the record.
    void GetResDetails(ActionRecord &record, qint32 set);
    // "yymmdd" / "hhmmss" of a date value or a text that reads as one;
    // empty otherwise.
    static QString DateToXml(const Variant &value);
    static QString TimeToXml(const Variant &value);

    // Shared with the guest actions: the action converted and handed to the
    // server (nothing goes out when the conversion fails), a bound query
    // into a result set, and a trimmed field of its current row.
    bool send(const QString &name, const ActionRecord &record);
    bool query(const QString &statement, const QList<BusiSqlParam> &params, qint32 slot = 0);
    QString field(const QString &name, qint32 slot = 0);

private:
    bool keyAction(const QString &name, ActionRecord &record);
    bool wakeupSet(ActionRecord &record);
    bool wakeupClear(ActionRecord &record);
    bool guestMess(const QString &name, ActionRecord &record);
    bool postAnswer(ActionRecord &record);
    bool roomRequired(const QString &name, const ActionRecord &record);
    // Checks the first room row of a wake-up; false (reported) when it has
    // no extension or no wake-up right.
    bool wakeRoomRow(const QString &name, const Variant &room);
    QDateTime now() const;

    ParseBusiClass &m_parse;
    BusiErrorClass &m_error;
    CommWsDbsClass &m_dbs;
    Context m_context;
    std::function<QDateTime()> m_clock;
};

} // namespace qor::busi
