// Shared pieces of the workstation library tests: a played channel that
// records what the parser sends, and the schemas of the fixtures.
#pragma once

#include "qorbusi/CommWsMainClass.h"

#include <QString>
#include <QStringList>

namespace qorbusitest {

// A channel whose state the test sets and that keeps every record sent.
class FakeChannel : public qor::busi::CommWsMainClass
{
public:
    struct Sent
    {
        QString record;
        bool sync = false;
    };

    bool Init(const QString &out, const QString &in, qor::busi::ParseBusiClass *parse,
              qor::busi::SysTrayForm *) override
    {
        m_parse = parse;
        m_lastState = -2;
        outName = out;
        inName = in;
        return initResult;
    }
    bool Connect() override
    {
        const qint32 s = State();
        return s == 0 || s == -1;
    }
    bool Closed(qint32) override
    {
        ++closedCalls;
        return true;
    }
    bool send(const QString &buffer, bool syncRec) override
    {
        if (!sendAllowed(buffer, syncRec, QStringLiteral("Fake/Send")))
            return false;
        sent.push_back({buffer, syncRec});
        return true;
    }
    qint32 State() override { return reportState(state); }

    qint32 state = 0;
    bool initResult = true;
    int closedCalls = 0;
    QString outName;
    QString inName;
    std::vector<Sent> sent;
};

// An outgoing GuestIn schema: RoomNum required, GuestName optional, Hidden
// declared with an empty default.
QString GuestInSchemaO();
// The same schema under another name and element.
QString SchemaNamed(const QString &schemaName, const QString &elementName);
// The outgoing schema "<action>Schema_O" of one closed, empty element with
// the attributes, none required.
QString OutgoingSchema(const QString &action, const QStringList &attributes);
// A schema of three element types A (first), B and C (last).
QString ThreeElementSchema();
// The statement that makes an empty printer table IPRN, which Connect
// reads for the workstation's printer rows.
QString IprnTable();

} // namespace qorbusitest
