// The room-table editor without a window.
#include "dbsconf/IrmsRoomEditor.h"

#include "actions/CodeTexts.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "server/PmsDatabase.h"
#include "server/PmsMisc.h"

#include <QCollator>
#include <algorithm>
#include <cmath>

namespace qor {

namespace {

// An empty result means the text is no number, which keeps it apart from a real zero; callers
// choose their own default with value_or. Blanks around the text are ignored.
std::optional<double> readNumber(const QString &text)
{
    const Variant v(text.trimmed());
    if (!HasNumber(v, true))
        return std::nullopt;
    return v.numericForm();
}

// A negative or unreadable trim becomes 0. The callers subtract the count from a text length, so a
// trim of -2 would otherwise ask for more characters than there are.
qint64 trimCount(const QString &text)
{
    return std::max<qint64>(0, IrmsRoomEditor::SettingNumber(text).value_or(0));
}

// Compares two sort keys: as numbers when both read as numbers.
int compareKey(const QString &a, const QString &b)
{
    const std::optional<double> x = readNumber(a);
    const std::optional<double> y = readNumber(b);
    // As numbers 9 sorts before 10, while as texts "10" would come first. When one of the two keys
    // is no number, such as "10A", both are compared as texts.
    if (x && y)
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    return QString::compare(a, b);
}

QString cellOf(const Variant &value)
{
    return value.isNull() || value.isEmpty() ? QString() : value.toString();
}

} // namespace

// The captions stand in the order of the Column enum, 14 of each; a column added or moved in one
// must be changed in the other.
QStringList IrmsRoomEditor::Headers()
{
    return {QStringLiteral("Dest Type"), QStringLiteral("Dest ID"),   QStringLiteral("Room Num"),
            QStringLiteral("Ext Num"),   QStringLiteral("Room Type"), QStringLiteral("I/O"),
            QStringLiteral("IRMS ID"),   QStringLiteral("Cos AL"),    QStringLiteral("Ml AL"),
            QStringLiteral("Dnd AL"),    QStringLiteral("Mr AL"),     QStringLiteral("Vr AL"),
            QStringLiteral("Tv AL"),     QStringLiteral("Wak AL")};
}

// The database is held by reference and must outlive the editor. No query runs here, so the lists
// stay empty until they are loaded or filled. m_title copies m_baseTitle, which works because
// m_baseTitle is declared first.
IrmsRoomEditor::IrmsRoomEditor(PmsDatabase &db, qint64 icfgId, const QString &objectName)
    : m_db(db)
    , m_icfgId(icfgId)
    , m_baseTitle(QStringLiteral("IRMS Configuration for ") + objectName)
    , m_title(m_baseTitle)
{}

std::optional<qint64> IrmsRoomEditor::SettingNumber(const QString &text)
{
    const std::optional<double> n = readNumber(text);
    // Up to 9.0e15 a double still holds whole numbers exactly, and the conversion to qint64 cannot
    // overflow. Larger values are treated like text that is no number.
    if (!n || std::abs(*n) > 9.0e15)
        return std::nullopt;
    return RoundToInteger<qint64>(*n);
}

// Trims the right end first, then the left end of what remains, frames the rest and adds last.
// Room "1234" with both trims 1, prefix "7" and add 100 goes "123", "23", "723", "823". Trims
// longer than the text leave it empty rather than fail.
QString IrmsRoomEditor::ExtensionText(const QString &room, const RoomSettings &settings)
{
    const qint64 right = trimCount(settings.rightTrim);
    const qint64 left = trimCount(settings.leftTrim);
    QString r = room.left(std::max<qint64>(0, room.size() - right));
    r = r.right(std::max<qint64>(0, r.size() - left));
    r = settings.prefix + r + settings.suffix;
    const qint64 add = SettingNumber(settings.add).value_or(0);
    const std::optional<qint64> number = SettingNumber(r);
    // The text is rebuilt from the number just when there is something to add, so "0123" keeps its
    // leading zero with add 0 but becomes "124" with add 1. An extension that is no number ignores
    // the add.
    if (number && add != 0)
        r = QString::number(*number + add);
    return r;
}

// Unlike ExtensionText, this turns the digits back into a number after each trim, so leading zeros
// drop out. Room 1005 with left trim 1 leaves "005", which becomes 5; ExtensionText would keep
// "005".
QString IrmsRoomEditor::NumericExtension(qint64 room, const RoomSettings &settings)
{
    const qint64 right = trimCount(settings.rightTrim);
    const qint64 left = trimCount(settings.leftTrim);
    const auto whole = [](const QString &text) { return SettingNumber(text).value_or(0); };
    QString digits = QString::number(room);
    qint64 e = whole(digits.left(std::max<qint64>(0, digits.size() - right)));
    digits = QString::number(e);
    e = whole(digits.right(std::max<qint64>(0, digits.size() - left)));
    const QString framed = settings.prefix + QString::number(e) + settings.suffix;
    const std::optional<qint64> number = SettingNumber(framed);
    // A prefix or suffix that is no number keeps the extension a text.
    if (!number)
        return framed;
    // The number is printed anew even when the add is 0, so zeros from the prefix are lost as
    // well: prefix "0" before 5 gives "05" and ends as "5".
    return QString::number(*number + SettingNumber(settings.add).value_or(0));
}

// Builds a full row from the current settings. The IRMS id is left empty, which Save takes as the
// sign of a new room; a caller that changes an existing row has to put its id back.
RoomRow IrmsRoomEditor::settingsRow(const QString &room, const QString &extension, const QString &destType,
                                    const QString &destId) const
{
    RoomRow row;
    // Creates all cells as empty strings at once, because the assignments by column below need the
    // list at its full length.
    row.cells = QStringList(ColumnCount);
    row.cells[DestType] = destType;
    row.cells[DestId] = destId;
    row.cells[RoomNum] = room;
    row.cells[ExtNum] = extension;
    row.cells[RoomType] = m_settings.type;
    row.cells[Io] = m_settings.io;
    // The seven rights fill the columns from CosAl to WakAl, so those enum values must stay
    // adjacent and in this order. A shorter rights list gives empty cells.
    for (int i = 0; i < 7; ++i)
        row.cells[CosAl + i] = m_settings.rights.value(i);
    return row;
}

void IrmsRoomEditor::Import(int first, int last)
{
    // Earlier edit rows go even when the given range covers no PMS room.
    m_edit.clear();
    // The two ends may come in either order and are clipped to the list: 2 and -1 cover rows 0 to
    // 2, while -1 and -1 cover none.
    for (int i = std::max(0, std::min(first, last)); i <= std::max(first, last) && i < m_pms.size(); ++i) {
        const RoomRow &pms = m_pms[i];
        const QString room = pms.cells.value(RoomNum);
        m_edit.append(
            settingsRow(room, ExtensionText(room, m_settings), pms.cells.value(DestType), pms.cells.value(DestId)));
    }
}

bool IrmsRoomEditor::AddRange(QString &why)
{
    const std::optional<qint64> start = SettingNumber(m_settings.rangeStart);
    const std::optional<qint64> end = SettingNumber(m_settings.rangeEnd);
    // A missing, unreadable or reversed range adds nothing and still counts as success; false is
    // kept for a range that is too wide.
    if (!start || !end || *end < *start)
        return true;
    // Both ends belong to the range, so 101 to 110 holds 10 rooms. The test comes before the loop,
    // so a refused range leaves the edit rows untouched. The bound in SettingNumber keeps the
    // subtraction from overflowing.
    if (*end - *start + 1 > MaxRangeRows) {
        why = QStringLiteral("The range ") + QString::number(*start) + QStringLiteral(" to ") + QString::number(*end)
              + QStringLiteral(" holds more than ") + QString::number(MaxRangeRows)
              + QStringLiteral(" rooms: no row was added");
        return false;
    }
    // Destination type -1 with an empty destination id makes Save use the room's new IRMS id as
    // its destination.
    for (qint64 room = *start; room <= *end; ++room)
        m_edit.append(
            settingsRow(QString::number(room), NumericExtension(room, m_settings), QStringLiteral("-1"), QString()));
    return true;
}

// The extension is worked out again from the room number, not from the present extension, so
// applying the same settings twice does not trim or add twice.
void IrmsRoomEditor::Modify(int first, int last)
{
    for (int i = std::max(0, std::min(first, last)); i <= std::max(first, last) && i < m_edit.size(); ++i) {
        RoomRow &row = m_edit[i];
        const RoomRow fresh = settingsRow(row.cells.value(RoomNum), ExtensionText(row.cells.value(RoomNum), m_settings),
                                          row.cells.value(DestType), row.cells.value(DestId));
        // Taken before the cells are replaced, since the fresh row has no id; without it Save
        // would give the room a new id and lose its statuses. The mark is untouched because just
        // the cells are exchanged.
        const QString irmsId = row.cells.value(IrmsId);
        row.cells = fresh.cells;
        row.cells[IrmsId] = irmsId;
    }
}

// The edit rows are copied and stay in their list, so applying them again appends them again.
// Sorting moves rooms, so row indexes into the room list taken earlier no longer hold.
void IrmsRoomEditor::Apply(int first, int last)
{
    for (int i = std::max(0, std::min(first, last)); i <= std::max(first, last) && i < m_edit.size(); ++i)
        m_rooms.append(m_edit[i]);
    // Rows with equal room and extension keep their order, which puts rooms already in the list
    // before those just appended.
    std::stable_sort(m_rooms.begin(), m_rooms.end(), [](const RoomRow &a, const RoomRow &b) {
        const int byRoom = compareKey(a.cells.value(RoomNum), b.cells.value(RoomNum));
        if (byRoom != 0)
            return byRoom < 0;
        return compareKey(a.cells.value(ExtNum), b.cells.value(ExtNum)) < 0;
    });
}

void IrmsRoomEditor::DeleteEditRows(int first, int last)
{
    const int low = std::max(0, std::min(first, last));
    const int high = std::min<int>(std::max(first, last), int(m_edit.size()) - 1);
    // Runs from the highest row down, because each removal shifts the rows behind it. With an
    // empty list high is -1 and nothing happens.
    for (int i = high; i >= low; --i)
        m_edit.removeAt(i);
}

// Sets the flag and leaves the row in the list; the database is not touched until Save.
void IrmsRoomEditor::MarkRoomRows(int first, int last)
{
    for (int i = std::max(0, std::min(first, last)); i <= std::max(first, last) && i < m_rooms.size(); ++i)
        m_rooms[i].marked = true;
}

bool IrmsRoomEditor::LoadPmsRooms()
{
    m_title = m_baseTitle + QStringLiteral(" (import YRMS)");
    SqlResult result;
    const bool ok
        = m_db.run(QStringLiteral("SELECT * FROM Y6_QOR_YRMS_ID ORDER BY Y6_QOR_YRMS_ID.DEST_DESCRIPTION ASC"), result);
    if (ok) {
        const int id = int(result.columns.indexOf(QStringLiteral("DEST_ID")));
        const int type = int(result.columns.indexOf(QStringLiteral("DEST_TYPE")));
        const int desc = int(result.columns.indexOf(QStringLiteral("DEST_DESCRIPTION")));
        for (const QList<Variant> &r : result.rows) {
            // Rows whose destination id is no number are left out.
            if (!HasNumber(r.value(id)))
                continue;
            RoomRow row;
            // These rows hold just the first three columns, in enum order; readers must use
            // value(), which gives an empty text for the others, instead of indexing.
            row.cells = {cellOf(r.value(type)), cellOf(r.value(id)), cellOf(r.value(desc))};
            m_pms.append(row);
        }
    }
    m_title = m_baseTitle;
    return ok;
}

bool IrmsRoomEditor::LoadIrmsRooms()
{
    m_title = m_baseTitle + QStringLiteral(" (import IRMS)");
    // Cleared before the query, so unsaved rows and marks are dropped and a failed load leaves the
    // list empty.
    m_rooms.clear();
    SqlResult result;
    const bool ok = m_db.run(QStringLiteral("SELECT * FROM Y6_QOR_ROOM WHERE Y6_QOR_ROOM.ICFG_ID = :IcfgId"
                                            " ORDER BY Y6_QOR_ROOM.RoomNum ASC"),
                             {{QStringLiteral("IcfgId"), Variant(m_icfgId)}}, result);
    if (ok) {
        const auto at = [&](const char *name) { return int(result.columns.indexOf(QLatin1String(name))); };
        const int id = at("DEST_ID");
        // The order must match the columns from CosAl on, since the loop below pairs them by
        // position.
        const char *rights[] = {"AL_COS", "AL_ML", "AL_DND", "AL_MR", "AL_VR", "AL_TV", "AL_WAK"};
        QStringList seen;
        for (const QList<Variant> &r : result.rows) {
            if (!HasNumber(r.value(id)))
                continue;
            // The view joins the guests of a room: one row per IRMS row.
            const QString irmsId = cellOf(r.value(at("IRMS_ID")));
            if (seen.contains(irmsId))
                continue;
            seen.append(irmsId);
            RoomRow row;
            row.cells = QStringList(ColumnCount);
            row.cells[DestType] = cellOf(r.value(at("DEST_TYPE")));
            row.cells[DestId] = cellOf(r.value(id));
            row.cells[RoomNum] = cellOf(r.value(at("ROOMNUM")));
            row.cells[ExtNum] = cellOf(r.value(at("EXTNUM")));
            row.cells[RoomType] = cellOf(r.value(at("EXTTYPE")));
            const Variant io = r.value(at("IRMS_IO"));
            // Codes are shown as texts here and turned back by StrToIrmsIo and StrToIrmsCos in
            // Save.
            row.cells[Io] = HasValue(io) ? IrmsIoToStr(io) : QString();
            row.cells[IrmsId] = irmsId;
            for (int i = 0; i < 7; ++i) {
                const Variant right = r.value(at(rights[i]));
                row.cells[CosAl + i] = HasValue(right) ? IrmsCosToStr(right) : QString();
            }
            m_rooms.append(row);
        }
    }
    m_title = m_baseTitle;
    return ok;
}

// Replaces the interface's rows as a whole: it reads the statuses, draws new ids, deletes the old
// rows and inserts the unmarked ones. The first two steps must come before the delete, and all of
// them share one transaction.
bool IrmsRoomEditor::Save(QString &report)
{
    m_title = m_baseTitle + QStringLiteral(" (save to IRMS)");
    static const char *const suffixes[] = {"COS", "ML", "DND", "MR", "VR", "TV"};
    // The common way out of a failed step. The room list has not been changed by then, so the user
    // can correct it and save again.
    const auto fail = [&](const QString &why) {
        m_db.rollBack();
        report
            = QStringLiteral("Nothing was saved: ") + why + QStringLiteral(" (") + m_db.lastError() + QLatin1Char(')');
        m_title = m_baseTitle;
        return false;
    };
    if (!m_db.begin())
        return fail(QStringLiteral("the transaction could not start"));
    const Variant icfg(m_icfgId);
    // The statuses of the rooms that stay are written back as they are.
    QString stColumns;
    // WAK is missing from the suffixes because no status is read or written for it; its right is
    // added on its own after the loop.
    for (const char *s : suffixes)
        stColumns += QStringLiteral(", IRMS_ST_") + QLatin1String(s);
    SqlResult kept;
    if (!m_db.run(QStringLiteral("SELECT IRMS_ID") + stColumns
                      + QStringLiteral(" FROM IRMS WHERE IRMS_ICFG_ID = :IcfgId"),
                  {{QStringLiteral("IcfgId"), icfg}}, kept))
        return fail(QStringLiteral("the rooms could not be read"));
    // Keyed by the id as text, with the statuses in suffix order once the leading id is cut off.
    QHash<QString, QList<Variant>> statuses;
    for (const QList<Variant> &r : kept.rows)
        statuses.insert(r.value(0).toString(), r.mid(1));
    // New rooms get their ids while every room is still there, so that no
    // id of a room of the table is handed out again.
    QList<Variant> newIds;
    // Gets one entry for each room, unused for marked rows and rows that have an id, so that
    // newIds[i] belongs to m_rooms[i].
    for (int i = 0; i < m_rooms.size(); ++i) {
        Variant id;
        QString why;
        if (!m_rooms[i].marked && !SettingNumber(m_rooms[i].cells.value(IrmsId))
            && PmsMisc::NextId(m_db, QStringLiteral("IRMS"), id, &why) != 0)
            return fail(QStringLiteral("row ") + QString::number(i + 1) + QStringLiteral(": no new IRMS id (") + why
                        + u')');
        newIds.append(id);
    }
    SqlResult done;
    // This also removes the marked rooms; they are simply not inserted again below.
    if (!m_db.run(QStringLiteral("DELETE FROM IRMS WHERE IRMS_ICFG_ID = :IcfgId"), {{QStringLiteral("IcfgId"), icfg}},
                  done))
        return fail(QStringLiteral("the rooms could not be deleted"));
    int written = 0;
    int removed = 0;
    // A row without a readable destination id takes that of the row written before it, or 0 if
    // there is none. New rooms of type -1 use their own id instead.
    Variant lastDest(0);
    for (int i = 0; i < m_rooms.size(); ++i) {
        const RoomRow &row = m_rooms[i];
        const QString where = QStringLiteral("row ") + QString::number(i + 1) + QStringLiteral(" (room ")
                              + row.cells.value(RoomNum) + QLatin1Char(')');
        const std::optional<qint64> irmsId = SettingNumber(row.cells.value(IrmsId));
        if (row.marked) {
            // A marked row without an id has no guests to look up, so it is just counted and
            // skipped.
            if (irmsId) {
                if (!m_db.run(
                        QStringLiteral("DELETE FROM IGST WHERE IGST_ICFG_ID = :IcfgId AND IGST_IRMS_ID = :IrmsId"),
                        {{QStringLiteral("IcfgId"), icfg}, {QStringLiteral("IrmsId"), Variant(*irmsId)}}, done))
                    return fail(where + QStringLiteral(": its guests could not be deleted"));
            }
            ++removed;
            continue;
        }
        const qint64 destType = SettingNumber(row.cells.value(DestType)).value_or(-1);
        const std::optional<qint64> destId = SettingNumber(row.cells.value(DestId));
        Variant dest = destId ? Variant(*destId) : lastDest;
        Variant id;
        if (irmsId) {
            id = Variant(*irmsId);
        } else {
            id = newIds[i];
            // Overrides whatever the destination cell holds: a new room of this type is its own
            // destination.
            if (destType == -1)
                dest = id;
        }
        lastDest = dest;
        const std::optional<qint64> ioNumber = SettingNumber(row.cells.value(Io));
        // The cell may hold the code itself or its text; a number is taken as it is.
        const qint64 io = ioNumber ? *ioNumber : StrToIrmsIo(row.cells.value(Io));
        QList<SqlParam> params = {{QStringLiteral("Id"), id},
                                  {QStringLiteral("IcfgId"), icfg},
                                  {QStringLiteral("Io"), Variant(io)},
                                  {QStringLiteral("DestId"), dest},
                                  {QStringLiteral("DestType"), Variant(destType)},
                                  {QStringLiteral("ExtNum"), Variant(row.cells.value(ExtNum))},
                                  {QStringLiteral("ExtType"), Variant(row.cells.value(RoomType))}};
        QString columns = QStringLiteral("IRMS_ID, IRMS_ICFG_ID, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE, IRMS_EXT_NUM,"
                                         " IRMS_EXT_TYPE");
        QString values = QStringLiteral(":Id, :IcfgId, :Io, :DestId, :DestType, :ExtNum, :ExtType");
        // For type -1 the room number is stored as the short description; for other types this
        // insert does not write it.
        if (destType == -1) {
            columns += QStringLiteral(", IRMS_SHORTDESC");
            values += QStringLiteral(", :ShortDesc");
            params.append({QStringLiteral("ShortDesc"), Variant(row.cells.value(RoomNum))});
        }
        // Empty for a new room, whose six statuses then start at 0.
        const QList<Variant> status = statuses.value(id.toString());
        // Position s links three things: the suffix, the rights column and the saved status. For s
        // = 1 these are ML, MlAl and the second status, written to IRMS_AL_ML and IRMS_ST_ML.
        for (int s = 0; s < 6; ++s) {
            const QString x = QLatin1String(suffixes[s]);
            columns += QStringLiteral(", IRMS_AL_") + x + QStringLiteral(", IRMS_ST_") + x;
            values += QStringLiteral(", :Al") + x + QStringLiteral(", :St") + x;
            params.append({QStringLiteral("Al") + x, Variant(StrToIrmsCos(row.cells.value(CosAl + s)))});
            params.append({QStringLiteral("St") + x, status.isEmpty() ? Variant(0) : status.value(s)});
        }
        columns += QStringLiteral(", IRMS_AL_WAK");
        values += QStringLiteral(", :AlWak");
        params.append({QStringLiteral("AlWak"), Variant(StrToIrmsCos(row.cells.value(WakAl)))});
        if (!m_db.run(QStringLiteral("INSERT INTO IRMS (") + columns + QStringLiteral(") VALUES (") + values
                          + QLatin1Char(')'),
                      params, done))
            return fail(where + QStringLiteral(" could not be written"));
        ++written;
    }
    if (!m_db.commit())
        return fail(QStringLiteral("the transaction could not be committed"));
    report = QString::number(written) + QStringLiteral(" rooms saved, ") + QString::number(removed)
             + QStringLiteral(" removed");
    // Reading the table back gives new rooms their ids in the list and drops the marked ones, so
    // the next save treats them as existing rooms.
    LoadIrmsRooms();
    m_title = m_baseTitle;
    return true;
}

} // namespace qor
