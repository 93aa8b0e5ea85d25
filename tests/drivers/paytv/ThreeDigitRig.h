// What the tests of the three-digit pay-TV drivers share: blanks, padded
// fields, the rig's date and time in the records' forms and the room and
// guest fields of room 101, guest 99.
#pragma once

#include <QString>

namespace qortest {

inline QString B(int n)
{
    return QString(n, u' ');
}

inline QString Pad(const QString &text, int width)
{
    return text.leftJustified(width, u' ', true);
}

// The rig's clock stands on 2026-01-05 12:00:00.
inline const QString Today8 = QStringLiteral("20260105");
inline const QString Now6 = QStringLiteral("120000");
inline const QString RoomGuest = QStringLiteral("101     99      ");

} // namespace qortest
