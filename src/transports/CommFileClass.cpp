// The file-exchange transport.
#include "transports/CommFileClass.h"

#include "core/ValueTests.h"
#include "core/CodePage.h"
#include "core/CommandLine.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "transports/ExchangeFolder.h"

namespace qor {

namespace {
const QString ClassName = QStringLiteral("CommFileClass");
} // namespace

CommFileClass::CommFileClass(QObject *parent) : CommLinkBase(ClassName, parent) {}

CommFileClass::~CommFileClass() = default;

bool CommFileClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    m_col = &poComm;
    const auto failure = RunGuarded([&] {
        miCommState = CommOff;
        miAllowState = CommOff;
        const QString commPath = LayerCommPath(poComm);
        msPath = NormaliseExchangeFolder(LayerSettings::read(commPath, QStringLiteral("Port")));
        const QString base = LayerSettings::read(commPath, QStringLiteral("Param"));
        CheckExchangeFileName(base, commPath + QStringLiteral("/Param"));
        if (LayerObjName(poComm).left(3) == QLatin1String("QOR")) {
            msRecFile = base + QStringLiteral(".IN");
            msSendFile = base + QStringLiteral(".OUT");
            msStateFile = base + QStringLiteral(".QOR");
        } else {
            msRecFile = base + QStringLiteral(".OUT");
            msSendFile = base + QStringLiteral(".IN");
            msStateFile = base + QStringLiteral(".PMS");
            if (!CheckCmdSwitch(CmdSwitch_Unattended))
                OnError(Comm_Global, ClassName + QStringLiteral("/Init"),
                        QStringLiteral("PMS-Mode for CommFileClass works not always properly"),
                        QStringLiteral("Press \"Retry\" to ignore on own risk"), 53);
        }
        mbCheckState = LayerSettings::read(commPath, QStringLiteral("CheckState")) != QLatin1String("N");
        AttachTimer(moPollTimer, QStringLiteral("FilePoll"), poComm, &CommFileClass::PollTimerTick);
        SetFilePoll(false);
    });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("Init/"), QStringLiteral("Init unsuccessful!"), 53);
        return false;
    }
    ShowInitLine(LayerCommPath(poComm));
    return true;
}

bool CommFileClass::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    if (piState == miAllowState)
        return true;
    miAllowState = piState;
    bool result = false;
    const auto failure = RunGuarded([&] {
        if (piState == CommOff) {
            NotifyCommState(CommOff);
            if (State() == CommOff) {
                SetFilePoll(false);
                result = true;
            }
        } else if (piState > CommOff) {
            if (State() > CommOff) {
                SetFilePoll(true);
                result = true;
            }
        }
    });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("CommAllow/"), QStringLiteral("CommAllow unsuccessful!"), 53);
        return false;
    }
    return result;
}

qint16 CommFileClass::State() const
{
    const auto failure = RunGuarded([&] {
        if (mbCheckState && !ExchangeFileExists(msPath, msStateFile))
            const_cast<CommFileClass *>(this)->SendFile(QString(), msStateFile);
    });
    if (failure) {
        RaisedError report = *failure;
        if (report.number() == Comm_State)
            report = RaisedError(Comm_State, report.source(),
                                 QStringLiteral("Can't open file:\"%1\" (%2)").arg(msStateFile, report.description()));
        ReportFailure(report, QStringLiteral("State/"), QString(), -1);
        NotifyCommState(CommOff);
        return CommOff;
    }
    const qint16 s = CapByAllow(CommSync);
    NotifyCommState(s);
    return s;
}

bool CommFileClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    // The state is not asked: a record is written also while not Sync.
    return SendFrame(psBuffer, piResult, psMonBuffer, false, [&](qint32 &result) {
        SendFile(psBuffer, msSendFile);
        HandedOver(result, psBuffer, psMonBuffer);
    });
}

void CommFileClass::SetFilePoll(bool pbOn)
{
    SwitchTimer(moPollTimer, pbOn, PollIntervalMs);
}

void CommFileClass::PollTimerTick()
{
    BusyScope busy(this);
    if (ExchangeFileExists(msPath, msRecFile))
        Data_Arrival();
}

void CommFileClass::Data_Arrival()
{
    QString text;
    const auto failure = RunGuarded([&] { text = ReceiveFile(msRecFile, true); });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("Data_Arrival/"), QString(), -1);
        return;
    }
    if (!text.isEmpty())
        OnReceived(text);
}

QString CommFileClass::ReceiveFile(const QString &psFileName, bool pbDelete)
{
    try {
        const QString text = StripOneLineEnd(BytesToDeviceString(ReadExchangeFile(msPath, psFileName)));
        if (pbDelete)
            DeleteExchangeFile(msPath, psFileName);
        return text;
    } catch (const RaisedError &error) {
        throw error.withSource(QStringLiteral("ReceiveFile/"));
    }
}

void CommFileClass::SendFile(const QString &psData, const QString &psFileName)
{
    try {
        if (mbCheckState && psFileName == msSendFile) {
            EventLoop &loop = EventLoop::current();
            const qint64 deadline = loop.monotonicMs() + SendWaitMs;
            while (ExchangeFileExists(msPath, msSendFile) && loop.monotonicMs() < deadline)
                loop.pump(50);
            if (ExchangeFileExists(msPath, msSendFile)) {
                const QString old = ReceiveFile(msSendFile, true);
                OnMonDisplay(MonMessLvl2, QStringLiteral("%1 \"%2\" was not properly received by the vendor system")
                                              .arg(msSendFile, old));
            }
        }
        // The check-state file is empty; a record ends in CR LF.
        const QByteArray bytes =
            psFileName == msStateFile ? QByteArray() : DeviceStringToBytes(psData) + QByteArrayLiteral("\r\n");
        WriteExchangeFile(msPath, psFileName, bytes);
    } catch (const RaisedError &error) {
        throw error.withSource(QStringLiteral("SendFile/"));
    }
}

} // namespace qor
