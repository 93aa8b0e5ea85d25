// Building the bind-parameter list of a query.
#include "server/SqlParamList.h"

namespace qor {

// Copies the three lists, appends one entry to each and returns a new array; the list passed in
// stays unchanged.
Variant AddSqlParam(const QString &name, const Variant &value, qint32 typeCode, const Variant &list)
{
    QList<Variant> names;
    QList<Variant> values;
    QList<Variant> types;
    if (list.isArray() && list.elements().size() >= 3) {
        names = list.elements()[0].elements();
        values = list.elements()[1].elements();
        types = list.elements()[2].elements();
    }
    const qsizetype index = names.size();
    // The count of names sets the length of all three, so shorter values or types are filled up.
    names.resize(index + 1);
    values.resize(index + 1);
    types.resize(index + 1);
    names[index] = Variant(name);
    values[index] = value;
    types[index] = Variant(typeCode);
    return Variant::array({Variant::array(names), Variant::array(values), Variant::array(types)});
}

} // namespace qor
