// The room-table editor: extensions made from room numbers, generated ranges
// (and the cap on their size), sorting of applied rows, and the save of the
// rooms on SQLite and PostgreSQL, which keeps the statuses of rooms that
// stay, removes the guests of deleted rooms and is all or nothing.
#include "dbsconf/IrmsRoomEditor.h"
#include "server/DbsTestBackends.h"
#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

namespace {

// A row that has no cell at the column yields an empty text here instead of stopping the run, so a
// short row shows up as a difference in the compared list.
QStringList column(const QList<RoomRow> &rows, int c)
{
    QStringList out;
    for (const RoomRow &r : rows)
        out.append(r.cells.value(c));
    return out;
}

// The editor is built in its member initializer from db, so db has to stay declared above it. Each
// test gets a fresh fixture, and settings changed in one test don't reach the next.
class RoomEditorText : public ::testing::Test
{
protected:
    PmsDatabase db; // never opened: these cases touch no table
    IrmsRoomEditor editor{db, 1, QStringLiteral("QOR1")};
};

TEST_F(RoomEditorText, RangeOfDefaultRows)
{
    editor.settings().rangeStart = QStringLiteral("101");
    editor.settings().rangeEnd = QStringLiteral("105");
    QString why;
    ASSERT_TRUE(editor.AddRange(why));
    // Both ends of the range belong to it: 101 to 105 gives five rows, not four.
    ASSERT_EQ(editor.editRows().size(), 5);
    EXPECT_EQ(column(editor.editRows(), IrmsRoomEditor::RoomNum), (QStringList{"101", "102", "103", "104", "105"}));
    EXPECT_EQ(column(editor.editRows(), IrmsRoomEditor::ExtNum), (QStringList{"101", "102", "103", "104", "105"}));
    const RoomRow &row = editor.editRows().first();
    // A generated row has no IRMS_ID of its own yet, so the destination stays empty beside its
    // type -1. The save test below finds the new room's id filled in as its destination.
    EXPECT_EQ(row.cells[IrmsRoomEditor::DestType], QStringLiteral("-1"));
    EXPECT_TRUE(row.cells[IrmsRoomEditor::DestId].isEmpty());
    EXPECT_TRUE(row.cells[IrmsRoomEditor::IrmsId].isEmpty());
    EXPECT_EQ(row.cells[IrmsRoomEditor::RoomType], QStringLiteral("R"));
    EXPECT_EQ(row.cells[IrmsRoomEditor::Io], QStringLiteral("I/O"));
    EXPECT_EQ(row.cells[IrmsRoomEditor::WakAl], QStringLiteral("Free"));
    // A second range appends.
    editor.settings().rangeStart = QStringLiteral("101");
    editor.settings().rangeEnd = QStringLiteral("103");
    editor.settings().leftTrim = QStringLiteral("1");
    editor.settings().prefix = QStringLiteral("7");
    // The trimmed rest goes on as a number before the prefix is set in front: 101 loses its first
    // digit, the 01 left counts as 1, and the prefix makes it 71, not 701. The room number itself
    // isn't trimmed.
    ASSERT_TRUE(editor.AddRange(why));
    // The five rows of the first range come first and are skipped with mid(5).
    EXPECT_EQ(column(editor.editRows(), IrmsRoomEditor::ExtNum).mid(5), (QStringList{"71", "72", "73"}));
    EXPECT_EQ(column(editor.editRows(), IrmsRoomEditor::RoomNum).mid(5), (QStringList{"101", "102", "103"}));
}

TEST_F(RoomEditorText, RangesThatAddNothingOrTooMuch)
{
    QString why;
    // A range that runs backwards, has an end that is no number or lacks a start is no error:
    // AddRange returns true and leaves the rows alone. An empty start isn't read as 0, or the last
    // pair would add rows.
    for (const auto &[start, end] : {std::pair{"105", "101"}, std::pair{"101", "x"}, std::pair{"", "5"}}) {
        editor.settings().rangeStart = QLatin1String(start);
        editor.settings().rangeEnd = QLatin1String(end);
        EXPECT_TRUE(editor.AddRange(why));
        EXPECT_TRUE(editor.editRows().isEmpty()) << start << " " << end;
    }
    // A range of a billion rooms is refused whole.
    editor.settings().rangeStart = QStringLiteral("1");
    editor.settings().rangeEnd = QStringLiteral("1000000000");
    EXPECT_FALSE(editor.AddRange(why));
    EXPECT_TRUE(why.contains(QString::number(IrmsRoomEditor::MaxRangeRows)));
    EXPECT_TRUE(editor.editRows().isEmpty());
    // The cap itself is still allowed. Starting at 1, an end of MaxRangeRows gives exactly that
    // many rows, and the refused range before it left none behind to add to the count.
    editor.settings().rangeEnd = QString::number(IrmsRoomEditor::MaxRangeRows);
    EXPECT_TRUE(editor.AddRange(why));
    EXPECT_EQ(editor.editRows().size(), IrmsRoomEditor::MaxRangeRows);
}

TEST_F(RoomEditorText, ExtensionRules)
{
    // The trims and the addend are texts because the settings hold them as typed, so a case can
    // also carry input that is no number.
    struct Case
    {
        const char *room, *ltrm, *rtrm, *prfx, *sffx, *add, *expected;
    };
    // 1203 loses its first digit and gets the prefix: 5203. With nothing to add, 0012 cut by one
    // on the right keeps its zeros as 001; adding 5 turns it into a number, 1 + 5 = 6. A12 can't
    // be added to and stays as it is. A negative trim or one that is no number cuts nothing, and a
    // trim longer than the text leaves it empty.
    const Case cases[] = {
        {"1203", "1", "0", "5", "", "0", "5203"}, {"0012", "0", "1", "", "", "0", "001"},
        {"0012", "0", "1", "", "", "5", "6"},     {"A12", "0", "0", "", "", "5", "A12"},
        {"12", "-3", "x", "", "", "0", "12"},     {"12", "5", "0", "", "", "0", ""},
    };
    for (const Case &c : cases) {
        RoomSettings s;
        s.leftTrim = QLatin1String(c.ltrm);
        s.rightTrim = QLatin1String(c.rtrm);
        s.prefix = QLatin1String(c.prfx);
        s.suffix = QLatin1String(c.sffx);
        s.add = QLatin1String(c.add);
        EXPECT_EQ(IrmsRoomEditor::ExtensionText(QLatin1String(c.room), s), QLatin1String(c.expected)) << c.room;
    }
    RoomSettings s;
    s.leftTrim = QStringLiteral("1");
    // Cutting the first digit of 1005 leaves 005, and the numeric form drops those zeros, unlike
    // the text form, which kept 001 above.
    EXPECT_EQ(IrmsRoomEditor::NumericExtension(1005, s), QStringLiteral("5"));
    s.leftTrim = QStringLiteral("0");
    s.prefix = QStringLiteral("0");
    // A leading zero from the prefix is lost as well: 0 before 12 would read 012, and the result
    // is 12.
    EXPECT_EQ(IrmsRoomEditor::NumericExtension(12, s), QStringLiteral("12"));
    // Halves go to the even number.
    EXPECT_EQ(IrmsRoomEditor::SettingNumber(QStringLiteral("2.5")), 2);
    // 2.5 goes down to 2 while 3.5 goes up to 4; rounding each half upwards would give 3 for the
    // first.
    EXPECT_EQ(IrmsRoomEditor::SettingNumber(QStringLiteral("3.5")), 4);
}

TEST_F(RoomEditorText, ApplySortsNumbersAsNumbersAndDeleteTakesTheBlock)
{
    // Start and end are the same, so each pass adds one row, and the rows stand in the order 101,
    // 99, 1001.
    for (const char *room : {"101", "99", "1001"}) {
        editor.settings().rangeStart = QLatin1String(room);
        editor.settings().rangeEnd = QLatin1String(room);
        QString why;
        ASSERT_TRUE(editor.AddRange(why));
    }
    // As texts the numbers would sort 1001, 101, 99. The applied rows are copies: the edit list
    // still holds all three afterwards.
    editor.Apply(0, 2);
    EXPECT_EQ(column(editor.roomRows(), IrmsRoomEditor::RoomNum), (QStringList{"99", "101", "1001"}));
    EXPECT_EQ(editor.editRows().size(), 3);
    // The two ends of the block may come in either order. Rows 1 and 2 go, and 101 is left because
    // the edit list was never sorted.
    editor.DeleteEditRows(2, 1);
    EXPECT_EQ(column(editor.editRows(), IrmsRoomEditor::RoomNum), (QStringList{"101"}));
    // Marking only flags the row; it stays in the list until a save removes it.
    editor.MarkRoomRows(0, 0);
    EXPECT_TRUE(editor.roomRows()[0].marked);
    EXPECT_EQ(editor.roomRows().size(), 3);
}

class RoomEditorSave : public DbsBackendTest
{
protected:
    void SetUp() override
    {
        DbsBackendTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before the database is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(
            db.open(settings(), GetParam() == SqlBackend::Postgres ? QStringLiteral("postgres") : QString(), QString()))
            << db.lastError().toStdString();
        // The editor is made only once the database is open, which is why it is a pointer here and
        // a plain member in the fixture above.
        editor = std::make_unique<IrmsRoomEditor>(db, 1, QStringLiteral("QOR1"));
    }
    // Gives the first cell of the first row, or an empty text when the query finds no row or
    // fails; a failure is also recorded against the test.
    QString text(const QString &sql)
    {
        SqlResult r;
        EXPECT_TRUE(db.run(sql, r)) << sql.toStdString() << ": " << db.lastError().toStdString();
        return r.rows.isEmpty() ? QString() : r.rows[0].value(0).toString();
    }
    PmsDatabase db;
    std::unique_ptr<IrmsRoomEditor> editor;
};

TEST_P(RoomEditorSave, KeepsStatusesRemovesMarkedRoomsAndAddsNewOnes)
{
    SqlResult r;
    // Room 1 gets statuses other than the 0 a new room starts with, so a save that wrote the row
    // afresh without them would be noticed. Room 2 gets a guest that has to go with it.
    ASSERT_TRUE(db.run(QStringLiteral("UPDATE IRMS SET IRMS_ST_COS = '3', IRMS_ST_DND = '1' WHERE IRMS_ID = 1"), r));
    ASSERT_TRUE(db.run(QStringLiteral("INSERT INTO IGST (IGST_ID, IGST_ICFG_ID, IGST_IRMS_ID) VALUES (50, 1, 2)"), r));
    ASSERT_TRUE(editor->LoadIrmsRooms()) << db.lastError().toStdString();
    // The ids stand in the order of the room rows, so the position of an id in this list is also
    // the row to mark.
    const QStringList ids = column(editor->roomRows(), IrmsRoomEditor::IrmsId);
    ASSERT_TRUE(ids.contains(QStringLiteral("1"))) << ids.join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(ids.contains(QStringLiteral("2")));
    const int before = int(editor->roomRows().size());
    editor->MarkRoomRows(int(ids.indexOf(QStringLiteral("2"))), int(ids.indexOf(QStringLiteral("2"))));
    editor->settings().rangeStart = QStringLiteral("201");
    editor->settings().rangeEnd = QStringLiteral("202");
    editor->settings().io = QStringLiteral("Out");
    QString why;
    ASSERT_TRUE(editor->AddRange(why));
    editor->Apply(0, 1);
    QString report;
    ASSERT_TRUE(editor->Save(report)) << report.toStdString();
    // The marked room drops out and 201 and 202 come in: three loaded rooms would give "4 rooms
    // saved, 1 removed".
    EXPECT_EQ(report, QString::number(before - 1 + 2) + QStringLiteral(" rooms saved, 1 removed"));
    EXPECT_EQ(editor->title(), editor->baseTitle());
    // The status of the room that stayed is as it was.
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_ST_COS FROM IRMS WHERE IRMS_ID = 1")), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_ST_DND FROM IRMS WHERE IRMS_ID = 1")), QStringLiteral("1"));
    // The marked room and its guests are gone.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ID = 2")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IGST WHERE IGST_IRMS_ID = 2")), QStringLiteral("0"));
    // A generated room: its own id as destination, its number as text.
    const QString id = text(QStringLiteral("SELECT IRMS_ID FROM IRMS WHERE IRMS_SHORTDESC = '201'"));
    // The queries below append this id to their text, so without it they would be incomplete SQL.
    ASSERT_FALSE(id.isEmpty());
    // New ids lie above every room the table held, the deleted one included.
    EXPECT_GT(id.toInt(), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_DEST_ID FROM IRMS WHERE IRMS_ID = ") + id), id);
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_DEST_TYPE FROM IRMS WHERE IRMS_ID = ") + id), QStringLiteral("-1"));
    // The setting Out, chosen before the range was added, reaches the table as the number 2.
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_IO FROM IRMS WHERE IRMS_ID = ") + id), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_AL_COS FROM IRMS WHERE IRMS_ID = ") + id), QStringLiteral("5"));
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_ST_COS FROM IRMS WHERE IRMS_ID = ") + id), QStringLiteral("0"));
}

