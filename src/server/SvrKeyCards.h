// The key cards the interface server has a lock system make, change or
// delete, one row per card in the PMS table ICRD: rows added when a key
// request goes out, and marked, moved, deactivated or completed when it is
// answered, when key data change and when keys are deleted. Every value is
// a bound parameter.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"

namespace qor {

class SvrHandlerContext;

class SvrKeyCards
{
public:
    explicit SvrKeyCards(SvrHandlerContext &context) : m_context(context) {}

    // The rows of the request's cards (KeyCount of them), numbered per
    // destination; sets the request's Date and Time, by which its answer
    // finds them. The success of the last insert. A KeyCount above 1000
    // raises the invalid-value error and writes nothing.
    bool InsertIcrd(ActionValue &rec, const Variant &destType, const Variant &destId, qint32 active,
                    const QString &answerStat);
    // The rows the answer, change or deletion of the record's action
    // concerns; false when no statement runs.
    bool UpdateIcrd(const ActionValue &rec, const Variant &destType, const Variant &destId, qint32 active,
                    const QString &answerStat, const Variant &oldDestType, const Variant &oldDestId, bool matchTrack2);

private:
    bool run(const QString &sql, const Variant &params) const;

    SvrHandlerContext &m_context;
};

} // namespace qor
