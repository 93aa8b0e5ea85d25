// The attributes of action records by name: the one ordered list that
// reading, writing and copying by name work through, with each attribute's
// family size, sample value and stored form (from the checked-in table).
#pragma once

#include <QList>
#include <QString>

namespace qor {

// How a value is converted before it is stored in the attribute.
enum class ActionStoredForm {
    AsIs,
    Integer,  // a numeric value becomes a 32-bit integer (half to even)
    Amount,   // the decimal separator becomes the local one
};

struct ActionAttributeDef
{
    QString name;
    // 0 for a single attribute; else the number of elements of the family's
    // array member (<name>0 to <name><familySize-1>).
    int familySize = 0;
    // The sample text of the global record "GetDefaults"; "@..." is computed.
    QString sample;
    ActionStoredForm form = ActionStoredForm::AsIs;
    // Element 0 of a family where it differs from the others (DefRef0).
    QString sample0;
    ActionStoredForm form0 = ActionStoredForm::AsIs;

    bool isFamily() const { return familySize > 0; }
    const QString &sampleOf(int index) const { return index == 0 ? sample0 : sample; }
    ActionStoredForm formOf(int index) const { return index == 0 ? form0 : form; }
};

// The list in its fixed order.
const QList<ActionAttributeDef> &ActionAttributeList();

// An attribute name resolved against the list: a single attribute, or a
// family name followed by an index within the family (no leading zeros).
struct ActionAttributeRef
{
    const ActionAttributeDef *def = nullptr;  // nullptr: not in the list
    int index = -1;                           // the family element, -1 for a single attribute

    explicit operator bool() const { return def != nullptr; }
};
ActionAttributeRef FindActionAttribute(const QString &name);

// The family definition of a bare family name ("DefRef"), or nullptr.
const ActionAttributeDef *FindActionFamily(const QString &name);

} // namespace qor
