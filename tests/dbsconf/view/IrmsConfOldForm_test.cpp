// The room-table editor's window on the offscreen platform over the demo
// hotel on SQLite: a range typed and added, applied to the rooms, a room
// struck through with the Delete key, and the save with its report.
#include "dbsconf/view/IrmsConfOldForm.h"

#include "core/UserPrompt.h"
#include "server/PmsDatabase.h"
#include "support/Printers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// One scenario drives the room-table window through its widgets against a SQLite file in a
// temporary directory. Messages go to a prompt that records the text and answers Ok, so no message
// box holds up the run and the save report can be read back. Counts are taken relative to the
// rooms found at the start, so the test does not depend on how many the demo hotel has. Each step
// builds on the one before it.
class RecordingPrompt : public UserPrompt
{
public:
    int messageBox(const QString &text, int, const QString &) override
    {
        shown.append(text);
        return Ok;
    }
    QStringList shown;
};

TEST(IrmsConfOldForm, ARangeIsAddedAppliedAndSavedWithARoomStruckThrough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingPrompt prompt;
    UserPrompt *previous = UserPrompt::install(&prompt);
    PmsDatabase db;
    PmsDatabaseSettings settings;
    settings.database = dir.filePath(QStringLiteral("Y6.sqlite"));
    ASSERT_TRUE(db.open(settings, QString(), QString())) << db.lastError().toStdString();
    IrmsRoomEditor editor(db, 1, QStringLiteral("QOR1"));
    {
        // The inner block destroys the window while the recording prompt and the database are
        // still in place.
        IrmsConfOldForm form(editor);
        form.CreateIRMS();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("IRMS Configuration for QOR1"));
        const int rooms = form.roomGrid()->rowCount();
        ASSERT_GT(rooms, 0);

        QTest::keyClicks(form.rangeStart(), QStringLiteral("301"));
        QTest::keyClicks(form.rangeEnd(), QStringLiteral("303"));
        QTest::mouseClick(form.button(QStringLiteral("cmbAddRange")), Qt::LeftButton);
        // Both ends count: 301 to 303 gives three rows, so row 2 is the last.
        ASSERT_EQ(form.editGrid()->rowCount(), 3);
        EXPECT_EQ(form.editGrid()->item(2, IrmsRoomEditor::ExtNum)->text(), QStringLiteral("303"));

        form.editGrid()->selectAll();
        QTest::mouseClick(form.button(QStringLiteral("cmbApply")), Qt::LeftButton);
        ASSERT_EQ(form.roomGrid()->rowCount(), rooms + 3);

        form.roomGrid()->selectRow(0);
        // The id is read before the save, because the save takes the row out of the grid.
        const QString struck = form.roomGrid()->item(0, IrmsRoomEditor::IrmsId)->text();
        QTest::keyClick(form.roomGrid(), Qt::Key_Delete);
        EXPECT_TRUE(form.roomGrid()->item(0, 0)->font().strikeOut());
        // Delete only marks the row, and the count drops when the table is saved.
        EXPECT_EQ(form.roomGrid()->rowCount(), rooms + 3);

        QTest::mouseClick(form.button(QStringLiteral("cmbSave")), Qt::LeftButton);
        ASSERT_FALSE(prompt.shown.isEmpty());
        // Three added and one struck: 10 rooms at the start would give "12 rooms saved, 1
        // removed".
        EXPECT_EQ(prompt.shown.last(), QString::number(rooms + 2) + QStringLiteral(" rooms saved, 1 removed"));
        EXPECT_EQ(form.roomGrid()->rowCount(), rooms + 2);
        SqlResult r;
        ASSERT_TRUE(
            db.run(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_SHORTDESC IN ('301', '302', '303')"), r));
        EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("3"));
        // The id goes into the SQL without quotes, so the cell has to hold a plain number.
        ASSERT_TRUE(db.run(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ID = ") + struck, r));
        EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("0"));
    }
    UserPrompt::install(previous);
}

} // namespace
