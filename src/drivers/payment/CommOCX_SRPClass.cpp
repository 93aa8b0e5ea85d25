// The transport over the payment-terminal control.
#include "drivers/payment/CommOCX_SRPClass.h"

#include "actions/ActionAttributes.h"
#include "actions/DataTable.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/payment/PaymentReplies.h"
#include "drivers/payment/TerminalControl.h"
#include "embedded/SrpAdminTable.h"
#include "embedded/SrpResultTable.h"
#include "layers/ParseMainClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <cmath>

namespace qor {

namespace {

const QString Source = QStringLiteral("CommOCX_SRPClass");
// processResult() tells these three results apart and treats other codes as unexpected.
// ResultMoreAuth counts only for CpAuthor and CpSettl; a CpPayOnly that gets it is answered as
// unexpected too.
constexpr qint32 ResultDone = 32, ResultRejected = 33, ResultMoreAuth = 34;

// One row of the command table: the code goes to startAdmin(), and reply decides whether
// processResult() raises an answer once the command has ended.
struct AdminCommand
{
    qint32 code = 0;
    bool reply = false;
};

const QHash<QString, AdminCommand> &adminCommands()
{
    // The table is read once, on the first call, and shared from then on. If a name occurs twice,
    // the later row replaces the earlier one.
    static const QHash<QString, AdminCommand> table = [] {
        QHash<QString, AdminCommand> made;
        for (const QStringList &cells : ReadDataTable(data::SrpAdminTable, data::SrpAdminTableSize)) {
            const QByteArray digits = cells.value(1).toLatin1();
            // The two characters are packed into one number with the first in the high byte: "12"
            // gives 0x31 shifted left by 8 plus 0x32, which is 0x3132. A row whose cell has
            // another length is left out, so its name counts as unknown in adminRequest().
            if (digits.size() == 2)
                made.insert(cells.value(0), {(qint32(digits[0]) << 8) | qint32(digits[1]), cells.value(2) == "Y"});
        }
        return made;
    }();
    return table;
}

QString textOf(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

} // namespace

CommOCX_SRPClass::CommOCX_SRPClass(QObject *parent) : CommMainClass(parent), m_pendingRecord(GlobalActionRecord())
{
    // Both documents get a plain setting here; Init() sets them again from the configuration.
    m_xmlOut.Init(QStringLiteral("N"), true);
    m_xmlIn.Init(QStringLiteral("N"), true);
}

CommOCX_SRPClass::~CommOCX_SRPClass() = default;

qint64 CommOCX_SRPClass::nowMs() const
{
    return EventLoop::current().monotonicMs();
}

QString CommOCX_SRPClass::ResultText(qint32 code)
{
    static const QHash<qint32, QString> texts = [] {
        QHash<qint32, QString> made;
        for (const QStringList &cells : ReadDataTable(data::SrpResultTable, data::SrpResultTableSize))
            made.insert(cells.value(0).toInt(), cells.value(1));
        return made;
    }();
    // The number is added to known texts as well, so a code without a row stays readable on the
    // monitor: 7 would give "Unknown error code (7)".
    return texts.value(code, QStringLiteral("Unknown error code")) + QStringLiteral(" (") + QString::number(code)
           + u')';
}

QString CommOCX_SRPClass::CodeText(qint64 value)
{
    // Only the digits are put in upper case, the prefix is not: 52 gives <0x34> and 171 gives
    // <0xAB>.
    return QStringLiteral("<0x") + QString::number(value, 16).toUpper() + u'>';
}

// Picks one piece of the terminal's semicolon-separated data. Fields count from 1, and a field
// outside the data gives an empty text. The part matters only for fields 1 and 5; for the others
// the whole field comes back, which is why a caller may pass 0.
QString CommOCX_SRPClass::FieldOfLocalModeData(const QString &data, qint32 field, qint32 part)
{
    const QStringList fields = data.split(u';');
    if (field < 1 || field > fields.size())
        return QString();
    const QString &text = fields.at(field - 1);
    if (field == 1) {
        // Field 1 is cut by position: "AB12XYZ" gives "A", "B", "12" and "XYZ" for parts 1 to 4. A
        // text too short for a part gives a shorter or an empty piece.
        switch (part) {
        case 1:
            return text.mid(0, 1);
        case 2:
            return text.mid(1, 1);
        case 3:
            return text.mid(2, 2);
        case 4:
            return text.mid(4);
        default:
            return QString();
        }
    }
    // Field 5 is split after six characters: "123456789" gives "123456" as part 1 and "789" as
    // part 2.
    if (field == 5)
        return part == 1 ? text.left(6) : part == 2 ? text.mid(6) : QString();
    return text;
}

bool CommOCX_SRPClass::createControl()
{
    m_control = CreateTerminalControl();
    return m_control != nullptr;
}

QString CommOCX_SRPClass::readyText() const
{
    // Needs an existing control, so call it only after createControl() returned true.
    return QStringLiteral("SteriaPay OCX (") + m_control->ver() + QStringLiteral(") is ready\r\nBinding type: Late");
}

bool CommOCX_SRPClass::Init(ObjPropertyCol &poComm)
{
    try {
        m_objName = poComm.value(QStringLiteral("ObjName")).toString();
        const ConfObjRef ref(m_objName);
        m_parsePath = GetParsePath(ref);
        const QString commPath = GetCommPath(ref);
        m_fktLogo = ReadConf(m_parsePath, QStringLiteral("FktLogo"));
        m_param = ReadConf(commPath, QStringLiteral("Param"));
        const QString port = ReadConf(commPath, QStringLiteral("Port"));
        const QString options = commPath + QStringLiteral("/OCX_SRP");
        // These two values hold for a network terminal; the serial branch below replaces both from
        // the configuration.
        m_optConfig = 4;
        m_comPort = 0;
        // The parameter selects the kind of link: a text that starts with COM in any case means a
        // serial port, anything else is taken as a host. LOCAL is matched in capitals only.
        if (m_param.left(3).toUpper() == QLatin1String("COM")) {
            m_comPort = qint32(StrToLong(port, 0));
            m_optConfig = ReadConf(options, QStringLiteral("OCX_SRP_OptionalConfigParameter")).toInt();
        } else {
            if (m_param == QLatin1String("LOCAL"))
                m_param = QStringLiteral("127.0.0.1");
            if (port != QLatin1String("9500"))
                m_param += u':' + port;
        }
        const QStringList version = QCoreApplication::applicationVersion().split(u'.');
        m_appVersion
            = AlignRight(QStringLiteral("Y6.") + version.value(0, QStringLiteral("0")) + u'.'
                             + version.value(1, QStringLiteral("0")) + u'.' + version.value(2, QStringLiteral("0")),
                         QStringLiteral("_"), 6, true);
        // Reads a setting that must be a whole number. Another text, or an empty one, raises an
        // error that names the key; the catch below reports it and Init() fails.
        auto number = [&](const char *key) {
            bool ok = false;
            const qint32 value = ReadConf(options, QString::fromLatin1(key), true).trimmed().toInt(&ok);
            if (!ok)
                throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid ") + QLatin1String(key));
            return value;
        };
        m_printWidth = number("OCX_SRP_PrintWidth");
        m_logLevel = number("OCX_SRP_LogLevel");
        const qint32 pollMs = number("OCX_SRP_PollEvents");
        // The timer and its handler are made once, and a repeated Init() only stops it and sets
        // the new interval. The handler catches raised errors itself, so that none of them leaves
        // the timer's callback.
        if (!m_poll) {
            m_poll = EventLoop::current().createTimer();
            m_poll->setTickHandler([this] {
                try {
                    pollTick();
                } catch (const RaisedError &error) {
                    OnError(error.number(), Source + QStringLiteral("/PollTimer/") + error.source(),
                            error.description(), QString(), -1);
                }
            });
        }
        // Polling rests until openConnection() or a started request enables it.
        m_poll->setEnabled(false);
        m_poll->setInterval(pollMs);
        m_lastConnStatus = -1;
        const bool pack = ReadConf(m_parsePath, QStringLiteral("XmlPackEmptyAttr")) != QLatin1String("N");
        m_xmlOut.Init(ReadConf(m_parsePath, QStringLiteral("XmlDecl")), pack);
        m_xmlIn.Init(ReadConf(m_parsePath, QStringLiteral("XmlDecl")), pack);
        // The driver's caches themselves: what it installs is seen here.
        if (ParseMainClass *driver = poComm.object<ParseMainClass>(QStringLiteral("ParseClass"))) {
            m_xmlIn.SetSchemaCache(driver->XmlIn()->SchemaCache());
            m_xmlOut.SetSchemaCache(driver->XmlOut()->SchemaCache());
        }
        // With the allowed state Off as well, State() cannot report more than Off until
        // CommAllow() raises the limit.
        m_commState = CommOff;
        m_commAllow = CommOff;
        // Without a vendor's control this platform cannot reach the
        // terminal: the transport stays Off and says so.
        if (createControl())
            OnMonDisplay(MonMessLvl3, QStringLiteral("Init CommOCX_SRPClass--> ") + readyText());
        else
            OnMonDisplay(MonErrMsg, QStringLiteral("Init CommOCX_SRPClass--> OCX_SRP: ocx not initialized "
                                                   "(no payment-terminal control installed)"));
        // Init succeeds without a control too. State() then gives Off, and openConnection() tries
        // again to create one.
        return true;
    } catch (const RaisedError &error) {
        OnError(error.number(), Source + QStringLiteral("/Init/") + error.source(), error.description(),
                QStringLiteral("Init unsuccessful!"), 53);
        return false;
    }
}

// Shows each state on the monitor but passes on only real changes. It is const because State()
// calls it, hence the casts for the calls that are not.
void CommOCX_SRPClass::setCommState(qint16 state) const
{
    const_cast<CommOCX_SRPClass *>(this)->OnMonDisplay(MonCommState, Variant(qint32(state)));
    const qint16 before = m_commState;
    m_commState = state;
    // A change between Off and Asyn is stored without telling the layer above, as neither state
    // can send. Going from Off over Asyn to Sync therefore raises one change, the one to Sync.
    const bool offAsyn = (before == CommOff && state == CommAsyn) || (before == CommAsyn && state == CommOff);
    if (before != state && !offAsyn)
        const_cast<CommOCX_SRPClass *>(this)->ChangeCommState(state);
}

// Works the state out afresh from the control and the last connection test, and publishes it
// through setCommState(). A query can therefore raise a state change. An open control alone gives
// Asyn; Sync also needs a successful startTestCom.
qint16 CommOCX_SRPClass::State() const
{
    auto self = const_cast<CommOCX_SRPClass *>(this);
    qint16 state;
    if (!m_control) {
        state = CommOff;
        self->OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP - State: Comm.Off / objSteria Is Nothing"));
    } else if (m_control->IsOpen() == 0) {
        state = CommAsyn;
        self->OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP - State: Comm.Asyn / objSteria.IsOpen = 0"));
    } else if (m_lastConnStatus != -1) {
        state = CommSync;
        self->OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP - State: Comm.Sync"));
    } else {
        state = CommAsyn;
        self->OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP - State: Comm.Asyn / miLastConnStatus = -1"));
    }
    // The allowed state is the upper limit, which relies on the constants rising from Off over
    // Asyn to Sync. A tested connection with only Asyn allowed is reported as Asyn.
    state = std::min(state, m_commAllow);
    setCommState(state);
    return state;
}

void CommOCX_SRPClass::openConnection()
{
    try {
        // The control is gone after CommAllow(CommOff) has closed it, so it may have to be created
        // again here.
        if (!m_control) {
            if (!createControl())
                return;
            OnMonDisplay(MonMessLvl3, readyText());
        }
        // Polling stops while the connection is set up, so that no tick acts on a half-made state.
        // It starts again at the end even when opening failed, and the next idle tick then tries
        // once more.
        m_poll->setEnabled(false);
        qint32 code = 0;
        bool opened = true;
        // A connection that is already open skips this part and only gets a new test. Whatever was
        // pending on the closed one is dropped, and the options are set before spOpen().
        if (m_control->IsOpen() == 0) {
            m_pending = false;
            m_lastConnStatus = -1;
            m_control->setOptConfig(m_optConfig);
            OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP: setOptConfig(") + QString::number(m_optConfig) + u')');
            m_control->setPrintWidth(m_printWidth);
            OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP: setPrintWidth(") + QString::number(m_printWidth) + u')');
            code = m_control->spOpen(m_appVersion, m_param, m_comPort, m_logLevel);
            OnMonDisplay(MonMessLvl3, QStringLiteral("OCX_SRP: spOpen(") + m_appVersion + QStringLiteral(", ") + m_param
                                          + QStringLiteral(", ") + QString::number(m_comPort) + QStringLiteral(", ")
                                          + QString::number(m_logLevel) + QStringLiteral(")  -->  Result: ")
                                          + ResultText(code));
            opened = code == 0;
            setCommState(CommAsyn);
        }
        // The test runs only on an open connection with no request at work in the terminal. The
        // state is still Asyn afterwards: the result is fetched by pollTick(), and processResult()
        // then raises the state to Sync.
        if (m_control->isInBankMode() == 0 && m_control->IsOpen() == 1 && opened) {
            m_lastConnStatus = -1;
            code = m_control->startTestCom();
            OnMonDisplay(MonMessLvl3, QStringLiteral("OCX_SRP: startTestCom()  -->  Result: ") + ResultText(code));
            if (code == 0) {
                m_pending = true;
                m_pendingSinceMs = nowMs();
                m_pendingRequest = QStringLiteral("startTestCom");
                // The test is the transport's own request, so no answer goes up for it.
                m_replyExpected = false;
            }
        }
        m_poll->setEnabled(true);
    } catch (const RaisedError &error) {
        OnError(error.number(), Source + QStringLiteral("/OpenConnection"), error.description(), QString(), -1);
    }
}

bool CommOCX_SRPClass::CommAllow(qint16 piState)
{
    try {
        // Asking again for the state already allowed does nothing; in particular it does not
        // reconnect.
        if (piState == m_commAllow)
            return true;
        // The limit is stored before connecting, because State() below caps its result with it.
        m_commAllow = piState;
        if (piState == CommOff) {
            // The timer must stand still first: the wait below pumps the event loop, and a tick in
            // it could reopen the connection that is being closed.
            m_poll->setEnabled(false);
            m_lastConnStatus = -1;
            if (!m_control) {
                OnMonDisplay(MonMessLvl3, QStringLiteral("OCX_SRP: CommAllow() - no valid OCX object"));
            } else if (m_control->IsOpen() != 0) {
                if (m_pending) {
                    const qint32 code = m_control->cancelRequest();
                    OnMonDisplay(MonMessLvl3,
                                 QStringLiteral("OCX_SRP: cancelRequest()  -->  Result: ") + ResultText(code));
                    m_pending = false;
                }
                if (m_control->isInBankMode() == 1) {
                    OnMonDisplay(MonMessLvl3, QStringLiteral("OCX_SRP: wait for pending reply (isInBankMode = 1)"));
                    // Closing waits up to 20 seconds for the terminal to finish its request. The
                    // event loop is pumped meanwhile, so other handlers can run inside this call.
                    // After the deadline the connection is closed all the same.
                    const qint64 deadline = nowMs() + 20000;
                    while (m_control->isInBankMode() != 0 && nowMs() < deadline)
                        EventLoop::current().pump(50);
                    OnMonDisplay(MonMessLvl3, m_control->isInBankMode() == 0
                                                  ? QStringLiteral("OCX_SRP: received pending reply (isInBankMode = 0)")
                                                  : QStringLiteral("OCX_SRP: timeout while waiting for pending reply"));
                }
                const qint32 code = m_control->spClose();
                OnMonDisplay(MonMessLvl3, QStringLiteral("OCX_SRP: spClose()  -->  Result: ") + ResultText(code));
                // The closed control is given up and openConnection() creates a new one. A control
                // that was not open is kept.
                m_control.reset();
            }
            setCommState(CommOff);
            return true;
        }
        if (piState >= CommAsyn) {
            openConnection();
            const qint16 state = State();
            // Asyn is enough for success, since the connection test has only just been started.
            // Sync follows from a later poll.
            return state == CommAsyn || state == CommSync;
        }
        return true;
    } catch (const RaisedError &error) {
        OnError(error.number(), Source + QStringLiteral("/CommAllow/") + error.source(), error.description(),
                QStringLiteral("CommAllow:\"") + CommStateToStr(Variant(qint32(piState)))
                    + QStringLiteral("\" unsuccessful!"),
                53);
        return false;
    }
}

// Drives everything that comes back from the terminal. A pending request is looked after first;
// only an idle tick without a tested connection tries to connect, and with one it does nothing.
void CommOCX_SRPClass::pollTick()
{
    if (!m_control) {
        m_poll->setEnabled(false);
        m_pending = false;
        OnMonDisplay(MonErrMsg, QStringLiteral("OCX_SRP: ocx not initialized (poll timer)"));
        setCommState(CommOff);
        return;
    }
    if (m_pending) {
        // Bank mode 0 while a request is pending means that its result can be fetched. With the
        // state Off the result is left alone.
        if (m_control->isInBankMode() == 0) {
            if (m_commState != CommOff)
                processResult();
        } else if (nowMs() >= m_pendingSinceMs + m_cmdTimeoutS * 1000) {
            // The time-out is checked only while the terminal is still busy, so a finished result
            // is taken even when it is late. With 60 seconds and a start at 5000 ms, the request
            // is given up from 65000 ms on.
            m_pending = false;
            OnMonDisplay(MonErrMsg, QStringLiteral("Command timed out: ") + m_pendingRequest);
        }
        return;
    }
    if (m_lastConnStatus == -1)
        openConnection();
}

// Loads the request, checks it and hands it to the method for its action. Raised errors end in the
// catch below: they set bit 1 of piResult, are reported, and the send is still passed to the base
// class. An empty buffer is refused without any of this.
bool CommOCX_SRPClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    if (!HasValue(Variant(psBuffer)))
        return false;
    bool raiseSend = true;
    try {
        // State() is asked afresh rather than trusting m_commState, as the control may have closed
        // since the last call.
        if (State() != CommSync)
            throw RaisedError(Comm_State, QString(),
                              QStringLiteral("Insufficient CommState:\"") + CommStateToStr(Variant(qint32(m_commState)))
                                  + QStringLiteral("\" to send:\"") + psMonBuffer + u'"');
        m_xmlOut.LoadXml(psBuffer);
        m_xmlOut.SelectRootElement();
        const QString error = m_xmlOut.XmlError();
        if (!error.isEmpty() || m_xmlOut.Xml(false).isEmpty())
            throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid or empty moXmlOut:\"") + error + u'"');
        m_xmlOut.SelectRootElement();
        const QString action = m_xmlOut.GetElementName();
        if (action == QLatin1String("LinkPmsConf")) {
            const QString timeout = m_xmlOut.GetAttrNameValueAsString(QStringLiteral("DefRef1"), QStringLiteral("-1"));
            // A number by the regional settings, rounded and kept in 32
            // bits (one beyond them is the overflow error); one that rounds
            // to 0 or below keeps the time-out.
            const Variant seconds(timeout.trimmed());
            if (HasNumber(seconds, true)) {
                const qint32 whole = RoundToIntegerOrOverflow<qint32>(seconds);
                if (whole > 0)
                    m_cmdTimeoutS = whole;
            }
            const QString separator
                = m_xmlOut.GetAttrNameValueAsString(QStringLiteral("DefRef2"), QStringLiteral("-1"));
            // The attribute lists character codes, and processResult() puts the resulting text
            // between receipt and signature. An empty attribute means no separator.
            m_printSeparator = HasText(Variant(separator)) ? CodesToStr(separator) : QString();
        } else if (action == QLatin1String("CancelRequest")) {
            // A cancel with nothing pending is accepted and does nothing. Otherwise the request
            // counts as ended whatever the control returns, and processResult() will not answer
            // it.
            if (m_pending) {
                const qint32 code = m_control->cancelRequest();
                OnMonDisplay(MonMessLvl3, QStringLiteral("OCX_SRP: cancelRequest()  -->  Result: ") + ResultText(code));
                m_pending = false;
            }
        } else if (action == QLatin1String("CpAuthor") || action == QLatin1String("CpSettl")
                   || action == QLatin1String("CpPayOnly")) {
            // An amount or a start that is refused is answered by a reply record and not by an
            // error, so Send() still returns true for it.
            cardRequest(action, piResult);
        } else if (action == QLatin1String("DataThrough")) {
            // An unknown admin command clears raiseSend; Send() then returns false without passing
            // the send to the base class.
            adminRequest(piResult, raiseSend);
            if (!raiseSend)
                return false;
        } else {
            throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("Unsupported Action:\"") + action + u'"');
        }
        // Bit 0x100 is removed before the base class sees the result, here and after an error:
        // 0x101 becomes 0x1, the other bits stay.
        piResult &= ~0x100;
        CommMainClass::OnSend(psBuffer, piResult, psMonBuffer);
        return true;
    } catch (const RaisedError &error) {
        piResult |= 1;
        OnError(error.number(), Source + QStringLiteral("/Send"), error.description(), QString(), -1);
        piResult &= ~0x100;
        CommMainClass::OnSend(psBuffer, piResult, psMonBuffer);
        return false;
    }
}

