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

private:
    qint32 m_number = 0;
    QString m_source;
    QString m_description;
    QString m_action;
    bool m_eventsOff = false;
    OccurredHandler m_onOccurred;
};

// "(SystemErrNum:<n>) , Description:<text>", the text of an unexpected failure.
QString SystemErrText(qint32 number, const QString &description);

} // namespace qor::busi
