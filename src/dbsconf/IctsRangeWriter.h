// Writes call-accounting (ICTS) rows in ranges from the ICTS view: one new
// row per prefix of a chosen range, or the selected rows changed or
// duplicated with the dialog's values. A run is one transaction: when a row
// is refused nothing of the run stays, and the user is told which statement
// failed.
#pragma once

#include "dbsconf/DbsStatement.h"
#include "dbsconf/IctsRangeDialog.h"

#include <functional>

namespace qor {

class DbsConfModel;

class IctsRangeWriter
{
public:
    explicit IctsRangeWriter(DbsConfModel &model);

    // The dialog's values read once for a run.
    struct Values
    {
        QString extType;
        QString icttId;
        QString vip;
        QString casType;
        QString trunk;
        QString prfx;
        QString time;
        QString grace;
    };

    // Fills the dialog from the grid's current row for a mode (0, 1 or 3);
    // false for any other mode. With no row selected the current one is.
    bool Prepare(int mode, IctsRangeDialog &dialog);
    // Prepares the dialog, shows it (show returns when it is applied or
    // closed) and writes what it covers. False when the run was refused;
    // nothing was written then.
    bool WriteIctsRange(int mode, IctsRangeDialog &dialog, const std::function<void(IctsRangeDialog &)> &show);
    // Writes what an applied dialog covers; false with the report shown.
    bool Write(int mode, const IctsRangeDialog &dialog);

    // The statements of one row.
    static DbsStatement InsertStatement(qint64 id, qint64 icfgId, const Values &v, const QString &dial,
                                        const QString &desc, bool vipCt);
    static DbsStatement UpdateStatement(const Variant &id, const Values &v, const QString &dial, bool vipCt);

    // The failure shown by the last refused run ("" after a run that wrote).
    QString lastReport() const { return m_report; }

private:
    DbsConfModel &m_model;
    QString m_report;
};

} // namespace qor
