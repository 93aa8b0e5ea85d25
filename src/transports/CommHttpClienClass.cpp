// The HTTP client transport.
#include "transports/CommHttpClienClass.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/ObjPropertyCol.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "layers/LayerSettings.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "transports/PortCredentials.h"
#include "transports/Qor5ComExHttpClass.h"

namespace qor {

namespace {
const QString ClassName = QStringLiteral("CommHttpClienClass");

qint32 readWhole(const QString &path, const QString &attr)
{
    const QString text = LayerSettings::read(path, attr).trimmed();
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    if (!ok)
        throw RaisedError(Config_InvValue, QStringLiteral("ReadConf"),
                          QStringLiteral("Type mismatch: %1/%2 is \"%3\"").arg(path, attr, text));
    return value;
}
} // namespace

CommHttpClienClass::CommHttpClienClass(QObject *parent) : CommLinkBase(ClassName, parent) {}

CommHttpClienClass::~CommHttpClienClass() = default;

bool CommHttpClienClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    bool result = false;
    const auto failure = RunGuarded([&] {
        moHttp = std::make_unique<Qor5ComExHttpClass>();
        moHttp->OnChangeState = [this](qint16 s) { moHttp_OnChangeState(s); };
        moHttp->OnMonDisplayMess = [this](qint32 t, const QString &b) { moHttp_OnMonDisplayMess(t, b); };
        moHttp->OnReceived = [this](const QString &b, const Variant &e) { moHttp_OnReceived(b, e); };
        const QString parsePath = GetParsePath(LayerObjName(poComm));
        const QString commPath = LayerCommPath(poComm);
        const QString httpPath = commPath + QStringLiteral("/HTTP");
        msTypeCode = LayerSettings::read(parsePath, QStringLiteral("FktLogo"));
        const QString port = LayerSettings::read(commPath, QStringLiteral("Port"));
        if (GetListCount(port, QStringLiteral("://")) < 2)
            throw RaisedError(Config_InvValue_CommPort, QStringLiteral("ReadConf"),
                              QStringLiteral("Invalid value in: \"%1\" XmlPath:%2/Port>")
                                  .arg(GetConfFileName(), commPath));
        const PortCredentials account = SplitPortCredentials(port);
        ProtectPortPassword(commPath, QStringLiteral("Port"), port);
        moHttp->ServerUrl = account.address;
        moHttp->HttpUser = account.user;
        moHttp->HttpPassWord = account.password;
        const qsizetype sep = account.address.indexOf(QStringLiteral("://"));
        moHttp->RequestUrl = account.user.isEmpty()
                                 ? account.address
                                 : account.address.left(sep + 3) + account.user + QLatin1Char(':') +
                                       account.password + QLatin1Char('@') + account.address.mid(sep + 3);
        moHttp->OpenMethod = LayerSettings::read(commPath, QStringLiteral("Param"));
        moHttp->CertErrIgnore =
            LayerSettings::read(httpPath, QStringLiteral("HttpsCertErrIgnore"), true) == QLatin1String("Y");
        const QString prot = LayerSettings::read(httpPath, QStringLiteral("HttpSecureProt"), true);
        if (HasValue(Variant(prot)))
            moHttp->SetSecureProt(prot);
        moHttp->RequestHeader = LayerSettings::read(httpPath, QStringLiteral("RequestHeader"));
        const QString poll = LayerSettings::read(httpPath, QStringLiteral("PollReceiveData"));
        if (HasNumber(Variant(poll))) {
            moHttp->PollReceiveData = RoundHalfEven(poll.trimmed().toDouble());
            moHttp->RequestHeaderPoll = LayerSettings::read(httpPath, QStringLiteral("RequestHeader_Poll"), true);
            moHttp->RequestHeaderConn = LayerSettings::read(httpPath, QStringLiteral("RequestHeader_Conn"));
        }
        moHttp->ResolveTimeout = readWhole(httpPath, QStringLiteral("ResolveTimeout"));
        moHttp->ConnectTimeout = readWhole(httpPath, QStringLiteral("ConnectTimeout"));
        moHttp->SendTimeout = readWhole(httpPath, QStringLiteral("SendTimeout"));
        moHttp->ReceiveTimeout = readWhole(httpPath, QStringLiteral("ReceiveTimeout"));
        moHttp->AnswerTimeout = moHttp->ReceiveTimeout == -1 ? 99000 : moHttp->ReceiveTimeout;
        const QString cert = LayerSettings::read(httpPath, QStringLiteral("HttpsClientCert"));
        if (HasValue(Variant(cert)))
            moHttp->ClientCert = cert;
        moHttp->AuthKey = ReadProtectedSetting(parsePath + QLatin1Char('/') + msTypeCode, QStringLiteral("QorAuthKey"));
        m_col = &poComm;
        QString text;
        result = moHttp->Init(text);
        OnMonDisplay(MonMessLvl3, text);
        // Weakened transport security is said at every start, never silently.
        if (moHttp->CertErrIgnore)
            OnMonDisplay(MonErrMsg, QStringLiteral("Warning: HttpsCertErrIgnore=\"Y\" - the server's certificate "
                                                   "is not checked, the link can be intercepted"));
        const QString oldProt = prot.trimmed().toLower();
        if (oldProt == QLatin1String("tls") || oldProt == QLatin1String("tls11"))
            OnMonDisplay(MonErrMsg, QStringLiteral("Warning: HttpSecureProt=\"%1\" allows an outdated TLS version")
                                        .arg(prot.trimmed()));
    });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("Init/"), QStringLiteral("Init unsuccessful!"), 53);
        return false;
    }
    return result;
}