// Checks the amount, gives the terminal an earlier transaction's data where needed, and starts the
// transaction. Only a started one becomes pending and is answered later by processResult(); a
// refusal is answered here.
void CommOCX_SRPClass::cardRequest(const QString &action, qint32 &piResult)
{
    Q_UNUSED(piResult);
    ActionRecord request = GlobalActionRecord();
    XmlToActionType(m_xmlOut, request, CharSetArg(m_parsePath));
    const QString total = textOf(request, QStringLiteral("TotalAmount"));
    if (!HasNumber(Variant(total), true))
        return answerAtOnce(request, action, QStringLiteral("UR"), QStringLiteral("Invalid amount."));
    // The amount comes in hundredths of a cent: 12.34 is 123400 and gives 1234 cents, while 0.125
    // is 1250, or 12.5 cents, and rounds to 12.
    const std::optional<qint64> amount = TextToCurrency(total.trimmed());
    // Whole cents, a half to the even neighbour.
    const std::optional<qint32> cents = amount ? RoundToInteger<qint32>(double(*amount) / 100.0) : std::nullopt;
    // Cents that do not fit 32 bits and a text of more than 13 characters are both refused. The
    // length is taken before trimming, so blanks count.
    if (!cents || total.size() > 13)
        return answerAtOnce(request, action, QStringLiteral("UR"), QStringLiteral("Max. amount exceeded."));
    const QString cryptogram = textOf(request, QStringLiteral("Cryptogram"));
    // The Cryptogram must reach the control before startTransaction(). CpAuthor passes it on only
    // together with an AuthNum or a SecondAuth, CpSettl whenever there is one, CpPayOnly not at
    // all.
    if (action == QLatin1String("CpAuthor")) {
        if ((HasText(Variant(textOf(request, QStringLiteral("AuthNum"))))
             || HasText(Variant(textOf(request, QStringLiteral("SecondAuth")))))
            && HasText(Variant(cryptogram)))
            m_control->setTransData(cryptogram);
    } else if (action == QLatin1String("CpSettl") && HasText(Variant(cryptogram))) {
        m_control->setTransData(cryptogram);
    }
    // CpAuthor keeps this type whatever the sign. The other two actions switch to 0x31 for a
    // negative amount and otherwise use 0x35 for CpSettl and 0x30 for CpPayOnly.
    qint32 type = 0x34;
    qint32 value = *cents;
    if (action == QLatin1String("CpSettl"))
        type = value < 0 ? 0x31 : 0x35;
    else if (action == QLatin1String("CpPayOnly"))
        type = value < 0 ? 0x31 : 0x30;
    // Here the type already carries the direction, so the value goes out positive: a CpSettl of
    // -500 cents becomes type 0x31 with 500.
    if (action != QLatin1String("CpAuthor") && value < 0)
        value = -value;
    // At most the last four characters are passed on: "WS00123" gives "0123".
    const QString ws = textOf(request, QStringLiteral("WSNum")).trimmed().right(4);
    const qint32 code = m_control->startTransaction(type, value, 0, 48, ws);
    OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP: startTransaction(") + CodeText(type) + QStringLiteral(", ")
                                  + QString::number(value) + QStringLiteral(", 0, 48, ") + ws
                                  + QStringLiteral(")  -->  Result: ") + ResultText(code));
    if (code != 0)
        return answerAtOnce(request, action, QStringLiteral("RY"), QStringLiteral("Transaction failed."));
    // These fields belong together: pollTick() measures the time-out from the start time, and
    // processResult() chooses the answer by the name and builds it from the record.
    m_pending = true;
    m_pendingSinceMs = nowMs();
    m_pendingRequest = action;
    m_replyExpected = true;
    m_pendingRecord = request;
    m_poll->setEnabled(true);
}

