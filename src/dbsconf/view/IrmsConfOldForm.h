// The room-table editor's window: the PMS rooms, the edit rows and the
// interface's rooms side by side, the settings that make extensions, and
// the Import, Add range, Modify, Apply and Save buttons. It mirrors an
// IrmsRoomEditor and hands every command to it.
#pragma once

#include "dbsconf/IrmsRoomEditor.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qor {

class IrmsConfOldForm : public QWidget
{
    Q_OBJECT
public:
    explicit IrmsConfOldForm(IrmsRoomEditor &editor, QWidget *parent = nullptr);

    // Loads both grids and shows the window.
    void CreateIRMS();

    QTableWidget *pmsGrid() const { return m_pms; }
    QTableWidget *editGrid() const { return m_edit; }
    QTableWidget *roomGrid() const { return m_rooms; }
    QLineEdit *rangeStart() const { return m_rangeStart; }
    QLineEdit *rangeEnd() const { return m_rangeEnd; }
    QPushButton *button(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readSettings();
    void fill(QTableWidget *grid, const QList<RoomRow> &rows);
    void refresh();
    static std::pair<int, int> selectedBlock(QTableWidget *grid);

    IrmsRoomEditor &m_editor;
    QTableWidget *m_pms = nullptr;
    QTableWidget *m_edit = nullptr;
    QTableWidget *m_rooms = nullptr;
    QLineEdit *m_leftTrim = nullptr;
    QLineEdit *m_rightTrim = nullptr;
    QLineEdit *m_prefix = nullptr;
    QLineEdit *m_suffix = nullptr;
    QLineEdit *m_add = nullptr;
    QLineEdit *m_type = nullptr;
    QComboBox *m_io = nullptr;
    QList<QComboBox *> m_rights;
    QLineEdit *m_rangeStart = nullptr;
    QLineEdit *m_rangeEnd = nullptr;
};

} // namespace qor
