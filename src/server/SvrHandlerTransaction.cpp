// The transaction of one handler.
#include "server/SvrHandlerTransaction.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "server/CommDbsClass.h"
#include "server/SvrHandlerContext.h"

namespace qor {

// Begins the transaction on construction and ends it through commit() or else the destructor;
// m_open tells whether an end is still due.
SvrHandlerTransaction::SvrHandlerTransaction(const SvrHandlerContext &context) : m_dbs(context.dbs())
{
    if (m_dbs) {
        m_open = m_dbs->BeginTrans();
        m_refused = !m_open;
    }
}

SvrHandlerTransaction::~SvrHandlerTransaction()
{
    if (m_open && m_dbs)
        m_dbs->RollBackTrans();
}

void SvrHandlerTransaction::raiseIfRefused() const
{
    if (m_refused)
        throw RaisedError(DataBase_Global, QStringLiteral("BeginTrans"),
                          QStringLiteral("The database refused to begin a transaction"));
}

bool SvrHandlerTransaction::commit()
{
    // A refused transaction also returns true here, so raiseIfRefused() or refused() has to be
    // consulted before the work.
    if (!m_open || !m_dbs)
        return true;
    // Cleared first, so that the destructor does not roll back again after a failed commit.
    m_open = false;
    if (m_dbs->CommitTrans())
        return true;
    m_dbs->RollBackTrans();
    return false;
}

} // namespace qor
