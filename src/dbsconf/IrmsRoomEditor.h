// The room-table editor without a window: the PMS rooms, the edit rows that
// are prepared from them or from a range of room numbers, and the rooms and
// extensions of one interface (table IRMS), which it saves in one
// transaction. Statuses of rooms that stay are kept; a save that fails
// leaves the table as it was and says which row failed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

class PmsDatabase;

struct RoomRow
{
    QStringList cells;
    bool marked = false; // to be deleted at the next save
};

struct RoomSettings
{
    QString leftTrim = QStringLiteral("0");
    QString rightTrim = QStringLiteral("0");
    QString prefix;
    QString suffix;
    QString add = QStringLiteral("0");
    QString type = QStringLiteral("R");
    QString io = QStringLiteral("I/O");
    // Cos, Ml, Dnd, Mr, Vr, Tv, Wak.
    QStringList rights
        = {QStringLiteral("Free"), QStringLiteral("Free"), QStringLiteral("Free"), QStringLiteral("Free"),
           QStringLiteral("Free"), QStringLiteral("Free"), QStringLiteral("Free")};
    QString rangeStart;
    QString rangeEnd;
};

class IrmsRoomEditor
{
public:
    enum Column {
        DestType,
        DestId,
        RoomNum,
        ExtNum,
        RoomType,
        Io,
        IrmsId,
        CosAl,
        MlAl,
        DndAl,
        MrAl,
        VrAl,
        TvAl,
        WakAl,
        ColumnCount
    };
    // The most rows one range adds.
    static constexpr int MaxRangeRows = 10000;
    static QStringList Headers();

    IrmsRoomEditor(PmsDatabase &db, qint64 icfgId, const QString &objectName);

    QString title() const { return m_title; }
    QString baseTitle() const { return m_baseTitle; }
    RoomSettings &settings() { return m_settings; }

    const QList<RoomRow> &pmsRooms() const { return m_pms; }
    const QList<RoomRow> &editRows() const { return m_edit; }
    const QList<RoomRow> &roomRows() const { return m_rooms; }
    QList<RoomRow> &editRowsRef() { return m_edit; }
    QList<RoomRow> &roomRowsRef() { return m_rooms; }

    // The extension of a room number by the trims, prefix, suffix and add.
    static QString ExtensionText(const QString &room, const RoomSettings &settings);
    // The extension of a generated room number (a whole number).
    static QString NumericExtension(qint64 room, const RoomSettings &settings);
    // A setting's text as a whole number, halves to even; nothing when it
    // does not read as a number.
    static std::optional<qint64> SettingNumber(const QString &text);

    // The PMS rooms first to last (rows of pmsRooms) into the edit rows,
    // which they replace.
    void Import(int first, int last);
    // Appends the range of room numbers; false with the reason when the
    // range is wider than MaxRangeRows.
    bool AddRange(QString &why);
    // The settings applied to the edit rows first to last.
    void Modify(int first, int last);
    // Edit rows first to last appended to the rooms, which are then sorted.
    void Apply(int first, int last);
    void DeleteEditRows(int first, int last);
    void MarkRoomRows(int first, int last);

    bool LoadPmsRooms();
    bool LoadIrmsRooms();
    // Writes the rooms in one transaction; report says what was saved, or
    // why nothing was.
    bool Save(QString &report);

private:
    RoomRow settingsRow(const QString &room, const QString &extension, const QString &destType,
                        const QString &destId) const;

    PmsDatabase &m_db;
    qint64 m_icfgId;
    QString m_baseTitle;
    QString m_title;
    RoomSettings m_settings;
    QList<RoomRow> m_pms;
    QList<RoomRow> m_edit;
    QList<RoomRow> m_rooms;
};

} // namespace qor
