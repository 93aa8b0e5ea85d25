// The copy of one value node of the IDCO tree to a new value of its last
// selector: the rows that already have the new combination are replaced by
// a duplicate of every row of the source node, with a new IDCO_ID, the new
// value and an adapted description, all in one transaction.
#pragma once

#include "server/PmsDatabase.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

class IdcoCloner
{
public:
    explicit IdcoCloner(PmsDatabase &db);

    struct Result
    {
        bool ok = false;
        bool invalidName = false; // the new key is in use already
        QString key;              // the new node's key
        QString error;            // why nothing was written
        int rows = 0;             // rows written
    };
    // Clones the value node sourceKey (its clone's key ending "_Clone" is
    // taken as well) of interface icfgId to the value the edited label gives
    // ("SalesOutlet 6"). keysInUse are the keys the tree already has.
    Result Clone(qint64 icfgId, const QString &sourceKey, const QString &label, const QStringList &keysInUse);

    // The key of the copy, or the reason why the label gives none.
    static std::optional<QString> TargetKey(const QString &sourceKey, const QString &label, QString &newValue,
                                            QString &error);
    // A source row's description for the copy with the new value.
    static QString AdaptDescription(const QString &description, const QString &sourceKey, const QString &newValue);

private:
    PmsDatabase &m_db;
};

} // namespace qor
