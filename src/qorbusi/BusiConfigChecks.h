// The checks of an interface's tables that a workstation runs when its
// channel comes up: extensions defined twice or pointing nowhere, department
// codes that do not exist or are inactive, and another active interface on
// the same port. Each gives an empty text when it finds nothing, else a
// message of several lines for the user; none of them stops the link.
#pragma once

#include <QString>

namespace qor::busi {

class CommWsDbsClass;

class BusiConfigChecks
{
public:
    BusiConfigChecks(CommWsDbsClass &dbs, qint32 qorNum) : m_dbs(dbs), m_qorNum(qorNum) {}

    QString GetIrmsErr();
    QString GetIdcoErr();
    QString GetImsqErr();

private:
    // Runs the statement into slot 0; true when it ran and has a row.
    bool firstRow(const QString &statement);
    QString field(const QString &column);
    bool hasValue(const QString &column);

    CommWsDbsClass &m_dbs;
    qint32 m_qorNum;
};

} // namespace qor::busi