bool CommHttpClienClass::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    const auto failure = RunGuarded([&] {
        if (!moHttp)
            throw RaisedError(Comm_Global, QString(), QStringLiteral("Not initialised"));
        moHttp->setAllowState(piState);
    });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("CommAllow/"),
                      QStringLiteral("CommAllow:\"%1\" unsuccessful!").arg(CommStateToStr(Variant(qint32(piState)))),
                      53);
        return false;
    }
    return true;
}

qint16 CommHttpClienClass::State() const
{
    if (!moHttp) {
        ReportFailure(RaisedError(Comm_Global, QString(), QStringLiteral("Not initialised")),
                      QStringLiteral("CommMainClass_State"), QString(), -1, false);
        return CommOff;
    }
    qint16 s = moHttp->CommState;
    if (moHttp->AllowState() < s)
        s = moHttp->AllowState();
    NotifyHttpState(s);
    return s;
}

void CommHttpClienClass::NotifyHttpState(qint16 piState) const
{
    auto *self = const_cast<CommHttpClienClass *>(this);
    self->OnMonDisplay(MonCommState, Variant(qint32(piState)));
    const qint16 previous = moHttp->CommState;
    moHttp->CommState = piState;
    if (IsReportedCommChange(previous, piState))
        self->ChangeCommState(piState);
}

bool CommHttpClienClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendFrame(psBuffer, piResult, psMonBuffer, true, [&](qint32 &result) {
        HandedOver(result, psBuffer, psMonBuffer);
        moHttp->Send(psBuffer);
    });
}

void CommHttpClienClass::moHttp_OnChangeState(qint16 piCommState)
{
    NotifyHttpState(piCommState);
}

void CommHttpClienClass::moHttp_OnMonDisplayMess(qint32 piLineMessLvl, const QString &psBuffer)
{
    OnMonDisplay(piLineMessLvl, psBuffer);
}

void CommHttpClienClass::moHttp_OnReceived(const QString &psBuffer, const Variant &pvError)
{
    if (pvError.isArray()) {
        const QList<Variant> &e = pvError.elements();
        OnError(qint32(e.value(0).integerValue()),
                ClassName + QStringLiteral("/moHttp_OnReceived/") + e.value(2).toString(), e.value(1).toString(),
                QString(), -1);
        return;
    }
    OnReceived(psBuffer);
}

} // namespace qor