TEST_P(RoomEditorSave, AFailingRowSavesNothing)
{
    ASSERT_TRUE(editor->LoadIrmsRooms());
    const QString count = text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ICFG_ID = 1"));
    ASSERT_FALSE(editor->roomRows().isEmpty());
    // The same room twice: its second INSERT is refused.
    editor->roomRowsRef().append(editor->roomRows().first());
    QString report;
    EXPECT_FALSE(editor->Save(report));
    EXPECT_TRUE(report.startsWith(QStringLiteral("Nothing was saved: row "))) << report.toStdString();
    // The count is the same as before the failed save, so the rows written ahead of the refused
    // one were taken back too.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ICFG_ID = 1")), count);
    // The failed save must also end its transaction, or later statements on this connection would
    // still run inside it.
    EXPECT_FALSE(db.inTransaction());
}

TEST_P(RoomEditorSave, TextsWithQuotesAreStoredAsTyped)
{
    editor->settings().rangeStart = QStringLiteral("7");
    editor->settings().rangeEnd = QStringLiteral("7");
    QString why;
    ASSERT_TRUE(editor->AddRange(why));
    // The generated cells are overwritten before Apply, which takes the rows as they stand at that
    // moment.
    editor->editRowsRef()[0].cells[IrmsRoomEditor::RoomNum] = QStringLiteral("O'Hara");
    editor->editRowsRef()[0].cells[IrmsRoomEditor::ExtNum] = QStringLiteral("7'");
    editor->Apply(0, 0);
    QString report;
    ASSERT_TRUE(editor->Save(report)) << report.toStdString();
    // The doubled quote is SQL's way of writing one quote inside a literal, so this looks for
    // O'Hara exactly as typed.
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_EXT_NUM FROM IRMS WHERE IRMS_SHORTDESC = 'O''Hara'")),
              QStringLiteral("7'"));
}

// Without this the TEST_P cases above would have no backend to run on; with it each runs once per
// backend.
INSTANTIATE_TEST_SUITE_P(Backends, RoomEditorSave, BothBackends(), BackendNamer());

} // namespace
