// A driver-side sink for the server tests: records the errors and monitor
// lines a parse layer raises and ignores what it sends or receives.
#pragma once

#include "layers/ParseMainClass.h"
#include "support/LayerTestKit.h"

#include <vector>

namespace qortest {

class RecordingDriverEvents : public qor::ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnReceived(qor::XmlDocClass *) override {}
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
    }
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override
    {
        mon.push_back({piMessType, psBuffer});
    }

    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
};

} // namespace qortest
