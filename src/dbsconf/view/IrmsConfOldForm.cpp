// The room-table editor's window.
#include "dbsconf/view/IrmsConfOldForm.h"

#include "core/UserPrompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qor {

namespace {

// Shows three room grids over one shared room editor and turns button clicks and the Delete key
// into calls on it. A handler copies the typed settings into the editor where its command uses
// them, finds the selected block of rows, runs the command, and then redraws the grids and the
// title from the editor's lists. Cells cannot be edited in place, so what the window shows is the
// editor's state as of the last refresh. The constructor leaves the grids empty; CreateIRMS loads
// the rooms and shows the window.
QTableWidget *newGrid(const QString &name, int columns, QWidget *parent)
{
    auto *grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(name);
    // A grid with fewer columns takes the leading headers, which fits fill(), where column c shows
    // cell c of a row. A narrow grid can therefore show just the first cells, not a choice of
    // them.
    grid->setHorizontalHeaderLabels(IrmsRoomEditor::Headers().mid(0, columns));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

} // namespace

IrmsConfOldForm::IrmsConfOldForm(IrmsRoomEditor &editor, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("IrmsConfOldForm"));
    auto *layout = new QVBoxLayout(this);
    auto *grids = new QHBoxLayout;
    const auto column = [&](const QString &label, QTableWidget *grid) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(label, this));
        box->addWidget(grid);
        // The column count is the stretch factor, so the three grids share the width in proportion
        // to their columns and the three-column grid gets the smallest part if the others have
        // more.
        grids->addLayout(box, grid->columnCount());
    };
    m_pms = newGrid(QStringLiteral("flgYrmsConf"), 3, this);
    m_edit = newGrid(QStringLiteral("flgImportConf"), IrmsRoomEditor::ColumnCount, this);
    m_rooms = newGrid(QStringLiteral("flgIrmsConf"), IrmsRoomEditor::ColumnCount, this);
    column(QStringLiteral("FO-Rooms"), m_pms);
    column(QStringLiteral("Edit Window"), m_edit);
    column(QStringLiteral("QOR-Rooms (IRMS)"), m_rooms);
    layout->addLayout(grids);

    const auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    auto *buttons = new QHBoxLayout;
    QPushButton *import = button(QStringLiteral("cmbImport"), QStringLiteral("Import -->"));
    QPushButton *addRange = button(QStringLiteral("cmbAddRange"), QStringLiteral("Add"));
    QPushButton *apply = button(QStringLiteral("cmbApply"), QStringLiteral("Apply -->"));
    QPushButton *save = button(QStringLiteral("cmbSave"), QStringLiteral("Save"));
    QPushButton *modify = button(QStringLiteral("cmbModify"), QStringLiteral("       Modify\r\n(Edit Window)"));
    m_rangeStart = new QLineEdit(this);
    m_rangeStart->setObjectName(QStringLiteral("txtRangeStart"));
    m_rangeEnd = new QLineEdit(this);
    m_rangeEnd->setObjectName(QStringLiteral("txtRangeEnd"));
    buttons->addWidget(import);
    buttons->addWidget(new QLabel(QStringLiteral("Add range"), this));
    buttons->addWidget(addRange);
    buttons->addWidget(m_rangeStart);
    buttons->addWidget(m_rangeEnd);
    buttons->addWidget(apply);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    auto *settings = new QGridLayout;
    // Spans grid rows 0 and 1, the caption and field rows of the first line of settings.
    settings->addWidget(modify, 0, 0, 2, 1);
    const auto text = [&](const QString &name, const QString &caption, const QString &initial, int row, int col) {
        auto *edit = new QLineEdit(initial, this);
        edit->setObjectName(name);
        // Each logical row takes two grid rows, the caption above its field: row 1 puts the
        // caption in grid row 2 and the field in grid row 3.
        settings->addWidget(new QLabel(caption, this), row * 2, col);
        settings->addWidget(edit, row * 2 + 1, col);
        return edit;
    };
    const auto combo = [&](const QString &name, const QString &caption, const QStringList &items, int row, int col) {
        auto *box = new QComboBox(this);
        box->setObjectName(name);
        // Editable, so a text outside the list can be typed; readSettings takes the current text
        // and not an index.
        box->setEditable(true);
        box->addItems(items);
        settings->addWidget(new QLabel(caption, this), row * 2, col);
        settings->addWidget(box, row * 2 + 1, col);
        return box;
    };
    m_type = text(QStringLiteral("txtType"), QStringLiteral("Type"), QStringLiteral("R"), 0, 1);
    m_prefix = text(QStringLiteral("txtPrfx"), QStringLiteral("Prfx"), QString(), 0, 2);
    m_suffix = text(QStringLiteral("txtSffx"), QStringLiteral("Sffx"), QString(), 0, 3);
    m_leftTrim = text(QStringLiteral("txtLftTrm"), QStringLiteral("Ltrm"), QStringLiteral("0"), 1, 1);
    m_rightTrim = text(QStringLiteral("txtRgtTrm"), QStringLiteral("Rtrm"), QStringLiteral("0"), 1, 2);
    m_add = text(QStringLiteral("txtAdd"), QStringLiteral("Add"), QStringLiteral("0"), 1, 3);
    m_io = combo(QStringLiteral("cboIO"), QStringLiteral("I/O"),
                 {QStringLiteral("I/O"), QStringLiteral("In"), QStringLiteral("Out")}, 0, 4);
    const QStringList rights
        = {QStringLiteral("Free"), QStringLiteral("Off"), QStringLiteral("Not"), QStringLiteral("On")};
    const char *names[] = {"cboCosAl", "cboMlAl", "cboDndAl", "cboMrAl", "cboVrAl", "cboTvAl", "cboWakAl"};
    const char *captions[] = {"Cos Al", "Ml Al", "Dnd Al", "Mr Al", "Vr Al", "Tv Al", "Wak Al"};
    // The first three boxes go to row 0, columns 5 to 7. The rest go to row 1, where i = 3 gives
    // column 8 and i = 4 to 6 give columns 5 to 7. The order of appending matters, as readSettings
    // stores box i in rights[i].
    for (int i = 0; i < 7; ++i)
        m_rights.append(combo(QLatin1String(names[i]), QLatin1String(captions[i]), rights, i < 3 ? 0 : 1, 5 + i % 4));
    layout->addLayout(settings);

    // The settings are copied before the command, since the editor sees what was typed only
    // through readSettings.
    connect(import, &QPushButton::clicked, this, [this] {
        readSettings();
        const auto [first, last] = selectedBlock(m_pms);
        if (first >= 0)
            m_editor.Import(first, last);
        refresh();
    });
    // The refusal text comes back through why and is shown as it is; the grids are redrawn whether
    // or not the range was added.
    connect(addRange, &QPushButton::clicked, this, [this] {
        readSettings();
        QString why;
        if (!m_editor.AddRange(why))
            UserPrompt::current().messageBox(why, 48, m_editor.baseTitle());
        refresh();
    });
    connect(modify, &QPushButton::clicked, this, [this] {
        readSettings();
        const auto [first, last] = selectedBlock(m_edit);
        if (first >= 0)
            m_editor.Modify(first, last);
        refresh();
    });
    // Reads no settings, unlike Import, Add and Modify: this handler passes just the chosen block
    // of edit rows.
    connect(apply, &QPushButton::clicked, this, [this] {
        const auto [first, last] = selectedBlock(m_edit);
        if (first >= 0)
            m_editor.Apply(first, last);
        refresh();
    });
    // The report is shown after a success and after a failure alike; the result only picks the
    // message box's flags. The redraw comes last, so the grids show the rows as the save left
    // them.
    connect(save, &QPushButton::clicked, this, [this] {
        QString report;
        const bool saved = m_editor.Save(report);
        UserPrompt::current().messageBox(report, saved ? 64 : 48, m_editor.baseTitle());
        refresh();
    });
    // Delete is handled in these two grids; the PMS grid gets no filter, so the key does nothing
    // to its rows here.
    m_edit->installEventFilter(this);
    m_rooms->installEventFilter(this);
    resize(1200, 560);
}

