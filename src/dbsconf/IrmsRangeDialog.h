// The extension range dialog without a window: the rights, type and mask of
// the rows to write, how their extension numbers are made (trims, prefix,
// suffix, an added value) shown on an example, the numeric range of new
// house extensions, its caption, and whether the user applied it.
#pragma once

#include "core/Variant.h"

#include <QStringList>
#include <functional>

namespace qor {

class IrmsRangeDialog
{
public:
    enum Mode { Import = 0, Modify = 1, AddRange = 2, Duplicate = 3 };
    enum Right { Cos, Ml, Dnd, Mr, Vr, Tv, Wak, RightCount };
    static const QString ExtToExt;
    static const QString ExtToDesc;
    static const QString DescToDesc;

    IrmsRangeDialog();

    // Prepares one use. roomNum gives the example extension number each
    // time it is shown (the current row's cell, or in the add mode the start
    // of the range when not given); in the add mode the count comes from the
    // range and is handed back.
    void Init(qint64 &rowCount, std::function<Variant()> roomNum, int mode, const Variant &shortDesc,
              const Variant &extType);
    bool Apply() const { return mbApply; }
    qint64 RowCount() const { return miRowCount; }
    int mode() const { return miConfMode; }
    QString caption() const { return m_caption; }
    // The example line: the example before and after the rule.
    QString exampleCaption() const { return m_example; }
    // The first number of an added range, else the example after the rule.
    QString StartExtNum();
    // The rule applied to one extension number or description.
    Variant GetModifiedExtNum(const Variant &extension);

    void ApplyClicked() { mbApply = true; }
    // Closed by its close command: unloaded, so the next use starts afresh.
    void CloseRequested();

    // Typed texts: the trims and the added value keep their digits only, the
    // range (in the add mode) as well and recounts.
    void setLeftTrim(const QString &text);
    void setRightTrim(const QString &text);
    void setAdd(const QString &text);
    void setPrefix(const QString &text);
    void setSuffix(const QString &text);
    void setModifyDest(const QString &text);
    void setStart(const QString &text);
    void setEnd(const QString &text);
    QString leftTrim() const { return m_ltrm; }
    QString rightTrim() const { return m_rtrm; }
    QString add() const { return m_add; }
    QString prefix() const { return m_prfx; }
    QString suffix() const { return m_sffx; }
    QString modifyDest() const { return m_modifyDest; }
    QString start() const { return m_start; }
    QString end() const { return m_end; }
    bool addEnabled() const { return m_addEnabled; }
    bool modifyDestVisible() const { return m_modifyDestVisible; }
    bool rangeEnabled() const { return m_rangeEnabled; }

    // The lists and the texts the user chooses freely.
    static QStringList RightItems();
    static QStringList IoItems();
    static QStringList TypeItems();
    static QStringList MaskItems();
    static QStringList ModifyDestItems();
    QString rights[RightCount];
    QString io;
    QString type;
    QString typeExtension;
    QString mask;

    static QString DigitsOnly(const QString &text);

private:
    void ShowExtNumExample();

    bool mbApply = false;
    int miConfMode = Modify;
    qint64 miRowCount = 0;
    std::function<Variant()> mvExtNum;
    Variant mvShortDesc;
    QString m_caption;
    QString m_example;
    QString m_ltrm;
    QString m_rtrm;
    QString m_add;
    QString m_prfx;
    QString m_sffx;
    QString m_modifyDest;
    QString m_start;
    QString m_end;
    bool m_addEnabled = true;
    bool m_modifyDestVisible = true;
    bool m_rangeEnabled = true;
};

} // namespace qor
