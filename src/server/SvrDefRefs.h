// The definable references of an interface (table IDRF): the per-interface
// views Y6_QOR_RES_<n> and Y6_QOR_ACC_<n> over the search views, one column
// per definition, and the copying of those columns into the DefRef
// attributes and the formatted guest name of actions.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrIdrfSql.h"

#include <QList>

namespace qor {

class CommMainClass;
class ParseMainClass;

class SvrDefRefs
{
public:
    // Builds the list and both views; the account view only with accView,
    // else an existing one is dropped. Both views are built in one
    // transaction, so a failure leaves the older pair in place. A bad
    // definition is reported through the driver with a message box.
    void GetIDRF(CommMainClass &comm, qint32 qorNum, const Variant &hotelId, qint32 tr2Mode, bool accView,
                 ParseMainClass &driver);
    // Copies the DefRef columns of the current row of the query into the
    // action, from firstIdx on.
    bool GetDefRef(ActionValue &action, CommMainClass &comm, qint32 queryIdx, const Variant &firstIdx,
                   ParseMainClass &driver) const;
    // Copies the formatted guest name; the guest name when there is none.
    bool GetGuestFormattedname(ActionValue &action, CommMainClass &comm, qint32 queryIdx, ParseMainClass &driver) const;

    const QList<IdrfViewDef> &definitions() const { return moIdrf; }

private:
    QList<IdrfViewDef> moIdrf;
};

} // namespace qor