QPushButton *IrmsConfOldForm::button(const QString &name) const
{
    // Found by object name, so the names given in the constructor must stay as they are for
    // callers; an unknown name gives null.
    return findChild<QPushButton *>(name);
}

void IrmsConfOldForm::CreateIRMS()
{
    // Both lists are loaded before the refresh, which draws from them.
    m_editor.LoadPmsRooms();
    m_editor.LoadIrmsRooms();
    refresh();
    show();
}

void IrmsConfOldForm::readSettings()
{
    // A reference into the editor, so each assignment takes effect there at once. The texts go
    // over unchecked, numbers included.
    RoomSettings &s = m_editor.settings();
    s.leftTrim = m_leftTrim->text();
    s.rightTrim = m_rightTrim->text();
    s.prefix = m_prefix->text();
    s.suffix = m_suffix->text();
    s.add = m_add->text();
    s.type = m_type->text();
    s.io = m_io->currentText();
    // The editor's rights must hold at least as many entries as there are boxes, seven here.
    for (int i = 0; i < m_rights.size(); ++i)
        s.rights[i] = m_rights[i]->currentText();
    s.rangeStart = m_rangeStart->text();
    s.rangeEnd = m_rangeEnd->text();
}

// Rebuilds the grid from scratch: the row count is set first, as setItem needs the cell to exist,
// and the grid owns the new items and deletes those they replace. A row with too few cells shows
// empty texts for the rest.
void IrmsConfOldForm::fill(QTableWidget *grid, const QList<RoomRow> &rows)
{
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(rows[r].cells.value(c));
            // Marked rows are struck out. The item is new on each fill, so a row that is no longer
            // marked needs no resetting.
            if (rows[r].marked) {
                QFont font = item->font();
                font.setStrikeOut(true);
                item->setFont(font);
            }
            grid->setItem(r, c, item);
        }
    }
}

void IrmsConfOldForm::refresh()
{
    fill(m_pms, m_editor.pmsRooms());
    fill(m_edit, m_editor.editRows());
    fill(m_rooms, m_editor.roomRows());
    setWindowTitle(m_editor.title());
}

// Returns the lowest and highest selected row, as selectedRows has no promised order: rows 5 and 2
// give {2, 5}. With no whole row selected the current row stands for both ends, and without one
// the result is {-1, -1}, which callers catch by testing first.
std::pair<int, int> IrmsConfOldForm::selectedBlock(QTableWidget *grid)
{
    int first = -1;
    int last = -1;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows()) {
        first = first < 0 ? index.row() : std::min(first, index.row());
        last = std::max(last, index.row());
    }
    if (first < 0 && grid->currentRow() >= 0)
        first = last = grid->currentRow();
    return {first, last};
}

bool IrmsConfOldForm::eventFilter(QObject *watched, QEvent *event)
{
    // The key is consumed even when no row was found, so the grid does not handle it a second
    // time.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (watched == m_edit) {
            const auto [first, last] = selectedBlock(m_edit);
            if (first >= 0)
                m_editor.DeleteEditRows(first, last);
        } else if (watched == m_rooms) {
            const auto [first, last] = selectedBlock(m_rooms);
            if (first >= 0)
                m_editor.MarkRoomRows(first, last);
        }
        refresh();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor
