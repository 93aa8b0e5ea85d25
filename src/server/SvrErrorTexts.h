// The answer texts of an interface (table IERR): rows chosen by action,
// answer status and request type whose definitions mix fixed text with the
// answer's attribute values, filling the ClearText of answers; without a
// row the standard text of the answer status is used.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"

#include <QList>
#include <optional>

namespace qor {

class CommMainClass;
class ParseMainClass;

struct IerrRow
{
    Variant ActType;
    Variant AnsStat;
    Variant ReqType;
    Variant TxtDef;
};

class SvrErrorTexts
{
public:
    // Loads the interface's rows, generic ones first. Without a row the
    // list holds a default that yields no text, and DataBase_NotFound is
    // reported through the driver.
    void GetIERR(CommMainClass &comm, qint32 qorNum, ParseMainClass &driver);
    // Fills the answer's ClearText: true when it came from the rows or the
    // answer had one, false when the standard status text was used. A bad
    // definition is shown on the monitor through the driver.
    bool SetIerrText(ActionValue &answer, ParseMainClass &driver) const;

    // The text of one definition for the answer; throws RaisedError for a
    // literal without its closing double quote.
    static QString EvalTxtDef(const QString &definition, const ActionValue &answer);
    // Attribute values compared as the records do.
    static bool SameValue(const Variant &a, const Variant &b);

    const std::optional<QList<IerrRow>> &rows() const { return moIerr; }

private:
    std::optional<QList<IerrRow>> moIerr;
};

} // namespace qor
