// The main window's link supervision: the ceilings that follow every change
// of an object's link state, the end of all links, and the one-second state
// timer that carries out the queued stop and restart requests and watches
// how long the links have gone without coming alive.
#include "app/MainController.h"

#include "controller/QOR5Form.h"
#include "core/CommandLine.h"
#include "core/EventLoop.h"
#include "monitor/LinkStateNames.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "server/CommDbsGlobalClass.h"
#include "xml/XmlConfigModule.h"

#include <QPointer>

#include <utility>

namespace qor {

bool MainController::AllLinksAtLeast(const std::vector<QOR5Form *> &poForms, qint32 piLevel)
{
    bool reached = false;
    for (QOR5Form *form : poForms) {
        // A link whose end waits counts with what its waiting ceilings
        // will leave of it.
        const qint32 state = form->LinkStateLeft();
        if (state < piLevel && (form->Required() == -1 || form->Required() == 0))
            return false;
        if (state >= piLevel)
            reached = true;
    }
    return reached;
}

void MainController::refreshIcon()
{
    mbLinksUp = AllLinksAtLeast(PmsForms(), LinkAlive) && AllLinksAtLeast(QorForms(), LinkAlive);
}

void MainController::afterEvent(std::function<void()> fn)
{
    // A layer that reports its fall from inside its own event (a socket's
    // disconnect) must not see its objects deleted by the waits of the
    // termination while that event is still on the stack. The end of all
    // links is under way from here all the same: until the rule's
    // termination has begun, every change is its own, as it would be had
    // the rule ended the links at once.
    QPointer<MainController> self(this);
    ++miPendingTerminations;
    const quint32 unloads = miUnloads;
    EventLoop::current().post([self, unloads, fn = std::move(fn)]() mutable {
        // The objects the rule was for are gone: an unload let go of its
        // ask (and of the gate).
        if (!self || self->miUnloads != unloads)
            return;
        --self->miPendingTerminations;
        // Only an unload ends the links while a rule waits for its turn
        // (the links stay terminating after it until the next build).
        if (self->mbFinalUnload || self->mbLinksTerminating)
            return;
        // The termination comes next, with no event in between.
        fn();
        self->refreshIcon();
    });
}

bool MainController::EndOfAllLinksUnderWay() const
{
    return mbLinksTerminating || miPendingTerminations > 0;
}

void MainController::ChangeLinkState(QOR5Form &poSource, qint32 piState)
{
    // A change inside an end of all links (from a rule's ask until the
    // termination returns), and one of an object whose end that
    // termination asked for and which waits for the object's own send, are
    // the termination's own. Every other object's changes go through the
    // rules at once.
    if (EndOfAllLinksUnderWay() || poSource.TerminationOwnsChanges())
        return;
    const bool sourceIsPms = poSource.ObjType() == QStringLiteral("PMS");
    auto allPms = [this](qint32 level) { return AllLinksAtLeast(PmsForms(), level); };
    auto allQor = [this](qint32 level) { return AllLinksAtLeast(QorForms(), level); };
    QPointer<QOR5Form> source(&poSource);

    switch (piState) {
    case LinkCommOff:
    case LinkProtFail:
        poSource.SetLinkAllow(LinkCommOff);
        if (allPms(LinkAlive) && allQor(LinkAlive)) {
            // Everything else is up: the failed object reconnects alone.
            poSource.SetLinkAllow(LinkCommOn);
        } else {
            // Ending all links waits for their answers; that runs once the
            // failed object's own event has finished.
            afterEvent([this, source, piState] {
                TerminateAllLinks(false, false, LinkCommOff, LinkCommOn);
                if (piState == LinkProtFail && source)
                    source->ProtReInitWaitFor(QStringLiteral("ReInit"));
                if (!(StartStopReq() & StopShutDown)) {
                    miInitReq = 15;
                    miStartStopReq = StopTerminateLinks | StopRestart | StopUnloadObjects | StopCloseMonitors;
                }
            });
        }
        break;
    case LinkCommOn:
        poSource.SetLinkAllow(LinkStart);
        break;
    case LinkEnd:
        if (allPms(LinkAlive) && allQor(LinkAlive)) {
            poSource.SetLinkAllow(sourceIsPms ? LinkStart : LinkCommOn);
        } else {
            afterEvent([this] {
                TerminateAllLinks(false, false, LinkCommOff, LinkCommOff);
                for (QOR5Form *pms : PmsForms())
                    pms->SetLinkAllow(pms->LinkAllowLeft() == LinkEnd ? LinkStart : LinkCommOn);
            });
        }
        break;
    case LinkStart:
        if (allPms(LinkStart) && allQor(LinkAlive)) {
            if (poSource.LinkState() >= LinkStart)
                poSource.SetLinkAllow(LinkAlive);
        } else if (sourceIsPms && allPms(LinkStart)) {
            if (poSource.LinkAllow() == LinkAlive)
                poSource.SetLinkAllow(LinkAliveReq);
            // The device links wait at CommOn while the PMS links start.
            for (QOR5Form *qor : QorForms())
                qor->SetLinkAllow(LinkCommOn);
        } else if (!sourceIsPms && allQor(LinkStart)) {
            for (QOR5Form *pms : PmsForms())
                pms->SetLinkAllow(LinkAlive);
            if (source && allPms(LinkStart) && allQor(LinkAlive))
                source->SetLinkAllow(LinkAlive);
        }
        break;
    case LinkAlive:
        if (sourceIsPms && allPms(LinkAlive)) {
            for (QOR5Form *qor : QorForms())
                if (qor->LinkStateLeft() >= LinkStart)
                    qor->SetLinkAllow(LinkAlive);
            // What a device link kept because the PMS side could not take
            // it goes again now, not only when that device link falls and
            // comes back.
            for (QOR5Form *qor : QorForms())
                qor->PmsLinksAlive();
        } else if (!sourceIsPms && allPms(LinkAlive)) {
            for (QOR5Form *pms : PmsForms())
                pms->DeviceLinkAlive();
        }
        break;
    default:
        break;
    }
    refreshIcon();
}

void MainController::TerminateAllLinks(bool pbCloseMon, bool pbUnLoadObj, qint32 piQorLinkState, qint32 piPmsLinkState)
{
    mbObjectsBuilt = !pbUnLoadObj;
    mbLinksTerminating = true;
    auto endSide = [&](std::vector<std::unique_ptr<QOR5Form>> &forms, qint32 ceiling) {
        for (std::unique_ptr<QOR5Form> &form : forms) {
            if (!form)
                continue;
            QPointer<QOR5Form> guard(form.get());
            // An object whose end already waits behind its own send ends
            // with that end: a second one is asked only when the ceilings
            // waiting would leave the link above End.
            try {
                if (form->LinkStateLeft() > LinkEnd)
                    form->SetLinkAllow(LinkEnd);
            } catch (const RaisedError &) {
            }
            try {
                if (guard && ceiling == LinkCommOff)
                    guard->SetLinkAllow(LinkCommOff);
            } catch (const RaisedError &) {
            }
            // The end of an object whose own send is under way, on the
            // stack below this termination, follows once that send is
            // through (or its bound ran): until every ceiling waiting there
            // has followed, the object's changes are still this
            // termination's own. A second termination lowers the mark.
            if (guard && guard->LinkAllowWaits())
                guard->MarkTerminationEnd(ceiling == LinkCommOff ? LinkCommOff : LinkEnd);
            if (guard && pbCloseMon)
                guard->CloseMon(false);
        }
    };
    // Device objects first, then the PMS objects.
    endSide(m_qorForms, piQorLinkState);
    endSide(m_pmsForms, piPmsLinkState);
    if (pbUnLoadObj) {
        // The objects (with their layers and the host windows of their TCP
        // servers) go once no call of theirs is on the stack.
        for (auto *forms : {&m_qorForms, &m_pmsForms})
            for (std::unique_ptr<QOR5Form> &form : *forms) {
                form->ReleaseJournal();
                EventLoop::current().releaseLater(form.release());
            }
        m_qorForms.clear();
        m_pmsForms.clear();
        m_qorLocks.clear();
        m_pmsLocks.clear();
        // A rule still waiting for its turn was for these objects.
        miPendingTerminations = 0;
        ++miUnloads;
    } else {
        mbLinksTerminating = false;
    }
    refreshIcon();
}

bool MainController::WriteLogAll()
{
    for (auto *forms : {&m_qorForms, &m_pmsForms})
        for (std::unique_ptr<QOR5Form> &form : *forms)
            form->MonWriteLog();
    return false;
}

void MainController::carryOutStop(qint32 piReq, bool pbRestart)
{
    miStateTimerBusy = pbRestart ? StopRestart : StopShutDown;
    if (piReq & StopTerminateLinks) {
        // Each object's end waits at most its reply time; the log says how
        // long the whole took.
        const qint64 start = EventLoop::current().monotonicMs();
        if (m_service)
            m_service->Log((pbRestart ? QStringLiteral("ReStart") : QStringLiteral("ShutDown"))
                           + QStringLiteral(": terminating all links"));
        TerminateAllLinks(piReq & StopCloseMonitors, piReq & StopUnloadObjects, LinkCommOff, LinkCommOff);
        if (m_service)
            m_service->Log(
                QStringLiteral("All links terminated after %1 ms").arg(EventLoop::current().monotonicMs() - start));
    }
    miStartStopReq = 0;
    if (pbRestart) {
        qint32 word = InitRebuild;
        if (miInitReq & InitIncomplete)
            word = miInitReq | InitRebuild;
        miStateTimerBusy = 0;
        Init(word);
        return;
    }
    mbFinalUnload = true;
    miStateTimerBusy = 0;
    if (moStateTimer)
        moStateTimer->setEnabled(false);
    emit finished();
}

void MainController::StateTimerTick()
{
    if (mbFinalUnload)
        return;
    try {
        // A service asked to stop, or to shut down while it runs, stops the
        // service first.
        if (!m_startFlags.runAsApplication && m_service) {
            const qint32 state = m_service->State();
            if (state == 3 || (state == 4 && (miStartStopReq & StopShutDown)))
                miStartStopReq |= StopService;
        }
        if (m_service)
            m_service->Alive();
        const qint32 req = miStartStopReq;
        if (req & StopService) {
            miStartStopReq &= ~StopService;
            if (m_service)
                m_service->Stop();
            miStartStopReq |= StopTerminateLinks | StopShutDown | StopUnloadObjects | StopCloseMonitors;
            return;
        }
        // A restart or shut-down deletes the objects: it waits for a tick
        // that no object's own wait holds on the stack.
        const bool outermost = EventLoop::pumpDepth() <= miOuterDepth;
        const bool mayGo = outermost && (!IsShutDownLocked(QString()) || (req & StopForced));
        if ((req & (StopRestart | StopShutDown)) && miStateTimerBusy == 0) {
            const bool restart = req & StopRestart;
            if (mayGo) {
                msWaitingFor.clear();
                carryOutStop(req, restart);
            } else if (outermost) {
                // Said once per request: what waits, and for what.
                const QString text
                    = (restart ? QStringLiteral("Waiting for ReStart") : QStringLiteral("Waiting for ShutDown"))
                      + QStringLiteral("... (an object holds its shut-down lock)");
                if (text != msWaitingFor) {
                    msWaitingFor = text;
                    log(text);
                }
            }
            return;
        }
        // A build that did not complete is tried again after its pause.
        if (mlInitRetryDue > 0 && miStateTimerBusy == 0 && outermost
            && EventLoop::current().monotonicMs() >= mlInitRetryDue) {
            mlInitRetryDue = 0;
            log(QStringLiteral("Init: next try"));
            miStartStopReq = StopTerminateLinks | StopRestart | StopUnloadObjects | StopCloseMonitors;
            return;
        }

        // Reconnect tick: at the first tick of every minute in database
        // mode (a tick delayed past the minute's start still counts).
        const qint64 thisMinute = EventLoop::current().now().toSecsSinceEpoch() / 60;
        if (mlLastReconnectMinute == 0)
            mlLastReconnectMinute = thisMinute;
        if (thisMinute != mlLastReconnectMinute && miStateTimerBusy == 0 && outermost && mbDbsMode
            && GlobalDbsList::instance().size() > 0) {
            mlLastReconnectMinute = thisMinute;
            reconnectGlobalDbs();
            return;
        }

        // Alive watch.
        if (CheckCmdSwitch(CmdSwitch_Beep))
            emit beep();
        const QDateTime now = EventLoop::current().now();
        // Minute numbers, so that a tick delayed past a minute's start
        // still counts it.
        const qint64 minute = now.toSecsSinceEpoch() / 60;
        if (AllLinksAtLeast(PmsForms(), LinkAlive) || AllLinksAtLeast(QorForms(), LinkAlive)) {
            if (minute - mlLastAliveMinute >= 1) {
                mtLastAliveTime = now;
                mlLastAliveMinute = minute;
            }
        } else if (miLinkAliveTimeOutErr > 0 && minute - mlLastAliveMinute >= miLinkAliveTimeOutErr) {
            const qint64 secs = mtLastAliveTime.secsTo(now);
            const QString elapsed = QStringLiteral("%1:%2:%3")
                                        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                                        .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
                                        .arg(secs % 60, 2, 10, QLatin1Char('0'));
            qint32 box = -1;
            reportError(LinkState_AliveTimeOut, QStringLiteral("Qor5MDIForm/moStateTimer_Timer"),
                        QStringLiteral("Interface did not go LinkAlive since ") + elapsed, QString(), box);
            mtLastAliveTime = now;
            mlLastAliveMinute = minute;
        }
        refreshIcon();
    } catch (const RaisedError &e) {
        qint32 box = 48;
        reportError(e.number(), QStringLiteral("Qor5MDIForm/moStateTimer_Timer/") + e.source(), e.description(),
                    QString(), box);
    }
}

void MainController::reconnectGlobalDbs()
{
    GlobalDbsList &list = GlobalDbsList::instance();
    const qint32 keptInitReq = miInitReq;
    // A rebuild after a reconnection asks nobody and repairs silently.
    miInitReq = InitFixSilently | InitNoBoxes | InitIncomplete;
    for (qint32 n = 0; n < qint32(list.size()); ++n) {
        CommDbsGlobalClass *connection = list.DbsConnect(n);
        // A connection whose database went away is found here, not only
        // when a link fails on it.
        connection->CheckLink();
        if (connection->State() != CommOff || !ConfExist(GetGlobalDbsPath(n), QStringLiteral("User")))
            continue;
        const QString caption = msCaption;
        const QString trying = QStringLiteral("Trying to reconnect of GlobalDbsConnect%1... ").arg(n);
        msCaption = trying + caption;
        log(trying.trimmed());
        if (GlobalDbsConnect(n)) {
            log(QStringLiteral("GlobalDbsConnect%1 reconnected: all objects are built again").arg(n));
            miStartStopReq = StopRestart;
            break;
        }
        msCaption = caption;
    }
    if (miStartStopReq != StopRestart)
        miInitReq = keptInitReq;
}

} // namespace qor
