// A driver-side sink for the server tests: records the errors (with their
// action texts) and monitor lines a parse layer raises and ignores what it
// sends or receives.
#pragma once

#include "layers/ParseMainClass.h"
#include "support/LayerTestKit.h"

#include <QStringList>
#include <vector>

namespace qortest {

class RecordingDriverEvents : public qor::ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnReceived(qor::XmlDocClass *) override {}
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
        actions.append(psAction);
    }
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override
    {
        mon.push_back({piMessType, psBuffer});
    }

    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
    QStringList actions;
};

} // namespace qortest
