// One transaction around a handler's database work, so that a handler that
// fails half-way leaves the tables as they were: committed by commit(),
// rolled back when the handler leaves without it. Without the PMS database
// it does nothing.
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
    // True when the PMS database refused to begin the transaction.
    bool refused() const { return m_refused; }
    // Raises DataBase_Global when the database refused to begin it, so
    // that the handler answers with its error status.
    void raiseIfRefused() const;
    // False (and rolled back) when the database refuses the commit.
    bool commit();

private:
    QPointer<CommDbsClass> m_dbs;
    bool m_open = false;
    bool m_refused = false;
};

} // namespace qor
