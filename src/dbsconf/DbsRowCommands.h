// The row commands of the editor's grid: which commands its pop-up menu
// offers for the open view and the selected rows, the duplicate and delete
// of rows (for the interface list also the interface's rows in its related
// tables), and the hand-over to the extension and call-accounting range
// writers. Each command that writes runs in one transaction: when a
// statement is refused nothing of it stays and the user is told why.
#pragma once

#include "dbsconf/IctsRangeDialog.h"
#include "dbsconf/IctsRangeWriter.h"
#include "dbsconf/IrmsRangeDialog.h"
#include "dbsconf/IrmsRangeWriter.h"

#include <QHash>
#include <functional>

namespace qor {

class DbsConfModel;

// The state of the grid's pop-up menu.
struct DbsGridMenu
{
    QString addCaption = QStringLiteral("Duplicate Row/Range");
    QString delCaption = QStringLiteral("Delete Row/Range");
    QString modCaption = QStringLiteral("Modify Row/Range");
    QString newCaption = QStringLiteral("Add House/Booth extensions");
    QString impCaption = QStringLiteral("Export to IRMS");
    bool addEnabled = true;
    bool delEnabled = true;
    bool modVisible = false;
    bool modEnabled = true;
    bool barVisible = true;
    bool newVisible = false;
    bool impVisible = false;
    // Whether the grid itself may delete rows.
    bool allowDelete = true;
};

class DbsRowCommands
{
public:
    explicit DbsRowCommands(DbsConfModel &model);

    // The menu for the open view, the current and the selected rows.
    const DbsGridMenu &ShowGridMenu();
    const DbsGridMenu &menu() const { return m_menu; }

    // The commands of the menu. False when a command was refused or failed
    // (nothing of it was written then); true otherwise.
    bool Duplicate();
    bool Delete();
    bool Modify();
    bool NewRows();
    bool Export();
    // The Down key on the last row of the call-accounting view: a copy of
    // the last row that has a call-accounting type, with the next prefix of
    // the list, or the proposed new row when no row has a type.
    bool NextIctsRow();

    // How the window shows the two dialogs modally (returns when applied or
    // closed); without one a dialog is taken as closed.
    void setIctsShow(std::function<void(IctsRangeDialog &)> show) { m_showIcts = std::move(show); }
    void setIrmsShow(std::function<void(IrmsRangeDialog &)> show) { m_showIrms = std::move(show); }
    // The next itemizer posting-code row, where the window has one.
    void setNextIdcoRow(std::function<void()> next) { m_nextIdcoRow = std::move(next); }

    IctsRangeWriter &ictsWriter() { return m_icts; }
    IrmsRangeWriter &irmsWriter() { return m_irms; }
    IctsRangeDialog &ictsDialog() { return m_ictsDialog; }
    IrmsRangeDialog &irmsDialog() { return m_irmsDialog; }

    bool WriteIctsRange(int mode);
    bool WriteIrmsRange(int mode);

private:
    bool isItemizerView() const;
    // The current row copied under a new key, some columns set anew.
    bool duplicateCurrent(const QHash<QString, Variant> &changes);
    bool currentIsLastVisible() const;

    DbsConfModel &m_model;
    DbsGridMenu m_menu;
    IctsRangeWriter m_icts;
    IrmsRangeWriter m_irms;
    IctsRangeDialog m_ictsDialog;
    IrmsRangeDialog m_irmsDialog;
    std::function<void(IctsRangeDialog &)> m_showIcts;
    std::function<void(IrmsRangeDialog &)> m_showIrms;
    std::function<void()> m_nextIdcoRow;
};

} // namespace qor
