// The error object of one workstation connection: it keeps the last error
// that any part of the connection reported and announces each real one to
// its owner, unless the owner has switched the announcements off. Numbers and
// texts are kept exactly as they were reported.
#pragma once

#include <QString>

#include <functional>

namespace qor::busi {

class BusiErrorClass
{
public:
    // Called for every stored error whose number is not 0 while events are on.
    using OccurredHandler = std::function<void(qint32 number, bool msgBox)>;

    qint32 Number() const { return m_number; }
    QString Sorce() const { return m_source; }
    QString Description() const { return m_description; }
    // The symbolic name of the number; "OK" for 0, "Unknown" without a name.
    QString NumDescr() const;
    QString Action() const { return m_action; }
    bool GetEventOff(bool &pbEventOff) const;
    // True when the flag changed; asking for the current value is an error.
    bool SetEventOff(bool pbEventOff);
    // The whole error as lines separated by CR LF, the later ones indented.
    QString ErrMsg() const;
    // Stores all four texts; true (and announced) only for a number not 0.
    bool SetError(qint32 piNumber, const QString &psSorce, const QString &psDescr, const QString &psAction = QString(),
                  bool pbMsgBox = false);

    void setOccurredHandler(OccurredHandler handler) { m_onOccurred = std::move(handler); }

    // Runs a step that nothing of the owner's own calls: what it raises
    // (the owner's handlers included) is stored and announced in turn under
    // source, and what that announcement raises goes no further.
    void Guarded(const QString &source, const std::function<void()> &step);

    // Marks, for its lifetime, a road that the event loop runs (a timer's
    // tick, a socket's or a queue's event). Every report made meanwhile
    // reaches the owner's handlers with no call of the owner's above it to
    // take what they raise: that is stored and announced in turn under the
    // report's source and goes no further, and the road goes on after the
    // report as it would without the raise.
    class EventLoopRoad
    {
    public:
        explicit EventLoopRoad(BusiErrorClass *error);
        ~EventLoopRoad();
        EventLoopRoad(const EventLoopRoad &) = delete;
        EventLoopRoad &operator=(const EventLoopRoad &) = delete;

    private:
        BusiErrorClass *m_error;
    };
    // Marks a call of the owner's (a member of the library's interface),
    // also one that the owner's handler makes from inside a road: its
    // reports are that call's errors, what the handlers raise on them
    // travels up the call.
    class OwnerCall
    {
    public:
        explicit OwnerCall(BusiErrorClass *error);
        ~OwnerCall();
        OwnerCall(const OwnerCall &) = delete;
        OwnerCall &operator=(const OwnerCall &) = delete;

    private:
        BusiErrorClass *m_error;
        int m_roads = 0;
    };

private:
    // Stores the failure under source and announces it; what the
    // announcement raises is dropped.
    void storeInTurn(qint32 number, const QString &source, const QString &description);

    qint32 m_number = 0;
    QString m_source;
    QString m_description;
    QString m_action;
    bool m_eventsOff = false;
    OccurredHandler m_onOccurred;
    // Event-loop roads running, without an owner's call inside them.
    int m_roads = 0;
};

// "(SystemErrNum:<n>) , Description:<text>", the text of an unexpected failure.
QString SystemErrText(qint32 number, const QString &description);

} // namespace qor::busi
