// One transaction around a device-request handler's database work, so that
// a handler that fails half-way leaves the tables as they were: committed
// by commit(), rolled back when the handler leaves without it. Without the
// PMS database it does nothing.
#pragma once

#include <QPointer>

namespace qor {

class CommDbsClass;
class SvrHandlerContext;

class SvrHandlerTransaction
{
public:
    explicit SvrHandlerTransaction(const SvrHandlerContext &context);
    ~SvrHandlerTransaction();
    SvrHandlerTransaction(const SvrHandlerTransaction &) = delete;
    SvrHandlerTransaction &operator=(const SvrHandlerTransaction &) = delete;
    // False (and rolled back) when the database refuses the commit.
    bool commit();

private:
    QPointer<CommDbsClass> m_dbs;
    bool m_open = false;
};

} // namespace qor
