// The rig of the interface server's lookup tests: the database transport of
// CommDbsRig, a driver that records what it reports, the configuration the
// lookups read and a context over them.
#pragma once

#include "CommDbsRig.h"
#include "RecordingDriverEvents.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "layers/ParseMainClass.h"
#include "server/SvrDefRefs.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrLookupContext.h"

namespace qor::test {

inline ActionValue GlobalAction(const QString &actionName)
{
    ActionRecord rec = ActionRecord::create(QStringLiteral("Qor_Gbl_Action")).value();
    rec.setMember(QStringLiteral("ActionName"), Variant(actionName));
    return ActionValue(rec);
}

inline QString AttrText(const ActionValue &action, const char *name)
{
    return GetActionAttr(action, Variant(QString::fromLatin1(name))).toString();
}

inline void PutAttr(ActionValue &action, const char *name, const Variant &value)
{
    Variant copy = value;
    SetActionAttr(action, Variant(QString::fromLatin1(name)), copy);
}

class SvrLookupTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(up());
        driver.SetParseEvt(&events);
    }

    void exec(const QString &sql)
    {
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString();
    }

    SvrLookupContext ctx(const SvrDefRefs *refs = nullptr)
    {
        return SvrLookupContext{comm, config, 1, driver, refs, 0, QStringLiteral("en"), arPayMethods};
    }

    ParseMainClass driver;
    qortest::RecordingDriverEvents events;
    SvrInterfaceConfig config;
    // The payment methods that book to accounts receivable.
    QStringList arPayMethods;
};

} // namespace qor::test
