// The key cards the PMS workstations ask the lock systems for: key
// requests, deletions and reads completed from the PMS database before they
// go to the lock side, the store of key cards kept in step, and the lock
// systems' key answers and key reads routed back to the workstation that
// asked and to no other.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrKeyCards.h"

namespace qor {

class SvrHandlerContext;

class SvrKeyHandlers
{
public:
    explicit SvrKeyHandlers(SvrHandlerContext &context) : m_context(context), m_cards(context) {}

    // Workstation requests: true when the request goes on to the lock side;
    // false with the reason in AnswerStat ("UR", "DE").
    bool KeyRequest_O(ActionValue &rec);
    bool KeydataChange_O(ActionValue &rec);
    bool KeyDelete_O(ActionValue &rec);
    bool KeyRead_O(ActionValue &rec);
    // Lock-system answers, always answered to the workstation that asked.
    bool KeyAnswer_I(ActionValue &rec);
    bool KeyRead_I(ActionValue &rec);

    // The 16-character standard Track2: hotel digit, room in 7 and
    // reservation in 8 digits.
    static QString StandardTrack2(const QString &hotelId, const QString &room, const QString &guestNum);

private:
    void checkSwitch(const QString &action) const;
    // The object's routing refuses the request: its note is shown and the
    // request is answered "DN". text keeps the note for a later failure.
    bool routingRefuses(ActionValue &rec, QString &text) const;
    // The destination of the record's RoomNum towards the devices; raises
    // when no room is found.
    void room(ActionValue &rec, Variant &destType, Variant &destId, QString *roomNumber,
              const QString &attr = QStringLiteral("RoomNum")) const;
    // The names of the listed profiles from the profile search.
    void profileNames(ActionValue &rec, const QString &schema) const;
    // The encoder of the sending workstation when the request wants one.
    bool encoder(ActionValue &rec, const QString &schema) const;
    // "O" this guest alone holds the active cards, "Y" others too, "N" none.
    QString shareFlag(const Variant &destType, const Variant &destId, const Variant &guestNum, qint32 *rows) const;
    // The answer to the connection the request came from, else to the
    // workstation its WSNum names; never to every workstation.
    void replyToAsker(ActionValue &answer, const Variant &index) const;

    SvrHandlerContext &m_context;
    SvrKeyCards m_cards;
};

} // namespace qor
