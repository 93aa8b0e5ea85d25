// Writes extension (IRMS) rows in ranges: rooms or facilities exported from
// their views, the selected extensions modified or duplicated, and numeric
// ranges of new house extensions, each made by the range dialog's rule. A
// run is one transaction: when a row is refused nothing of the run stays,
// and the user is told which statement failed.
#pragma once

#include "dbsconf/DbsStatement.h"
#include "dbsconf/IrmsRangeDialog.h"

#include <functional>

namespace qor {

class DbsConfModel;

class IrmsRangeWriter
{
public:
    // The most rows one run writes; a wider range is refused whole.
    static constexpr qint64 MaxRangeRows = 10000;

    explicit IrmsRangeWriter(DbsConfModel &model);

    // The values of a run that the dialog gives every row.
    struct Common
    {
        qint64 icfgId = 0;
        QString extType;
        qint32 io = 0;
        qint32 rights[IrmsRangeDialog::RightCount] = {};
        Variant mask; // a number, or null
    };
    // The values of one row.
    struct RowValues
    {
        Variant id;
        Variant destId;
        Variant destType;
        QString extNum;
        QString shortDesc;
    };
    static DbsStatement InsertStatement(const Common &c, const RowValues &row);
    static DbsStatement UpdateStatement(const Common &c, const RowValues &row, const QString &modifyDest);

    // Prepares the dialog from the current row, shows it (show returns when
    // it is applied or closed) and writes what it covers. False when the
    // run was refused; nothing was written then.
    bool WriteIrmsRange(int mode, IrmsRangeDialog &dialog, const std::function<void(IrmsRangeDialog &)> &show);

    // The longest short description written (the declared size of the
    // column once the extension view was open).
    void setShortDescLen(int length) { m_shortDescLen = length; }
    int shortDescLen() const { return m_shortDescLen; }
    // The captions the window showed while the last run lasted.
    const QStringList &progress() const { return m_progress; }
    QString lastReport() const { return m_report; }

private:
    bool Write(int mode, IrmsRangeDialog &dialog);
    bool fail(const QString &reason, const QString &statement);

    DbsConfModel &m_model;
    int m_shortDescLen = 20;
    QStringList m_progress;
    QString m_report;
};

} // namespace qor
