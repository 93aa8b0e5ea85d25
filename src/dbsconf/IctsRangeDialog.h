// The call-accounting range dialog without a window: the lists and texts of
// its fields, the range of dialled-number prefixes (kept in order, counted)
// and its caption, and whether the user applied it. The writer fills the
// lists; the dialog reads and writes no table.
#pragma once

#include <QStringList>

namespace qor {

class IctsRangeDialog
{
public:
    enum Mode { AddRange = 0, ModifySelection = 1, DuplicateSelection = 3 };

    // The field of each control and its tool tip, in the dialog's order.
    struct Field
    {
        const char *frame;
        const char *caption;
        const char *control;
        const char *toolTip;
    };
    static const QList<Field> &Fields();

    IctsRangeDialog();

    // Prepares one use: in the add mode the count comes from the prefix range
    // and is handed back; otherwise it is the number of selected rows.
    void Init(int &rowCount, int mode);
    bool Apply() const { return mbApply; }
    int RowCount() const { return miRowCount; }
    int mode() const { return miConfMode; }
    QString caption() const { return m_caption; }

    // The Apply button: the dialog hides and the writer goes on.
    void ApplyClicked() { mbApply = true; }
    // Closed by its close command: unloaded, so the next use starts afresh.
    void CloseRequested();

    // The two prefix lists share their items; the start follows the stop down.
    void setDialItems(const QStringList &items);
    const QStringList &dialItems() const { return m_dialItems; }
    void setDialStart(int index);
    void setDialStop(int index);
    int dialStart() const { return m_dialStart; }
    int dialStop() const { return m_dialStop; }
    bool dialEnabled = true;
    bool vipEnabled = true;

    // The lists the writer fills before each use, and the call-accounting
    // types the dialog fills itself.
    QStringList typeItems;
    QStringList icttItems;
    QStringList casTypeItems;

    // The texts of the fields.
    QString type;
    QString ictt;
    QString vip;
    QString prfx;
    QString trunk;
    QString casType;
    QString time;
    QString grace;

private:
    void UpdateRowCount();
    void SetRangeCaption();

    bool mbApply = false;
    int miConfMode = ModifySelection;
    int miRowCount = 0;
    QString m_caption;
    QStringList m_dialItems;
    int m_dialStart = -1;
    int m_dialStop = -1;
};

} // namespace qor
