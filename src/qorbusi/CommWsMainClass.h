// The channel of a workstation connection to the interface server, as its
// link parser sees it. A transport keeps the last state it reported and
// tells its parser of every change, so State can be asked as often as the
// caller likes.
#pragma once

#include <QString>

namespace qor::busi {

class ParseBusiClass;
class SysTrayForm;

class CommWsMainClass
{
public:
    virtual ~CommWsMainClass() = default;

    // Prepares the channel without connecting; the state becomes Off
    // without a report. False (reported) when the channel cannot be used.
    virtual bool Init(const QString &psOutName, const QString &psInName, ParseBusiClass *poParse,
                      SysTrayForm *poSysTray)
        = 0;
    // True when the state then is Sync or Asyn.
    virtual bool Connect() = 0;
    virtual bool Closed(qint32 piCommState) = 0;
    // Hands one record to the channel. An empty record gives false without
    // a report; a synchronous record needs Sync, another Sync or Asyn.
    virtual bool send(const QString &Buffer, bool pbSyncRec) = 0;
    // The channel's state; a change is reported to the parser once.
    virtual qint32 State() = 0;

protected:
    // Compares the fresh state with the last one reported and reports a
    // change to the parser.
    qint32 reportState(qint32 fresh);
    // The common send checks: false (and, for the state, reported under
    // source) when the record may not go out in the current state.
    bool sendAllowed(const QString &buffer, bool syncRec, const QString &source);
    // Stores an error that the channel reports from the event loop, where
    // it reaches the owner's handlers: what they raise on it is reported in
    // turn under the same source and goes no further. A report inside the
    // owner's own call (Init, Connect, send) is stored directly instead, so
    // that what they raise is the error of that call.
    void reportError(qint32 number, const QString &source, const QString &text, const QString &action = QString());

    ParseBusiClass *m_parse = nullptr;
    qint32 m_lastState = -2;
};

} // namespace qor::busi
