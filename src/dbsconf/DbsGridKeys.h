// The keys of the editor's grid beyond the grid's own: Shift with Up or Down
// selects a range, Down on the last row of an itemizer or call-accounting
// view appends the next row, Delete removes the selected rows where the grid
// may delete rows, and Enter writes and re-reads the row or starts editing.
// Also the next itemizer row itself: a copy of the last row moved on to the
// next sub-total, with its description chosen as the copy's was.
#pragma once

namespace qor {

class DbsConfModel;
class DbsRowCommands;

class DbsGridKeys
{
public:
    DbsGridKeys(DbsConfModel &model, DbsRowCommands &commands);

    struct Outcome
    {
        bool taken = false;     // the grid does not see the key
        bool startEdit = false; // the grid starts editing the current cell
    };
    // A key pressed in the grid; editing tells whether a cell editor is open.
    Outcome KeyDown(int key, bool shift, bool editing);

    // Appends the next row of an itemizer view; false when nothing was added.
    bool AddNextIdcoRow();

private:
    DbsConfModel &m_model;
    DbsRowCommands &m_commands;
};

} // namespace qor