void CommOCX_SRPClass::adminRequest(qint32 &piResult, bool &raiseSend)
{
    Q_UNUSED(piResult);
    ActionRecord request = GlobalActionRecord();
    XmlToActionType(m_xmlOut, request, CharSetArg(m_parsePath));
    QString values;
    for (int i = 1; i <= 5; ++i)
        values += u'<' + textOf(request, QStringLiteral("DefRef") + QString::number(i)) + u'>';
    OnMonDisplay(MonMessLvl4, QStringLiteral("DataThrough-Values: ") + values);
    // A DataThrough for something other than EFT starts nothing but still counts as sent, as
    // raiseSend stays true. An unknown command in DefRef3 below does not.
    if (textOf(request, QStringLiteral("DefRef1")) != QLatin1String("EFT")) {
        OnMonDisplay(MonMessLvl2, QStringLiteral("Received unexpected request (DataThrough->DefRef1)"));
        return;
    }
    const auto it = adminCommands().constFind(textOf(request, QStringLiteral("DefRef3")));
    if (it == adminCommands().cend()) {
        OnMonDisplay(MonMessLvl2, QStringLiteral("Received unexpected request (DataThrough->DefRef3)"));
        raiseSend = false;
        return;
    }
    // Kept for processResult(), which runs the command's result through the monitor in any case
    // but raises an answer only if this is set.
    m_replyExpected = it->reply;
    const qint32 code = m_control->startAdmin(it->code);
    OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP: startAdmin(") + CodeText(it->code)
                                  + QStringLiteral(")  -->  Result: ") + ResultText(code));
    if (code == 0) {
        m_pending = true;
        m_pendingSinceMs = nowMs();
        m_pendingRequest = QStringLiteral("DataThrough");
        m_pendingRecord = request;
        m_poll->setEnabled(true);
    }
}

