// What the payment gateway tests share: the object's configuration, the card
// schemas its devices speak, and the workstation's half of the key exchange.
#pragma once

#include "pmslink/LinkDriverFixture.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "server/ParseSvrEftClass.h"
#include "xml/XmlDocClass.h"

#include "transports/TcpSettings.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace qortest {

inline const QString EftTypePath = QStringLiteral("./QOR5/PMS1/PARSE/XML_ZMPOS_EFT");
inline const QString EftCard = QStringLiteral("4111111111111111");

inline QString EftConfig(quint16 port = 5601)
{
    return QStringLiteral("<QOR5><PMS1 RefNum=\"20\"><PARSE FktLogo=\"XML_ZMPOS_EFT\" XmlPackEmptyAttr=\"Y\" "
                          "XmlDecl=\"N\"><XML_ZMPOS_EFT/></PARSE><COMM Layer1=\"TCP_IDX\" Port=\"%1\"/></PMS1>"
                          "<QOR1/><GENERAL/></QOR5>")
        .arg(port);
}

inline QString XmlAttrOf(const QString &xml, const QString &name)
{
    const QRegularExpression re(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    return re.match(xml).captured(1);
}

// The object's own sets and a link description whose schemas carry card
// data, as the controller gives them to the gateway.
inline void SetEftSchemas(qor::ParseSvrEftClass &driver)
{
    driver.SetSchemaCache(driver.XmlOut(), driver.XmlIn());
    driver.XmlOut()->AddSchemaCache(
        XdrSchema(QStringLiteral("CcAuthorSchema_I"), QStringLiteral("CcAuthor"), {QStringLiteral("AnswerStat")}));
    driver.XmlOut()->AddSchemaCache(
        XdrSchema(QStringLiteral("CcUsageSchema_I"), QStringLiteral("CcUsage"), {QStringLiteral("AnswerStat")}));
    driver.XmlOut()->AddSchemaCache(XdrSchema(QStringLiteral("DataThroughSchema_I"), QStringLiteral("DataThrough"),
                                              {QStringLiteral("Cryptogram")}));
    driver.XmlIn()->AddSchemaCache(XdrSchema(QStringLiteral("CcAuthorSchema_O"), QStringLiteral("CcAuthor"),
                                             {QStringLiteral("WSNum"), QStringLiteral("SequenceNum"),
                                              QStringLiteral("CreditcardNum"), QStringLiteral("TotalAmount")}));
    qor::XmlDocClass *desc = driver.XmlLinkDescription();
    desc->LoadXml(QStringLiteral("<LinkDescription Date=\"261219\" Time=\"080000\" RequestType=\"0\"/>"));
    desc->AddSchemaCache(
        XdrSchema(QStringLiteral("CcAuthorSchema_O"), QStringLiteral("CcAuthor"), {QStringLiteral("CreditcardNum")}));
}

// The workstation's LinkPmsConf to the Cryptogram of a link description:
// a new session key under the offered public key.
inline QString WorkstationKeyAnswer(const QString &cryptogram, const QString &authKey, const QString &wsNum,
                                    qor::CryptParamRec &session)
{
    const qor::CryptParamRec auth{authKey, qor::CryptKind_Des3, qor::CryptPad_None};
    const qor::CryptParamRec pub{qor::ImportRsaKey(qor::DecryptText(cryptogram, auth)), qor::CryptKind_RsaPub,
                                 qor::CryptPad_Oaep};
    session = qor::NewDes3Key(192);
    return QStringLiteral("<LinkPmsConf Date=\"261219\" Time=\"080000\" WSNum=\"%1\" DefRef2=\"8.0.72.000\" "
                          "Cryptogram=\"%2\"/>")
        .arg(wsNum, qor::EncryptText(session.KeyText, pub, qor::CryptForm_Base64));
}

inline QString EftCardRequest(const qor::CryptParamRec &session, const QString &wsNum, const QString &seq)
{
    return QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" WSNum=\"%1\" SequenceNum=\"%2\" "
                          "CreditcardNum=\"%3\" TotalAmount=\"1000\"/>")
        .arg(wsNum, seq, qor::EncryptText(EftCard, session, qor::CryptForm_Base64));
}

constexpr int EftWaitMs = 10000;

inline bool WaitForEft(const std::function<bool()> &done)
{
    return qor::WaitUntil(done, EftWaitMs, 5);
}

inline quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A point-of-sale workstation: framed records over its own socket.
class WorkstationPeer
{
public:
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return WaitForEft([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QString &record)
    {
        socket.write('\x02' + record.toLatin1() + '\x03');
        socket.flush();
    }
    // The next n whole records, or fewer when they do not come.
    QStringList read(int n)
    {
        WaitForEft([this, n] {
            inbox += socket.readAll();
            return inbox.count('\x03') >= n;
        });
        QStringList records;
        while (records.size() < n && inbox.contains('\x03')) {
            const qsizetype end = inbox.indexOf('\x03');
            QByteArray record = inbox.left(end);
            inbox.remove(0, end + 1);
            if (record.startsWith('\x02'))
                record.remove(0, 1);
            records.append(QString::fromLatin1(record));
        }
        return records;
    }
    // Whatever arrives in a short while.
    QByteArray drain()
    {
        qor::WaitUntil([] { return false; }, 200, 5);
        inbox += socket.readAll();
        QByteArray all = inbox;
        inbox.clear();
        return all;
    }

    // LinkStart, then the key from the Cryptogram of the link setup; what
    // else arrives with the setup is dropped.
    void agreeKey(const QString &authKey, const QString &wsNum)
    {
        send(QStringLiteral("<LinkStart Date=\"261219\" Time=\"080000\"/>"));
        const QStringList setup = read(1);
        ASSERT_EQ(setup.size(), 1);
        const QString cryptogram = XmlAttrOf(setup.first(), QStringLiteral("Cryptogram"));
        ASSERT_FALSE(cryptogram.isEmpty()) << setup.first().toStdString();
        drain();
        send(WorkstationKeyAnswer(cryptogram, authKey, wsNum, session));
    }

    QTcpSocket socket;
    QByteArray inbox;
    qor::CryptParamRec session;
};

} // namespace qortest
