// The interface's languages (ILAN), its call history (IHST: one row per
// posting line booked for a device) and the packing of its history,
// wake-up and key-card tables.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrLookupContext.h"
#include "server/SvrPostSplit.h"

#include <QDate>
#include <QString>

namespace qor {

class SvrHistory
{
public:
    // The interface's code of a PMS language; defaultLanguage when none is
    // mapped.
    static QString GetQorLanguage(const SvrLookupContext &ctx, const Variant &pmsLanguage,
                                  const QString &defaultLanguage);
    // Writes history row of the line; true when written or the history is
    // off. Missing numbers of the line are set in the records (department
    // code and posting id -1, amount 0).
    static bool WriteIhst(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split, qint32 line);
    // Delete the interface's rows older than the days before today, by
    // default the program clock's today (the clock the rows were written
    // by, and the one SYSDATE gives on the embedded database). Negative
    // days put the cut-off ahead of today; one off the calendar deletes
    // nothing, sends no statement and counts as done.
    static bool PackIHST(const SvrLookupContext &ctx, qint32 days, const QDate &today = QDate());
    static bool PackIWKC(const SvrLookupContext &ctx, qint32 days, const QDate &today = QDate());
    static bool PackICRD(const SvrLookupContext &ctx, qint32 days, const QDate &today = QDate());
    // today minus days as "MM.DD.YYYY"; empty when that day lies off the
    // calendar the tables hold (1 January 100 to 31 December 9999).
    static QString CutOff(const QDate &today, qint32 days);
};

} // namespace qor