// Answers without a result from the terminal. It runs inside Send(), so the layer above gets the
// reply before the base class is told of the send.
void CommOCX_SRPClass::answerAtOnce(const ActionRecord &request, const QString &action, const QString &status,
                                    const QString &text)
{
    ActionRecord reply = ReplyFromRequest(request, action);
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    SetRecAttr(reply, QStringLiteral("ClearText"), text);
    raiseReply(reply);
}

void CommOCX_SRPClass::raiseReply(const ActionRecord &reply)
{
    // A record that does not convert raises an error, which the caller's catch reports: Send() for
    // an immediate answer, processResult() for a terminal result.
    if (!ActionTypeToXml(reply, m_xmlIn, CharSetArg(m_parsePath)))
        throw RaisedError(Comm_Global, QString(), QStringLiteral("Error converting ActionType"));
    CommMainClass::OnReceived(m_xmlIn.Xml(true, true));
}

void CommOCX_SRPClass::processResult()
{
    try {
        if (!m_pending) {
            OnMonDisplay(MonMessLvl3, QStringLiteral("OCX_SRP: no pending request - result message will be ignored."));
            return;
        }
        // Cleared before anything can fail or be handed up. An error below then does not bring the
        // same result back at the next tick, and a new request started while the reply is raised
        // keeps its own pending mark.
        m_pending = false;
        const qint32 result = m_control->Result();
        const QString display = m_control->Display();
        OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP - ProcessRequestResult() - request result: ")
                                      + CodeText(result) + QStringLiteral(" (") + display + u')');
        QString receipt = m_control->printNormal();
        const QString signature = m_control->printSignature();
        // The signature slip follows the normal receipt, parted by the separator from LinkPmsConf.
        // Without a receipt it stands alone, with no separator in front.
        if (HasText(Variant(signature)))
            receipt = receipt.isEmpty() ? signature : receipt + m_printSeparator + signature;
        const QString data = m_control->localModeData();
        QString expiry = ExtractChars(FieldOfLocalModeData(data, 8, 0), QStringLiteral("0123456789"), false);
        // Without an expiry in field 8, the current month one year ahead stands in, written as
        // year and month with two digits each.
        if (expiry.isEmpty())
            expiry = EventLoop::current().now().date().addYears(1).toString(QStringLiteral("yyMM"));
        const QString n = m_pendingRequest;
        if (n == QLatin1String("startTestCom")) {
            if (result == ResultDone) {
                OnMonDisplay(MonMessLvl4, QStringLiteral("OCX_SRP - startTestCom successfull"));
                // The status is set before the state, because State() derives Sync from it and
                // would otherwise fall back to Asyn at its next call.
                m_lastConnStatus = result;
                setCommState(CommSync);
            } else {
                OnMonDisplay(MonErrMsg, QStringLiteral("OCX_SRP - startTestCom UNSUCCESSFULL - result: ")
                                            + CodeText(result) + QStringLiteral(" (") + display + u')');
                // With -1 the next idle tick calls openConnection() again, so a failed test is
                // repeated at the poll interval.
                m_lastConnStatus = -1;
            }
        } else if (n == QLatin1String("CpAuthor") || n == QLatin1String("CpSettl") || n == QLatin1String("CpPayOnly")) {
            // The reply starts from the stored request, so attributes not set below keep the
            // values that ReplyFromRequest() gives them.
            ActionRecord reply = ReplyFromRequest(m_pendingRecord, n);
            auto set
                = [&](const char *name, const QString &value) { SetRecAttr(reply, QString::fromLatin1(name), value); };
            if (result == ResultDone) {
                set("AnswerStat", QStringLiteral("OK"));
                set("CardType", m_control->issuer());
                // An authorization returns the terminal's data as Cryptogram, the same attribute
                // that cardRequest() hands to setTransData() for a settlement. The other two
                // actions return the receipt as ClearText instead.
                if (n == QLatin1String("CpAuthor")) {
                    set("ClearText", QString());
                    set("Cryptogram", data);
                    set("CreditcardNum", FieldOfLocalModeData(data, 1, 4));
                    set("AuthNum", FieldOfLocalModeData(data, 5, 2));
                    set("ExpyDate", expiry);
                } else {
                    set("ClearText", receipt);
                    // Card number and expiry are added for CpPayOnly, while a CpSettl reply leaves
                    // both as they came from the request.
                    if (n == QLatin1String("CpPayOnly")) {
                        set("CreditcardNum", FieldOfLocalModeData(data, 1, 4));
                        set("ExpyDate", expiry);
                    }
                }
            } else if (result == ResultRejected) {
                set("AnswerStat", QStringLiteral("UR"));
                set("ClearText", QStringLiteral("Transaction rejected"));
            } else if (result == ResultMoreAuth && n != QLatin1String("CpPayOnly")) {
                set("AnswerStat", QStringLiteral("RY"));
                set("ClearText", QStringLiteral("Additional authorization required"));
            } else {
                set("AnswerStat", QStringLiteral("UR"));
                set("ClearText", QStringLiteral("Unexpected transaction result"));
            }
            raiseReply(reply);
        } else if (n == QLatin1String("DataThrough")) {
            ActionRecord reply = ReplyFromRequest(m_pendingRecord, n);
            if (result == ResultDone)
                SetRecAttr(reply, QStringLiteral("ClearText"), receipt);
            else if (result == ResultRejected)
                OnMonDisplay(MonMessLvl3, QStringLiteral("OCX_SRP - DataThrough - Transaction rejected: ") + display);
            else
                OnMonDisplay(MonMessLvl3,
                             QStringLiteral("OCX_SRP - DataThrough - Unexpected transaction result: ") + display);
            // For a command that expects an answer, one goes up after a rejection too, with its
            // ClearText not replaced by a receipt. For other commands the result shows on the
            // monitor only.
            if (m_replyExpected)
                raiseReply(reply);
        } else {
            OnMonDisplay(MonMessLvl3, QStringLiteral("OCX_SRP - unexpected request (") + n
                                          + QStringLiteral(") - result message will be ignored: ") + CodeText(result)
                                          + QStringLiteral("  Errortext: ") + display);
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), Source + QStringLiteral("/ProcessRequestResult"), error.description(), QString(), -1);
    }
}

} // namespace qor
