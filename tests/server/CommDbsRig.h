// The rig of the database transport tests: a configuration with one
// interface-server object, a global connection to the test's database and
// a sink that records what the transport raises.
#pragma once

#include "DbsTestBackends.h"
#include "support/LayerTestKit.h"

#include "layers/CommMainClass.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "server/CommDbsClass.h"
#include "server/CommDbsGlobalClass.h"
#include "server/DbsGlobalStatus.h"
#include "server/DbsServer.h"
#include "server/PmsComponentVersions.h"

#include <QSettings>



namespace qor::test {

using namespace qortest;


class RecordingCommSink : public CommMainEvents
{
public:
    void ChangeCommState(qint16 piState) override { states.push_back(piState); }
    void OnReceived(const QString &) override {}
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &) override
    {
        sent.push_back({psBuffer, piResult});
    }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
    }
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer) override { mon.push_back({piMessType, psBuffer}); }

    QString monText() const
    {
        QString all;
        for (const MonLine &line : mon)
            all += line.value.toString() + u'\n';
        return all;
    }

    std::vector<qint16> states;
    std::vector<std::pair<QString, qint32>> sent;
    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
};

inline const char *const Conf = R"(<QOR5><QOR1/><GENERAL><GlobalDbsConnect0 User="postgres" Alias="Y6" Pwd="" VpdHotelId=""/></GENERAL>
<PMS1><PARSE FktLogo="SERV"><SERV QorNum="1"/></PARSE>
<COMM Layer1="DBS" Port="GlobalDbsConnect" Param="0"><DBS DbsDebugMode="N" PmsUserPwd=""/></COMM></PMS1></QOR5>)";

class CommDbsTest : public DbsBackendTest
{
protected:
    void SetUp() override
    {
        DbsBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The alias leads to this test's database.
        const QString aliases = tempPath() + QStringLiteral("/aliases.ini");
        {
            QSettings ini(aliases, QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("Y6"));
            ini.setValue(QStringLiteral("Driver"), settings().driver);
            ini.setValue(QStringLiteral("Database"), settings().database);
            ini.setValue(QStringLiteral("Host"), settings().host);
        }
        qputenv("QOR5_DBS_ALIASES", aliases.toLocal8Bit());
        SetComDllVersion(QString(), QString());
        conf = std::make_unique<ConfFile>(QString::fromUtf8(Conf));
        ASSERT_TRUE(global.Init(QStringLiteral("postgres"), QStringLiteral("Y6"), QString()));
        ASSERT_EQ(global.Connect(false), CommSync);
        GlobalDbsList::instance().clear();
        GlobalDbsList::instance().append(&global);
        col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
        comm.SetCommEvt(&sink);
    }

    void TearDown() override
    {
        GlobalDbsList::instance().clear();
        SetComDllVersion(QString(), QString());
        qunsetenv("QOR5_DBS_ALIASES");
    }

    bool up()
    {
        return comm.Init(col) && comm.CommAllow(CommSync) && comm.State() == CommSync;
    }

    // Room 101's id (IRMS_ID 1) and its guest's room id made the given
    // number. The embedded database's row key takes whole numbers only: for
    // any other the room table is made anew without that key, and keeps the
    // number as it is given. PostgreSQL's INTEGER keeps 32 bits; true when
    // the backend holds the number.
    bool renumberRoom101(const QString &id)
    {
        bool whole = false;
        const qint64 n = id.toLongLong(&whole);
        if (GetParam() != SqlBackend::Sqlite && !(whole && n == qint32(n)))
            return false;
        if (!whole) {
            sendSql(QStringLiteral("CREATE TABLE IRMS_KEEP AS SELECT * FROM IRMS"));
            sendSql(QStringLiteral("DROP TABLE IRMS"));
            sendSql(QStringLiteral("CREATE TABLE IRMS AS SELECT * FROM IRMS_KEEP"));
            sendSql(QStringLiteral("DROP TABLE IRMS_KEEP"));
        }
        sendSql(QStringLiteral("UPDATE IRMS SET IRMS_ID = %1 WHERE IRMS_ID = 1").arg(id));
        sendSql(QStringLiteral("UPDATE IGST SET IGST_IRMS_ID = %1 WHERE IGST_IRMS_ID = 1").arg(id));
        return true;
    }

    void sendSql(const QString &sql)
    {
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString();
    }

    std::unique_ptr<ConfFile> conf;
    CommDbsGlobalClass global;
    ObjPropertyCol col;
    RecordingCommSink sink;
    CommDbsClass comm;
};

} // namespace qor::test
