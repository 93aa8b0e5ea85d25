// A database swap towards a switch: the start record, the room records of
// the swap and the end record, with which the switch replaces its data by
// what it received. When a record of a running swap is not delivered, the
// rest of the swap is held back and its end is not sent, so the switch
// keeps the data it had instead of taking a partial swap as complete; the
// end then reports the failed swap.
#pragma once

#include <QString>

namespace qor {

class DatabaseSwapGuard
{
public:
    // The start record of a swap is about to go.
    void start();
    bool running() const { return m_running; }
    // Whether a record of the swap may go: no swap runs, or none of its
    // records failed. A record held back is counted.
    bool mayGo();
    // Notes the result word of a record of the swap just raised.
    void note(qint32 piResult);
    // The end of a swap: true when its end record may go. Otherwise the
    // swap is over and report holds the text of its failure.
    bool finish(QString &report);

private:
    bool m_running = false;
    bool m_failed = false;
    qint32 m_undelivered = 0;
    qint32 m_heldBack = 0;
};

} // namespace qor
