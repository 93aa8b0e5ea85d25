// The configuration lists a device-side link can ask for with its link
// description: extension and DID numbers (runs of consecutive numbers
// written first...last), payment methods with their sales outlets,
// department codes and articles; and the tests on the payment methods that
// post to accounts receivable.
#pragma once

#include "core/Variant.h"

#include <QString>
#include <QStringList>

namespace qor {

class CommMainClass;

class SvrInterfaceLists
{
public:
    // Extension numbers then DID numbers (when cmdVn > 0) into defRef5;
    // payment methods (when acctType > 0) into defRef6. True when one of
    // the lists queried had rows.
    // Runs the query; true when it returned a row whose idColumn has a
    // value (a query without rows reads no field).
    static bool QueryRows(CommMainClass &comm, const QString &statement, const QString &idColumn);
    static bool GetIrmsIaccList(CommMainClass &comm, qint32 qorNum, double cmdVn, qint32 acctType, QString &defRef5,
                                QString &defRef6);
    // The active department codes ("number=description|...").
    static bool GetZdcoList(CommMainClass &comm, QString &defRef7);
    // The articles ("number=description|...").
    static bool GetZartList(CommMainClass &comm, QString &defRef8);

    // The payment methods of accounts receivable, read at link start.
    static QStringList GetArPayMethods(CommMainClass &comm, qint32 qorNum);
    static bool HasArPayMethods(const QStringList &arPayMeth) { return !arPayMeth.isEmpty(); }
    static bool IsArPayMethod(const QStringList &arPayMeth, const Variant &payMethod);

    // The numbers in order with runs of two or more consecutive numbers
    // written as first "..." last.
    static QString CompressRuns(const QStringList &values);
};

} // namespace qor
