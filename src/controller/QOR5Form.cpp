// The link controller: creation, initialisation, the object's settings, its
// caption and start lines, the small properties and the monitor commands.
#include "controller/QOR5Form.h"
#include "controller/SettingValues.h"

#include "layers/KeptPostings.h"

#include "actions/ActionNames.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/CommandLine.h"
#include "core/EventLoop.h"
#include "core/PrinterInfo.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "core/Rounding.h"
#include "core/SystemInfo.h"
#include "xml/XmlConfigModule.h"
#include "definitions/FramingFactory.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/ReceiveJournalItem.h"
#include "monitor/MonClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <functional>
#include <limits>

namespace qor {

namespace {

// Builds a link object from its property collection and takes it apart again. Init runs in a fixed
// order: names and paths, the layer factory, the queues, the event sinks, the Init of monitor,
// driver, framing and transport, then settings, caption and start lines. Later steps read members
// that earlier ones filled, so the order matters. The property collection is shared: the form
// enters itself, its error object, monitor and layers there for the factory and the layers. Events
// come back through relay objects that the form owns, while display and setError lead to the
// monitor and the error object.
const QString kClass = QStringLiteral("QOR5Form");
const QString kCrLf = QStringLiteral("\r\n");

// The start lines show flags as the fixed words True and False, whatever the language of the
// system.
QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// ---- Event relays: one small sink per layer and queue, all forwarding to
// the controller's handlers ----

class QOR5Form::CommRelay : public CommMainEvents
{
public:
    explicit CommRelay(QOR5Form &form) : f(form) {}
    void ChangeCommState(qint16 piState) override { f.moCommEvt_ChangeCommState(piState); }
    void OnReceived(const QString &psBuffer) override { f.moCommEvt_OnReceived(psBuffer); }
    // The controller takes no part in the transport's send event, so psBuffer and the result pass
    // through here untouched.
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnError(qint32 n, const QString &s, const QString &d, const QString &a, qint32 m) override
    {
        f.moCommEvt_OnError(n, s, d, a, m);
    }
    // Transport lines go straight to the monitor, while the framing's lines pass through a handler
    // of their own in ProtRelay.
    void OnMonDisplay(qint32 t, const Variant &b) override { f.display(t, b); }
    QOR5Form &f;
};

class QOR5Form::ProtRelay : public ProtMainEvents
{
public:
    explicit ProtRelay(QOR5Form &form) : f(form) {}
    void OnSend(const QString &b, qint32 &r, const QString &m) override { f.moProtEvt_OnSend(b, r, m); }
    void OnReceived(const QString &b, bool lock) override { f.moProtEvt_OnReceived(b, lock); }
    void OnError(qint32 n, const QString &s, const QString &d, const QString &a, qint32 m) override
    {
        f.moProtEvt_OnError(n, s, d, a, m);
    }
    // Unlike the other two layers, the framing has its monitor lines handled by
    // moProtEvt_OnMonDisplay, which ProtReInitWaitFor uses as well.
    void OnMonDisplay(qint32 t, const Variant &b) override { f.moProtEvt_OnMonDisplay(t, b); }
    QOR5Form &f;
};

class QOR5Form::ParseRelay : public ParseMainEvents
{
public:
    explicit ParseRelay(QOR5Form &form) : f(form) {}
    void OnSend(const QString &b, qint32 &r, const QString &m) override { f.moParseEvt_OnSend(b, r, m); }
    void OnReceived(XmlDocClass *x) override { f.moParseEvt_OnReceived(x); }
    void OnError(qint32 n, const QString &s, const QString &d, const QString &a, qint32 m) override
    {
        f.moParseEvt_OnError(n, s, d, a, m);
    }
    void OnMonDisplay(qint32 t, const Variant &b) override { f.display(t, b); }
    QOR5Form &f;
};

class QOR5Form::SendQRelay : public QorQueueEvents
{
public:
    explicit SendQRelay(QOR5Form &form) : f(form) {}
    void ReqTimeOut(const Variant &o, double t, const Variant &r, qint32 s) override
    {
        // Time-outs of the send queue belong to the send road, which gets the entry's values
        // unchanged.
        f.m_send.ReqTimeOut(o, t, r, s);
    }
    void IsActive() override { f.m_send.IsActive(); }
    QOR5Form &f;
};

class QOR5Form::RecQRelay : public QorQueueEvents
{
public:
    explicit RecQRelay(QOR5Form &form) : f(form) {}
    // A time-out in the receive queue has no effect here; this queue passes on only its IsActive
    // event, to the receive road.
    void ReqTimeOut(const Variant &, double, const Variant &, qint32) override {}
    void IsActive() override { f.m_receive.QueueActive(); }
    QOR5Form &f;
};

// ---- Creation ----

QOR5Form::QOR5Form(ControllerHost *host, ControllerLayers *layers, QObject *parent)
    : ControlHost(parent),
      m_host(host ? host : &HeadlessControllerHost::instance()),
      m_layers(layers ? layers : &DefinitionLayers::instance()),
      moCommEvt(std::make_unique<CommRelay>(*this)),
      moProtEvt(std::make_unique<ProtRelay>(*this)),
      moParseEvt(std::make_unique<ParseRelay>(*this)),
      m_sendQEvents(std::make_unique<SendQRelay>(*this)),
      m_recQEvents(std::make_unique<RecQRelay>(*this))
{
    // Loading the window: the error object, told its owner.
    moError = new QorErrorClass(this);
    moError->SetObjForm(this);
    // The signal carries references. The direct connection runs the handler inside the emit, while
    // the sender's number and message box value still exist, so the handler works on the originals
    // and not on copies.
    connect(moError, &QorErrorClass::Occurred, this,
            [this](qint32 &number, qint32 &msgBox) { moError_Occurred(number, msgBox); }, Qt::DirectConnection);
}

QOR5Form::~QOR5Form()
{
    // The queues and the monitor go before the collection and the relays
    // they point at. The layers go first, while everything their last
    // reports reach is still in place.
    releaseLayers();
    for (QorQueueClass *queue : {moSendQ, moProtRecQ})
        if (queue) {
            // The sink is taken away before the delete, so a queue that is being destroyed can no
            // longer call a relay.
            queue->SetEvents(nullptr);
            delete queue;
        }
    moSendQ = moProtRecQ = nullptr;
    delete moMon.data();
}

// Runs from the top layer down: driver, framing, transport. The members are QPointers, so a layer
// that is already gone reads as null and is skipped. They are not cleared here; on a repeated
// Init, DefObjLayers overwrites them with the new layers. The destructor uses the same routine.
void QOR5Form::releaseLayers()
{
    // Each layer lets go of its sink itself, after its last report (a
    // framing's records that will now never be sent).
    if (moParse)
        moParse->release();
    if (moProt)
        moProt->release();
    if (moComm)
        moComm->release();
}

MonClass *QOR5Form::Mon() const
{
    return moMon.data();
}

// ---- Init ----

bool QOR5Form::Init(ObjPropertyCol &poCol, bool pbShowFixedErrors)
{
    // Not initialised until the layers are made: an object whose Init fails
    // half-way must never count as alive.
    m_link.Reset();
    try {
        // Names and paths.
        moPropertyCol = poCol;
        // From here on Init works on the form's own copy of the collection. The caller's is
        // replaced by it after the layers were brought up, so an Init that leaves earlier does not
        // hand its entries back.
        msObjName = GetColItem(moPropertyCol, QStringLiteral("ObjName")).toString();
        // The first three characters decide the side: QOR12 gives QOR, a device, and PMS1 gives
        // PMS. isDevice and isPms compare this text, so it must be set before they are asked
        // below.
        msObjType = msObjName.left(3);
        msObjPath = GetObjPath(msObjName);
        msParsePath = GetParsePath(msObjName);

        // Monitor standby level from "+M<n>".
        miMonStbyLevel = 0;
        if (CheckCmdSwitch(CmdSwitch_Minimised)) {
            QString rest = GetCommandLineText().toUpper();
            // Cuts the upper-cased command line at the switch and drops the switch itself, so that
            // the level's digit stands in front for LeadingNumber.
            rest = rest.mid(rest.indexOf(QStringLiteral("+M")));
            rest.remove(QStringLiteral("+M"));
            const double level = LeadingNumber(rest);
            // Only 2 keeps its value; another number other than 0 counts as level 1. So +M2 gives
            // 2, +M5 gives 1, and +M0 leaves the level at 0, which makes SetMonInStby do nothing.
            if (level != 0)
                miMonStbyLevel = level == 2 ? 2 : 1;
        }

        // The multi-PMS routing queue of a device object.
        const qint32 pmsNum = PmsObjectCount(moPropertyCol);
        if (isDevice())
            m_multiPms.Setup(pmsNum);

        // The PMS configurations of both sides and the printers offered.
        m_pmsConf.Reset(qMin<qint16>(GetPrinterList(), 7));

        // The factory step.
        if (!DefObjLayers(moPropertyCol, pbShowFixedErrors))
            return false;

        // The link starts with neither side up.
        m_link.Reset();

        // The working document of link records.
        if (!moXml)
            moXml = std::make_unique<XmlDocClass>();
        moXml->Init(ReadConf(msObjPath + QStringLiteral("/PARSE"), QStringLiteral("XmlDecl")), true);

        // The queues and their timers on this window.
        if (!moSendQ) {
            // The queues are made on the first Init only. A repeated Init keeps them with their
            // sinks, unlike the layers, which are made anew each time.
            moSendQ = new QorQueueClass(this);
            // The object name is part of the timer name, for example timQOR1Qor5FormSendQ, which
            // keeps the timers of different objects apart; the ending does the same for the two
            // queues of one object.
            QString name = QStringLiteral("tim") + msObjName + QStringLiteral("Qor5FormSendQ");
            moSendQ->Init(moPropertyCol, 1000, name);
            moSendQ->SetEvents(m_sendQEvents.get());
            SetColItem(moPropertyCol, Variant::object(moSendQ), QStringLiteral("Qor5FormSendQ"));
        }
        if (!moProtRecQ) {
            moProtRecQ = new QorQueueClass(this);
            QString name = QStringLiteral("tim") + msObjName + QStringLiteral("Qor5FormRecQ");
            moProtRecQ->Init(moPropertyCol, 1000, name);
            moProtRecQ->SetEvents(m_recQEvents.get());
        }

        // Subscriptions.
        moParse->SetParseEvt(moParseEvt.get());
        // The sinks are set again on each Init because DefObjLayers has just made new layers. It
        // happens before the layers' own Init below, so that events they raise while coming up
        // already reach the controller.
        moProt->SetProtEvt(moProtEvt.get());
        moComm->SetCommEvt(moCommEvt.get());

        // The four parts, in their fixed order.
        bool result = true;
        // Opens the configuration node of the part that failed, together with the last error
        // number, so this must be called before another part can report an error of its own.
        auto open = [this](const QString &path, const QString &caption = QString()) {
            m_host->OpenConfNode(path, moError->LastErrorNum(), caption);
        };
        // A layer whose Init raises has failed like one that answers False:
        // its error is reported here and the other layers still come up.
        auto layerUp = [this](const std::function<bool()> &init) {
            try {
                return init();
            } catch (const RaisedError &e) {
                setError(e, kClass + QStringLiteral("/Init/"), QStringLiteral("Init unsuccessful!"));
                return false;
            }
        };
        // A failure makes the result False but does not stop the sequence: the parts after it are
        // still tried, and the settings, caption and start lines follow as well.
        if (!layerUp([&] { return m_layers->InitMonitor(*moMon, moPropertyCol); })) {
            result = false;
            open(GetMonPath(msObjName));
        }
        if (!layerUp([&] { return moParse->Init(moPropertyCol); })) {
            result = false;
            open(msParsePath);
        }
        if (!layerUp([&] { return moProt->Init(moPropertyCol); })) {
            result = false;
            open(GetProtPath(msObjName));
        }
        // Set whether or not the framing's Init succeeded, and before the transport comes up.
        moProt->setLineBusyLimitMs(LineBusyTimeOutSetting(GetProtPath(msObjName)));
        if (!layerUp([&] { return moComm->Init(moPropertyCol); })) {
            result = false;
            const QString commPath = GetCommPath(msObjName);
            bool hotelIdMissing = false;
            bool server = ReadConf(msParsePath, QStringLiteral("FktLogo")) == QStringLiteral("SERV");
            qint32 dbsNum = 0;
            if (server) {
                // For a SERV link the transport's Param is the number of a general database
                // connection: Param 2 leads to the node of connection 2. That node may be the real
                // place of the failure.
                dbsNum = globalDbsNum();
                // Counts as missing only when the object is marked IsVpd and the connection's node
                // holds no VpdHotelId.
                hotelIdMissing = GetColItem(moPropertyCol, QStringLiteral("IsVpd")).boolValue()
                    && !HasValue(Variant(ReadConf(GetGlobalDbsPath(dbsNum), QStringLiteral("VpdHotelId"), true)));
            }
            // A SERV link whose hotel id is missing, or whose last error is DataBase_Global, opens
            // the database connection's node with the error text as caption. All other failures
            // open the transport's own node.
            if (server && (hotelIdMissing || moError->LastErrorNum() == DataBase_Global))
                open(GetGlobalDbsPath(dbsNum), moError->Description());
            else
                open(commPath);
        }

        // The caller's collection is the object's.
        poCol = moPropertyCol;

        // The controller's own settings.
        readSettings();

        // The caption and the start lines of the monitor.
        SetObjCaption();
        writeStartLines();
        // False here still means a fully set up object with at least one part down. A False from
        // DefObjLayers above leaves much earlier, without subscriptions or settings.
        return result;
    } catch (const RaisedError &e) {
        throw e.withSource(kClass + QStringLiteral("/Init/"));
    }
}

bool QOR5Form::DefObjLayers(ObjPropertyCol &poCol, bool pbShowFixedErrors)
{
    QString errDesc;
    // The form and its error object must be in the collection before DeclareObject and the create
    // calls, which receive only this collection to find them by.
    SetColItem(poCol, Variant::object(this), QStringLiteral("ObjForm"));
    SetColItem(poCol, Variant::object(moError), QStringLiteral("QorError"));
    m_layers->DeclareObject(poCol, errDesc, pbShowFixedErrors);
    // The monitor survives a repeated Init, so its log handler is bound once.
    if (!moMon) {
        moMon = new MonClass(this);
        // A log that stops taking lines (a full disk) is an error of the
        // object, reported after the line being written, not inside it.
        moMon->setLogFailureHandler([this](const QString &descr) {
            // The posted call runs later from the event loop, when the form may already be
            // destroyed. The QPointer then reads as null and the report is dropped.
            QPointer<QOR5Form> alive(this);
            EventLoop::current().post([alive, descr] {
                if (alive)
                    alive->setError(Err_Global, kClass + QStringLiteral("/MonClass/WriteLog"), descr,
                                    QStringLiteral("Lines are shown in the monitor only until the log file can be "
                                                   "written again"));
            });
        });
    }
    // The monitor and its parts are entered before DeclareMonitor is called with the collection.
    SetColItem(poCol, Variant::object(moMon), QStringLiteral("MonClass"));
    SetColItem(poCol, Variant::object(moMon->stateBar()), QStringLiteral("MonStateBar"));
    SetColItem(poCol, Variant::object(moMon->box()), QStringLiteral("MonBox"));
    SetColItem(poCol, Variant(), QStringLiteral("CommonDialog"));
    m_layers->DeclareMonitor(poCol, errDesc, pbShowFixedErrors);

    // A repeated Init makes new layers: the old ones go once idle.
    releaseLayers();
    // The new layers are held by unique_ptr until all three calls are done. If a later one raises,
    // those already made are freed and the members are not half replaced.
    std::unique_ptr<ParseMainClass> parse = m_layers->CreateParse(poCol, errDesc, pbShowFixedErrors);
    std::unique_ptr<ProtMainClass> prot = m_layers->CreateProt(poCol, errDesc, pbShowFixedErrors);
    std::unique_ptr<CommMainClass> comm = m_layers->CreateComm(poCol, errDesc, pbShowFixedErrors);
    // Ownership leaves the unique_ptr here. The members only watch the layers, which are let go
    // later through their own release in releaseLayers.
    moParse = parse.release();
    moProt = prot.release();
    moComm = comm.release();
    SetColItem(poCol, Variant::object(moParse), QStringLiteral("ParseClass"));
    SetColItem(poCol, Variant::object(moProt), QStringLiteral("ProtClass"));
    SetColItem(poCol, Variant::object(moComm), QStringLiteral("CommClass"));
    // One layer that could not be made is enough for False. Init then stops before it uses any of
    // the three pointers.
    return moParse && moProt && moComm;
}

void QOR5Form::readSettings()
{
    // The framing's retry on "ENQ retries expired".
    const QString reInit = ReadConf(GetProtPath(msObjName), QStringLiteral("ReInit_On_ExpEnq"));
    // The first letter chooses the mode and the rest is the wait in seconds: Y5 gives mode 2 and 5
    // seconds, X10 gives mode 1 and 10 seconds. Another first letter, or no setting, gives mode 0.
    miReInitOnExpEnq = reInit.startsWith(u'Y') ? 2 : reInit.startsWith(u'X') ? 1 : 0;
    miReInitWait = WholeSetting(LeadingNumber(reInit.mid(1)), 32767.0);

    // The transport buffer file.
    if (comBufferMode()) {
        // The buffer file lies in the log's folder and takes its name from the configuration file.
        // With the log in C:/Log, the configuration C:/Cfg/Site.xml and the object QOR1 it is
        // C:/Log/Site_QOR1.BUF. Both kinds of slash are accepted. Four characters are cut off the
        // end, so the name is expected to have a three-letter extension.
        QString log = moMon->LogFileName(false);
        // Without a slash lastIndexOf gives -1, so slash + 1 is 0 and the folder part stays empty.
        const qsizetype slash = qMax(log.lastIndexOf(u'/'), log.lastIndexOf(u'\\'));
        QString conf = GetConfFileName();
        conf = conf.mid(qMax(conf.lastIndexOf(u'/'), conf.lastIndexOf(u'\\')) + 1);
        msComBufFile = log.left(slash + 1) + conf.left(conf.size() - 4) + QStringLiteral("_") + msObjName
            + QStringLiteral(".BUF");
    }

    // The receive journal, bound once, for a link whose records are kept
    // for the link's return (a peer that does not send a record again once
    // it was acknowledged): the serial transports' buffer mode, or the
    // journal setting of the other transports. What an earlier run, or the
    // object this one replaces, left in it waits for the link to be alive.
    if ((comBufferMode() || RecJournalOn(msObjName)) && !m_recJournal.isOpen()) {
        const QString conf = GetConfFileName();
        QString why;
        int skipped = 0;
        // The journal's name is derived from the configuration file's. Without one nothing is
        // opened and nothing is reported.
        if (!conf.isEmpty() && !m_recJournal.Open(ReceiveJournal::FileName(conf, msObjName), &why, &skipped))
            setError(Parse_Global, kClass + QStringLiteral("/Init"),
                     QStringLiteral("Receive journal not usable: %1").arg(why),
                     QStringLiteral("Records received are kept in memory only"));
        // Tested apart from the result of Open, so unreadable records are reported even when the
        // journal itself could be opened.
        if (skipped > 0)
            setError(Parse_Global, kClass + QStringLiteral("/Init"),
                     QStringLiteral("%1 record(s) in the receive journal \"%2\" could not be read")
                         .arg(skipped)
                         .arg(m_recJournal.fileName()),
                     QString());
        // Only announces the waiting records; none of them is put back at this point.
        if (m_recJournal.waiting() > 0)
            display(MonMessLvl2, QStringLiteral("%1 record(s) of the receive journal wait for the link: %2")
                                     .arg(m_recJournal.waiting())
                                     .arg(m_recJournal.fileName()));
    }

    // The driver option node.
    msDrvOptPath = msParsePath + QStringLiteral("/") + ReadConf(msParsePath, QStringLiteral("FktLogo"), true);
    // Read from the option node just built, which is the parse node plus the FktLogo as its last
    // step. Only an exact capital Y switches it on.
    mbSingleThread = ReadConf(msDrvOptPath, QStringLiteral("SingleThread"), true) == QStringLiteral("Y");
    m_pmsConf.SetPaths(msObjPath, msDrvOptPath);

    if (isDevice()) {
        // The check's postings are kept beside the configuration, so that
        // a rebuild or a restart still knows them.
        const QString conf = GetConfFileName();
        // Without a configuration file name there is no place to derive for the kept postings, so
        // an empty file name is passed.
        m_dblPost.ReadSettings(msDrvOptPath, conf.isEmpty() ? QString() : KeptPostingsFile(conf, msObjName));

        // Request time-outs of payment and door-lock requests.
        m_pmsConf.ReadRequestTimeOuts();
    }

    // Cross postings.
    m_multiPms.ReadCrossPosting(msObjPath, isDevice());

    // Whether the object is required, and how (synchronous or not).
    const QString required = ReadConf(msObjPath, QStringLiteral("Required"));
    // N gives -2, ASYNC gives -1, and anything else, a missing entry included, gives 0. The test
    // for asynchronous PMS links below depends on the -1.
    miRequired = required == QStringLiteral("N") ? -2 : required == QStringLiteral("ASYNC") ? -1 : 0;

    // An asynchronous PMS link names its in-line schema object.
    if (isPms() && miRequired == -1) {
        // Both errors below are raised, not reported, so they leave through Init although the
        // layers are already up. The value read is itself a configuration path: it must lead to a
        // node with an FktLogo, and that node must not have InLineSchema set to N.
        const QString p = ReadConf(msObjPath, QStringLiteral("InLineSchema"));
        if (p.isEmpty() || !ConfExist(p, QStringLiteral("FktLogo")))
            throw RaisedError(Config_Global, QString(),
                              msObjName + QStringLiteral(" object invalid") + kCrLf
                                  + QStringLiteral(" You must define a valid QOR object in the \"")
                                  + m_host->ConfigXmlName() + QStringLiteral("\" XmlPath:<") + msObjPath
                                  + QStringLiteral("/InLineSchema/>-Attribute!"));
        if (ReadConf(p, QStringLiteral("InLineSchema")) == QStringLiteral("N"))
            throw RaisedError(Config_InvValue, QString(),
                              QStringLiteral("Object not found") + kCrLf
                                  + QStringLiteral(" You must define an <InLineSchema>-Element in: \"")
                                  + m_host->ConfigXmlName() + QStringLiteral("\" XmlPath:<") + GetObjPath(p)
                                  + QStringLiteral("/> if you want connect ASYNC!"));
    }

    // The link-alive time-out of a device object.
    miLaTimeOut = 3;
    // The setting is in milliseconds and the member in seconds: 5000 gives 5. A PMS object, or a
    // device whose value is not a number, keeps 3.
    if (isDevice()) {
        const QString la = ReadConf(msParsePath, QStringLiteral("LA_TimeOut"), true);
        if (HasNumber(Variant(la), true))
            miLaTimeOut = WholeSetting(Variant(la).numericForm().value_or(0.0) / 1000.0, 32767.0);
    }
}

// Puts the caption together piece by piece, and a piece that cannot be read is left out. With
// ObjCaption Lobby, FktLogo ABC, Layer1 RS232, Port 1 and Param 9600 it becomes [Lobby] ->
// ABC/RS232=1:9600. It needs msDrvOptPath, so readSettings must have run before.
void QOR5Form::SetObjCaption()
{
    // Turns a raised error into ok = false. The flag is never set back to true here, so the caller
    // does that before it uses the same flag again.
    auto read = [](const QString &path, const QString &attr, bool &ok) -> QString {
        try {
            return ReadConf(path, attr);
        } catch (const RaisedError &) {
            ok = false;
            return QString();
        }
    };
    bool ok = true;
    QString caption;
    const QString objCaption = read(msObjPath, QStringLiteral("ObjCaption"), ok);
    if (ok)
        caption = QStringLiteral("[") + objCaption.left(20) + QStringLiteral("]");
    ok = true;
    const QString fktLogo = read(msParsePath, QStringLiteral("FktLogo"), ok);
    bool qorNumOk = true;
    const QString qorNum = read(msDrvOptPath, QStringLiteral("QorNum"), qorNumOk);
    const QString commPath = msObjPath + QStringLiteral("/COMM");
    // A SERV link shows its number and message queue type. If QorNum cannot be read, it falls back
    // to the plain form that other links get.
    if (ok && fktLogo == QStringLiteral("SERV") && qorNumOk) {
        caption += QStringLiteral(" -> ") + fktLogo + QStringLiteral("(") + qorNum + QStringLiteral(")/");
        bool portOk = true;
        const QString tcpPort = read(commPath + QStringLiteral("/DBS"), QStringLiteral("MsqTcpPort"), portOk);
        // A numeric MsqTcpPort selects the TCP text; an unreadable, empty or non-numeric one shows
        // the MSMQ text instead.
        if (portOk && HasNumber(Variant(tcpPort), false))
            caption += QStringLiteral("MsqType=TCP:") + tcpPort + QStringLiteral("/");
        else
            caption += QStringLiteral("MsqType=MSMQ:private$/");
    } else if (ok) {
        caption += QStringLiteral(" -> ") + fktLogo + QStringLiteral("/");
    }
    for (const auto &[attr, after] : {std::pair{QStringLiteral("Layer1"), QStringLiteral("=")},
                                      std::pair{QStringLiteral("Port"), QStringLiteral(":")},
                                      std::pair{QStringLiteral("Param"), QString()}}) {
        ok = true;
        const QString v = read(commPath, attr, ok);
        if (ok)
            caption += v + after;
    }
    msCaption = caption;
    // Kept as a Qt property too, so that code knowing the form only as a QObject can read the
    // caption.
    setProperty("Caption", caption);
}

void QOR5Form::writeStartLines()
{
    QString desc;
    try {
        // An error in looking up the description must not stop the start: the line is then written
        // with an empty description.
        desc = ObjLongDesc();
    } catch (const RaisedError &) {
    }
    const ServiceStartFlags flags = m_host->StartFlags();
    QString line = msObjName + QStringLiteral(" \"") + desc + QStringLiteral("\" started via \"")
        + GetCommandLineText() + QStringLiteral("\"");
    if (!flags.runAsApplication)
        line += QStringLiteral(" as Qor5Service");
    display(MonMessLvl2, line);

    bool supported = true;
    bool kernel6 = false;
    const QString os = GetOsVersion(supported, kernel6);
    // Only a line in the monitor; the start goes on.
    if (!supported)
        display(MonErr, QStringLiteral("Not supported Operating System detected!"));

    line = QStringLiteral("WinOs: ") + os + QStringLiteral(" / LocalPcName:\"") + GetMachineName()
        + QStringLiteral("\" / Qor5 V") + QStringLiteral(QOR_VERSION_TEXT) + QStringLiteral(" / ServiceInfo: Inst=")
        + boolText(flags.installed) + QStringLiteral(" Run=") + boolText(flags.running) + QStringLiteral(" Start=")
        + boolText(flags.startedAsService) + QStringLiteral(" RunAsAppl=") + boolText(flags.runAsApplication)
        + QStringLiteral(" / QorAction(Tlb) V") + GetColItem(moPropertyCol, QStringLiteral("QorActionVer")).toString()
        + QStringLiteral(" / QorBusi V") + GetColItem(moPropertyCol, QStringLiteral("QorBusiVer")).toString();
    const Variant cpuWait = GetColItem(moPropertyCol, QStringLiteral("WaitForCpuUsageSec"));
    // Shown only for a number above 0; a missing or non-numeric entry counts as 0 and is left out.
    if (cpuWait.numericForm().value_or(0) > 0)
        line += QStringLiteral(" / WaitForCpuUsage:") + cpuWait.toString() + QStringLiteral("sec");
    display(MonMessLvl2, line);

    display(MonMessLvl2, QStringLiteral("Regional Setting used by application: OsLang=\"") + GetLangAbbrev()
                   + QStringLiteral("\" / OsCurrSymbol=\"") + GetCurrSymbol() + QStringLiteral("\" / OsCurrSep=\"")
                   + GetCurrSeparator() + QStringLiteral("\" / OsCurrDigits=\"") + GetCurrDigits()
                   + QStringLiteral("\" / OsNumSep=\"") + GetNumSeparator() + QStringLiteral("\" / OsNumDigits=\"")
                   + GetNumDigits() + QStringLiteral("\""));
    if (m_host->ConfigMode())
        display(MonMessLvl1, QStringLiteral("ConfigMode enabled!"));
}

// ---- Error display ----

void QOR5Form::moError_Occurred(qint32 &, qint32 &piMsgBox)
{
    // The monitor gets the message first, before the user may be asked.
    display(MonErrMsg, moError->ErrMsg());
    // A negative value means no question to the user. It is the default of setError, so an error
    // asks only when its caller gives a message box value.
    if (piMsgBox >= 0)
        moError->AskUser(piMsgBox, QStringLiteral("Error in [QOR5/") + msObjName + QStringLiteral("]"));
}

// ---- Window ----

bool QOR5Form::CanUnload() const
{
    // The request is a set of bits, so the shut-down bit is tested alone: a request that asks only
    // for a restart does not keep the window open.
    return !((m_host->StartStopReq() & StopShutDown) && m_host->GetServiceState() == 4);
}

void QOR5Form::WindowActivated(bool pbMinimised)
{
    if (pbMinimised)
        m_host->ClickForm(*this);
}

QString QOR5Form::MonBoxToolTip(const QString &psSelected)
{
    // Only the first 40 characters are converted, which keeps the tip short for a long selection.
    const QString first = psSelected.left(40);
    if (first.isEmpty())
        return QStringLiteral("Select Text to show HexCode!");
    return QStringLiteral("HexCode: ") + StrToHex(first, false, QStringLiteral("["), QStringLiteral("]"));
}

// ---- Object properties ----

qint32 QOR5Form::ObjNum() const
{
    bool ok = false;
    // The digits follow the three letters of the type: QOR12 gives 12. A name without a whole
    // number there raises an error instead of giving 0.
    const qint32 n = msObjName.mid(3).toInt(&ok);
    if (!ok)
        throw RaisedError(System_IncompatibleType, kClass + QStringLiteral("/ObjNum"), QStringLiteral("Type mismatch"));
    return n;
}

QString QOR5Form::ObjLongDesc() const
{
    // Reads the configuration on each call and lets its errors through, so a caller that must go
    // on has to catch them, as writeStartLines does.
    return GetFktLogoDesc(ReadConf(GetParsePath(msObjName), QStringLiteral("FktLogo")));
}

QString QOR5Form::ObjInterfaceFamily() const
{
    XmlDocClass *desc = moParse ? moParse->XmlLinkDescription() : nullptr;
    if (!desc)
        return QString();
    try {
        // The document is the driver's own and may stand on another element, so the root is
        // selected before its attribute is read. The selection stays moved afterwards.
        desc->SelectRootElement();
        const Variant family = desc->GetAttrNameVal(QStringLiteral("InterfaceFamily"));
        return HasValue(family) ? family.toString() : QString();
    } catch (const RaisedError &) {
        return QString();
    }
}

QString QOR5Form::LogFileName() const
{
    return moMon ? moMon->LogFileName(false) : QString();
}

bool QOR5Form::ProtReInitWaitFor(const QString &psTypeDescr)
{
    auto stopAsked = [this] { return (m_host->StartStopReq() & (StopShutDown | StopRestart)) != 0; };
    if (miReInitWait > 0) {
        moProtEvt_OnMonDisplay(MonMessLvl3, QStringLiteral("Waiting for ") + psTypeDescr + QStringLiteral(": ProtReInitWait = ")
                                      + QString::number(miReInitWait) + QStringLiteral("sec."));
        // Waits in steps of 100 ms, ten to a second: a wait of 5 makes 50 steps. Pumping lets
        // events run, so a stop request can arrive meanwhile and ends the wait within about one
        // step.
        for (qint32 i = 0; i < miReInitWait * 10; ++i) {
            EventLoop::current().pump(100);
            if (stopAsked())
                break;
        }
    }
    // False tells the caller not to start again, because a shut-down or restart is asked for. This
    // is checked even when no wait is set.
    return !stopAsked();
}

void QOR5Form::CloseMon(bool pbWriteLogOnly)
{
    if (!moMon)
        return;
    // Errors raised by the monitor are dropped, so closing or writing the log cannot break off the
    // caller's own work.
    try {
        if (pbWriteLogOnly)
            moMon->WriteLog(QString(), QString());
        else
            moMon->Closed();
    } catch (const RaisedError &) {
    }
}

void QOR5Form::MonWriteLog()
{
    CloseMon(true);
}

bool QOR5Form::MonInStby() const
{
    return moMon && moMon->MonInStby() > 0;
}

void QOR5Form::SetMonInStby(bool pbMonInStby)
{
    // Without a level from the command line there is no standby, and requests in both directions
    // are ignored.
    if (miMonStbyLevel < 1 || !moMon)
        return;
    try {
        // Standby is entered with the level 1 or 2 that Init read; 0 leaves it.
        moMon->SetMonInStby(pbMonInStby ? miMonStbyLevel : 0);
    } catch (const RaisedError &) {
    }
}

void QOR5Form::ShowMonText(qint32 messType, const QString &text)
{
    display(messType, text);
}

// ---- Helpers ----

void QOR5Form::display(qint32 piMessType, const Variant &value)
{
    // The signal comes first and does not depend on the monitor, so views also get lines shown
    // before the monitor is made or after it is gone.
    emit monitorLine(piMessType, value);
    if (moMon)
        moMon->Display(piMessType, value);
}

void QOR5Form::setError(qint32 number, const QString &source, const QString &descr, const QString &action,
                        qint32 msgBox)
{
    moError->SetError(number, source, descr, action, msgBox);
}

void QOR5Form::ReportError(qint32 number, const QString &source, const QString &descr, const QString &action,
                           qint32 msgBox)
{
    setError(number, source, descr, action, msgBox);
}

XmlDocClass *QOR5Form::DriverXmlOut() const
{
    // Null while there is no driver, before Init or after the layer is gone, so callers must test
    // it. The document stays the driver's. The same holds for the two methods that follow.
    return moParse ? moParse->XmlOut() : nullptr;
}

XmlDocClass *QOR5Form::DriverXmlIn() const
{
    return moParse ? moParse->XmlIn() : nullptr;
}

XmlDocClass *QOR5Form::DriverLinkDescription() const
{
    return moParse ? moParse->XmlLinkDescription() : nullptr;
}

void QOR5Form::RedeclareObject()
{
    QString err;
    m_layers->DeclareObject(moPropertyCol, err, false);
    m_host->ReopenSelectedConfNode();
}

bool QOR5Form::PrintReceipt(const QString &psText, const QString &psWSNum, const QString &psTitle)
{
    // PrintOut takes the port by reference and may change it, so it needs a variable of its own.
    // The changed value is not used afterwards.
    Variant port(qint32(0));
    return PrintOut(Variant(psText), port, Variant(psWSNum), psTitle);
}

void QOR5Form::TransportDidNotOpen(const QString &psCommPath, qint32 piErrNum, bool pbWait)
{
    // When the host confirms the init request, a restart is asked for instead of opening the
    // transport's node.
    if (m_host->CheckInitReq(1))
        m_host->RequestRestart();
    else
        OpenConfNode(psCommPath, piErrNum, QString(), pbWait);
}

void QOR5Form::RefreshConfNode(const QString &psPath)
{
    m_host->RefreshConfNode(psPath);
}

void QOR5Form::OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption, bool pbWait)
{
    if (pbWait)
        m_host->OpenConfNodeAndWait(psPath, piErrNum, psCaption);
    else
        m_host->OpenConfNode(psPath, piErrNum, psCaption);
}

void QOR5Form::setError(const RaisedError &e, const QString &source, const QString &action)
{
    // Puts the place that caught the error in front of the error's own source, so the report shows
    // the path it took.
    setError(e.number(), source + e.source(), e.description(), action);
}

qint32 QOR5Form::replyWaitSeconds() const
{
    // At most 10 seconds, however long the framing's reply time-out is; 0 when there is no
    // framing.
    return qMin<qint32>(moProt ? moProt->ReplyTimeOut() : 0, 10);
}

qint32 QOR5Form::refNumLimit() const
{
    // A limit beyond 32 bits is never reached: it takes the largest one.
    return RoundToIntegerWithin<qint32>(m_refNum.number(msObjPath)).value_or(0);
}

qint32 QOR5Form::globalDbsNum() const
{
    // A Param that is not a number gives connection 0.
    return WholeSetting(Variant(ReadConf(GetCommPath(msObjName), QStringLiteral("Param"))).numericForm().value_or(0.0),
                        2147483647.0);
}

bool QOR5Form::comBufferMode() const
{
    // Asked from the collection each time, not stored; a missing entry counts as off.
    return GetColItem(moPropertyCol, QStringLiteral("COM_BufferMode")).toString() == QStringLiteral("Y");
}

qint64 QOR5Form::comBufferLimit() const
{
    constexpr qint64 MiB = 1024 * 1024;
    // Rounded half to even; a size whose bytes do not fit 64 bits takes the
    // largest that does, and one below 1 MiB or no number the default.
    const std::optional<qint64> mb = RoundToIntegerWithin<qint64>(
        GetColItem(moPropertyCol, QStringLiteral("COM_BufferMaxMB")), 0, std::numeric_limits<qint64>::max() / MiB);
    // A setting of 8 gives 8388608 bytes; 0 or a text gives the 64 MiB default, 67108864 bytes.
    // The bound in the rounding above keeps this multiplication from overflowing.
    return mb && *mb >= 1 ? *mb * MiB : 64 * MiB;
}

bool QOR5Form::WaitForQueue(qint32 piTimeOut, QorQueueClass &poQueue, qint32 piCount, qint32 piState)
{
    // The time-out is held between 0 and 10 seconds: 30 becomes 10, and a negative one becomes 0,
    // which still checks the queue once.
    const qint64 end = EventLoop::current().monotonicMs() + qint64(qBound(0, piTimeOut, 10)) * 1000;
    QPointer<QorQueueClass> queue(&poQueue);
    for (;;) {
        // Events run during the pump below and may delete the queue, so the pointer is tested anew
        // in each round.
        if (!queue)
            return false;
        Variant obj, ref;
        qint32 state = piState;
        // The count must match exactly; more entries than piCount do not end the wait. The check
        // stands before the time test, so the queue is looked at once more after the last pump.
        if (queue->GetQueue(obj, ref, state, piState) == piCount)
            return true;
        if (EventLoop::current().monotonicMs() >= end)
            return false;
        EventLoop::current().pump(10);
    }
}

QString QOR5Form::GetLinkDescriptionXml() const
{
    XmlDocClass *desc = moParse ? moParse->XmlLinkDescription() : nullptr;
    if (!desc)
        return QString();
    try {
        // An error while writing the text gives the same empty result as a missing description, so
        // the caller cannot tell the two apart.
        return desc->Xml(false);
    } catch (const RaisedError &) {
        return QString();
    }
}

} // namespace qor
