// The main controller over scripted layers on the virtual clock: the order in
// which it builds and brings up the objects, the ceilings it sets when links
// fail or end, the stop and restart requests of its state timer, the alive
// watch and the hand-over between the sides.
#include "controller/ControllerRig.h"

#include "app/MainController.h"
#include "core/CommandLine.h"
#include "core/CryptMethods.h"
#include "server/CommDbsGlobalClass.h"
#include "xml/XmlConfigModule.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <iostream>
#include <map>

using namespace qor;
using namespace qortest;

namespace {

const QString kLinkAlive = QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>");
const QString kLinkStart = QStringLiteral("<LinkStart Date=\"260101\" Time=\"120000\"/>");

// One object node: a device (CSB over COM) or a PMS (Kova over TCP); the
// layers are scripted, only the node's settings are read.
QString node(const QString &name, const QString &required = QStringLiteral("Y"))
{
    const bool pms = name.startsWith(QLatin1String("PMS"));
    return QStringLiteral("<%1 Required=\"%2\" RefNum=\"5\" ObjCaption=\"%1\">"
                          "<PARSE FktLogo=\"%3\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><%3/></PARSE>"
                          "<PROT ReInit_On_ExpEnq=\"N\"/><COMM Layer1=\"%4\" Port=\"%5\" Param=\"\"/><MON/></%1>")
        .arg(name, required, pms ? QStringLiteral("KOVA") : QStringLiteral("CSB"),
             pms ? QStringLiteral("TCP") : QStringLiteral("COM"), pms ? QStringLiteral("5000") : QStringLiteral("1"));
}

QString conf(const QStringList &nodes, const QString &general = QStringLiteral("<GENERAL LinkAlive_TimeOutErr=\"2\"/>"))
{
    return QStringLiteral("<QOR5>") + general + nodes.join(QString()) + QStringLiteral("</QOR5>");
}

// The scripted layers of every object, by object name. The peers answer
// as they would: a PMS starts its link after the program's LinkEnd and
// confirms LinkAlive; a device answers LinkStart with LinkAlive.
class ObjectLayers : public ControllerLayers
{
public:
    struct Set
    {
        ScriptedDriver *driver = nullptr;
        PassFraming *framing = nullptr;
        StateTransport *transport = nullptr;
    };

    void DeclareObject(ObjPropertyCol &, QString &, bool) override {}
    void DeclareMonitor(ObjPropertyCol &, QString &, bool) override {}
    std::unique_ptr<ParseMainClass> CreateParse(ObjPropertyCol &col, QString &, bool) override
    {
        const QString name = col.value(QStringLiteral("ObjName")).toString();
        created.push_back(name);
        auto d = std::make_unique<ScriptedDriver>(log, name.startsWith(QLatin1String("PMS")));
        d->initResult = !failInit.contains(name);
        if (name.startsWith(QLatin1String("PMS"))) {
            d->replies[QStringLiteral("LinkEnd")] = kLinkStart;
            d->replies[QStringLiteral("LinkAlive")] = kLinkAlive;
        } else {
            d->replies[QStringLiteral("LinkStart")] = kLinkAlive;
        }
        sets[name].driver = d.get();
        return d;
    }
    std::unique_ptr<ProtMainClass> CreateProt(ObjPropertyCol &col, QString &, bool) override
    {
        auto f = std::make_unique<PassFraming>(log);
        sets[col.value(QStringLiteral("ObjName")).toString()].framing = f.get();
        return f;
    }
    std::unique_ptr<CommMainClass> CreateComm(ObjPropertyCol &col, QString &, bool) override
    {
        const QString name = col.value(QStringLiteral("ObjName")).toString();
        auto t = std::make_unique<StateTransport>(log);
        t->connects = !offline.contains(name);
        sets[name].transport = t.get();
        return t;
    }
    bool InitMonitor(MonClass &mon, ObjPropertyCol &col) override { return mon.Init(col, monSettings); }

    std::vector<QString> log;
    std::vector<QString> created;
    std::map<QString, Set> sets;
    QStringList failInit;
    QStringList offline;
    MonSettings monSettings;
};

// The controller, recording every link-state change it is told of.
class RecordingController : public MainController
{
public:
    using MainController::MainController;
    void ChangeLinkState(QOR5Form &poSource, qint32 piState) override
    {
        changes.push_back(poSource.ObjName() + QLatin1Char(':') + QString::number(piState));
        if (!EndOfAllLinksUnderWay() && !poSource.TerminationOwnsChanges())
            heeded.push_back(changes.back());
        MainController::ChangeLinkState(poSource, piState);
    }
    std::vector<QString> changes;
    // The changes that were not an end of all links' own.
    std::vector<QString> heeded;
};

class MainControllerTest : public VirtualTimeTest
{
protected:
    void TearDown() override
    {
        controller.reset();
        loop.pump(0);
        ClearCommandLineText();
    }

    void load(const QString &text, bool unattended = true)
    {
        file.emplace(text);
        layers.monSettings.logFileName = logDir.path() + QStringLiteral("/<ObjName>.RTF");
        controller = std::make_unique<RecordingController>(&layers);
        controller->SetUnattended(unattended);
        QObject::connect(controller.get(), &MainController::monitorLine, controller.get(),
                         [this](const QString &t) { lines << t; });
        QObject::connect(controller.get(), &MainController::finished, controller.get(), [this] { ++finished; });
        // Loaded from the loop, as the program's state timer then ticks at
        // the level of the load.
        loop.post([this] { controller->Load(file->path()); });
        // The links come up within the first seconds.
        loop.advance(3000);
    }

    // The link state of each object, "QOR1=0 QOR2=0 PMS1=0".
    std::string states() const
    {
        QStringList s;
        for (const std::vector<QOR5Form *> &side : {controller->QorForms(), controller->PmsForms()})
            for (QOR5Form *f : side)
                s << f->ObjName() + QLatin1Char('=') + QString::number(f->LinkState());
        return s.join(u' ').toStdString();
    }
    qsizetype firstChange(const QString &change) const
    {
        const auto it = std::find(controller->changes.begin(), controller->changes.end(), change);
        return it == controller->changes.end() ? -1 : it - controller->changes.begin();
    }
    bool hasLine(const QString &part) const
    {
        for (const QString &l : lines)
            if (l.contains(part))
                return true;
        return false;
    }
    // The ceiling of each object, "QOR1=-8 PMS1=-7".
    std::string ceilings() const
    {
        QStringList s;
        for (const std::vector<QOR5Form *> &side : {controller->QorForms(), controller->PmsForms()})
            for (QOR5Form *f : side)
                s << f->ObjName() + QLatin1Char('=') + QString::number(f->LinkAllow());
        return s.join(u' ').toStdString();
    }
    // The changes heeded since the mark, "QOR1:-8 PMS1:-7".
    std::string heededSince(size_t mark) const
    {
        const QStringList heeded(controller->heeded.begin() + qsizetype(mark), controller->heeded.end());
        return heeded.join(u' ').toStdString();
    }
    // How often each object was built, "QOR1=2 PMS1=2".
    std::string builds(const QStringList &names) const
    {
        QStringList s;
        for (const QString &name : names)
            s << name + QLatin1Char('=')
                     + QString::number(std::count(layers.created.begin(), layers.created.end(), name));
        return s.join(u' ').toStdString();
    }
    ObjectLayers::Set &of(const QString &name) { return layers.sets[name]; }
    // A device's posting handed to every PMS object.
    void postToEveryPms()
    {
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        doc.LoadXml(QStringLiteral("<PostSimple PostType=\"C\" RoomNum=\"1\" TotalAmount=\"250\"/>"));
        controller->QorOnComm(doc, Variant());
    }

    QTemporaryDir logDir;
    std::optional<ConfFile> file;
    ObjectLayers layers;
    std::unique_ptr<RecordingController> controller;
    QStringList lines;
    int finished = 0;
};

TEST_F(MainControllerTest, NodesAreNumberedPerSideAndDevicesAreBuiltFirst)
{
    load(conf({node(QStringLiteral("PMS1")), node(QStringLiteral("QOR1")), node(QStringLiteral("QOR2"))},
              QStringLiteral("<GENERAL/>")));
    EXPECT_EQ(controller->QorCount(), 2);
    EXPECT_EQ(controller->PmsCount(), 1);
    EXPECT_EQ(layers.created, (std::vector<QString>{"QOR1", "QOR2", "PMS1"}));
    for (qint32 n = 1; n <= 2; ++n) {
        EXPECT_EQ(controller->QorCol(n)->value(QStringLiteral("QorNum")).toString(), QStringLiteral("2"));
        EXPECT_EQ(controller->QorCol(n)->value(QStringLiteral("PmsNum")).toString(), QStringLiteral("1"));
    }
    EXPECT_EQ(controller->PmsCol(1)->value(QStringLiteral("QorNum")).toString(), QStringLiteral("2"));
    EXPECT_EQ(controller->InitReq() & MainController::InitIncomplete, 0);
}

TEST_F(MainControllerTest, ObjectsAreNamedByTheirPlaceNotByTheDigitsOfTheirNode)
{
    QString text = conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1")), node(QStringLiteral("QOR2"))});
    text.replace(QStringLiteral("<QOR2 "), QStringLiteral("<QOR5 ")).replace(QStringLiteral("</QOR2>"), QStringLiteral("</QOR5>"));
    load(text);
    ASSERT_EQ(controller->QorCount(), 2);
    EXPECT_EQ(controller->QorForm(2)->ObjName(), QStringLiteral("QOR2"));
    EXPECT_EQ(layers.created.front(), QStringLiteral("QOR1"));
}

// The shutdown lock asked by an object's name: a name whose number is at the
// edge of 32 bits names no object and holds no lock.
TEST_F(MainControllerTest, ShutDownLockOfANameAtTheEdgeOf32Bits)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1"))}));
    for (const char *name : {"QOR0", "QOR2", "QOR-2147483647", "QOR-2147483648", "PMS-2147483648", "QOR2147483647"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(controller->IsShutDownLocked(QString::fromLatin1(name)));
    }
}

TEST_F(MainControllerTest, UnattendedSwitchAddsItsBitsAndConfigModeKeepsTheLinksDown)
{
    SetCommandLineText(QStringLiteral("Qor5Config.Xml -I +C"));
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1"))}), false);
    EXPECT_TRUE(controller->CheckInitReq(MainController::InitFixSilently | MainController::InitNoBoxes));
    EXPECT_TRUE(controller->ConfigMode());
    EXPECT_EQ(states(), "QOR1=-8 PMS1=-8");
    EXPECT_TRUE(controller->Caption().endsWith(QStringLiteral(" ConfigMode!!! -> ") + controller->QorForm(1)->ObjLongDesc()));
}

// The supervision as one road of steps: each step acts as a peer, a line or
// the clock would, and names the link states and requests that follow.
TEST_F(MainControllerTest, SupervisionSteps)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("QOR2"), QStringLiteral("N")),
               node(QStringLiteral("PMS1"))}));

    // Start-up: the PMS link starts before any device transport connects,
    // and the devices go alive after the PMS link.
    EXPECT_EQ(states(), "QOR1=0 QOR2=0 PMS1=0");
    EXPECT_LT(firstChange(QStringLiteral("PMS1:-2")), firstChange(QStringLiteral("QOR1:-7")));
    EXPECT_LT(firstChange(QStringLiteral("PMS1:0")), firstChange(QStringLiteral("QOR1:0")));
    EXPECT_TRUE(controller->LinksUp());

    struct Step
    {
        const char *what;
        std::function<void()> act;
        std::string states;
        qint32 startStopReq;
        int settleMs = 3000;
    };
    QOR5Form *firstQor1 = controller->QorForm(1);
    std::vector<Step> steps = {
        {"a device that is not required drops: it reconnects alone",
         [&] {
             const size_t pmsSent = of(QStringLiteral("PMS1")).driver->sent.size();
             of(QStringLiteral("QOR2")).transport->setState(CommOff);
             EXPECT_EQ(of(QStringLiteral("PMS1")).driver->sent.size(), pmsSent) << "the PMS link was touched";
         },
         "QOR1=0 QOR2=0 PMS1=0", 0},
        {"a required device drops: all links end and a restart is asked",
         [&] { of(QStringLiteral("QOR1")).transport->setState(CommOff); },
         "QOR1=-8 QOR2=-8 PMS1=-5", 29, 0},
        {"the state timer rebuilds all objects and they come up again",
         [&] { loop.advance(1000); }, "QOR1=0 QOR2=0 PMS1=0", 0},
        {"the restart asked by a link record rebuilds once more", [&] {
             controller->SetStartStopReq(StopRestart);
             loop.advance(1000);
         },
         "QOR1=0 QOR2=0 PMS1=0", 0},
        {"the PMS ends its link while all are alive: all end, the PMS link comes up again",
         [&] { of(QStringLiteral("PMS1")).driver->Received(QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>")); },
         "QOR1=0 QOR2=0 PMS1=0", 0, 8000},
        {"the PMS framing fails while a device is still starting: all links end and a restart is asked",
         [&] {
             controller->QorForm(2)->SetLinkAllow(LinkStart);
             controller->PmsForm(1)->ChangeLinkState(LinkProtFail);
         },
         "", 29, 0},
        {"and all objects come up again", [&] {}, "QOR1=0 QOR2=0 PMS1=0", 0, 8000},
        {"a shut-down waits while an object holds its lock", [&] {
             controller->LockShutDown(QStringLiteral("QOR1"), true);
             controller->SetStartStopReq(27);
             loop.advance(3000);
         },
         "QOR1=0 QOR2=0 PMS1=0", 27, 0},
        {"and says once what it waits for", [&] {
             EXPECT_EQ(lines.count(QStringLiteral("Waiting for ShutDown... (an object holds its shut-down lock)")), 1);
         },
         "QOR1=0 QOR2=0 PMS1=0", 27, 1000},
        {"and is carried out once the lock goes", [&] {
             controller->LockShutDown(QStringLiteral("QOR1"), false);
             loop.advance(1000);
         },
         "", 2, 0},
    };
    for (Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        loop.advance(step.settleMs);
        if (!step.states.empty())
            EXPECT_EQ(states(), step.states);
        EXPECT_EQ(controller->StartStopReq(), step.startStopReq);
        if (QString::fromLatin1(step.what).startsWith(QLatin1String("the state timer rebuilds"))) {
            EXPECT_NE(controller->QorForm(1), firstQor1) << "the objects were not rebuilt";
            EXPECT_EQ(controller->InitReq(), 7) << "a restart after a failure runs with no boxes and silent repairs";
        }
    }
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(controller->FinalUnload());
    EXPECT_EQ(controller->QorCount(), 0);
}

// A required device drops while the PMS object's own send lets events run
// (its transport turns the loop inside the send): the end of all links runs
// inside that send, and the PMS link's end waits until the send is through.
// It is still the one termination: the PMS's LinkEnd goes once, its End is
// the termination's own and starts no second end of all links, the ceilings
// are those of the end (device CommOff, PMS End), and the objects are built
// again once.
TEST_F(MainControllerTest, ADeviceDropInsideThePmsObjectsSendEndsAndRebuildsOnce)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1"))}));
    ASSERT_EQ(states(), "QOR1=0 PMS1=0");
    QOR5Form *firstPms = controller->PmsForm(1);
    ScriptedDriver &pms = *of(QStringLiteral("PMS1")).driver;
    pms.replies[QStringLiteral("LinkEnd")] = QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>");
    const size_t heededBefore = controller->heeded.size();
    auto linkEnds = [&] {
        return std::count_if(pms.sent.begin(), pms.sent.end(),
                             [](const QString &x) { return ElementOf(x) == QStringLiteral("LinkEnd"); });
    };
    const auto linkEndsBefore = linkEnds();
    bool dropped = false;
    of(QStringLiteral("PMS1")).transport->onSend = [&] {
        if (std::exchange(dropped, true))
            return;
        of(QStringLiteral("QOR1")).transport->setState(CommOff);
        loop.pump(10);
    };
    // The restart waits while the lock holds: the end is looked at first.
    controller->LockShutDown(QStringLiteral("QOR1"), true);
    postToEveryPms();
    loop.advance(3000);

    ASSERT_TRUE(dropped);
    EXPECT_FALSE(controller->LinksTerminating());
    EXPECT_EQ(states(), "QOR1=-8 PMS1=-4");
    EXPECT_EQ(controller->QorForm(1)->LinkAllow(), LinkCommOff);
    EXPECT_EQ(controller->PmsForm(1)->LinkAllow(), LinkEnd);
    EXPECT_EQ(controller->StartStopReq(), 29);
    EXPECT_EQ(linkEnds() - linkEndsBefore, 1);
    const QStringList heeded(controller->heeded.begin() + qsizetype(heededBefore), controller->heeded.end());
    EXPECT_EQ(heeded.join(u' ').toStdString(), "QOR1:-8") << "the PMS link's end started an end of its own";

    controller->LockShutDown(QStringLiteral("QOR1"), false);
    loop.advance(5000);
    EXPECT_EQ(states(), "QOR1=0 PMS1=0");
    EXPECT_NE(controller->PmsForm(1), firstPms);
    EXPECT_EQ(std::count(layers.created.begin(), layers.created.end(), QStringLiteral("PMS1")), 2) << "built again once";
    EXPECT_EQ(std::count(controller->changes.begin(), controller->changes.end(), QStringLiteral("PMS1:-7")), 2)
        << "the PMS link came back only with the rebuild";
}

// A second PMS link ends while the first PMS object's own send lets events
// run: the end of all links waits there for the first one's end, and the
// second PMS link, set to CommOn by the End rule, connects meanwhile. Its
// CommOn came after the termination had done its part: once the waiting
// end is through, the rules take it, and every link comes back without a
// rebuild instead of the second PMS link waiting at CommOn for good.
TEST_F(MainControllerTest, ALinkThatComesBackWhileTheEndOfAllLinksWaitsIsNotLeftAtCommOn)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1")), node(QStringLiteral("PMS2"))}));
    loop.advance(10000);
    ASSERT_EQ(states(), "QOR1=0 PMS1=0 PMS2=0");
    QOR5Form *firstPms = controller->PmsForm(1);
    const size_t heededBefore = controller->heeded.size();
    bool ended = false;
    of(QStringLiteral("PMS1")).transport->onSend = [&] {
        if (std::exchange(ended, true))
            return;
        of(QStringLiteral("PMS2")).driver->Received(QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>"));
        loop.pump(500);
    };
    postToEveryPms();
    loop.advance(10000);

    ASSERT_TRUE(ended);
    EXPECT_FALSE(controller->LinksTerminating());
    EXPECT_EQ(states(), "QOR1=0 PMS1=0 PMS2=0");
    EXPECT_EQ(controller->PmsForm(1), firstPms) << "the End rule rebuilds nothing";
    const auto ends = std::count_if(controller->heeded.begin() + qsizetype(heededBefore), controller->heeded.end(),
                                    [](const QString &c) { return c.endsWith(QLatin1String(":-4")); });
    EXPECT_EQ(ends, 1) << "one end of all links";
}

// The PMS ends its link while a record's send to a device does not end
// while the device's connection is open (a framing that retries for ever):
// the End rule's end of all links ends the device link behind that send
// within its bound and closes it (CommOff), and the rules bring it up again
// (CommOn). The device's LinkEnd was for the connection that closed: on the
// next one the device reads its link's LinkStart first and no LinkEnd,
// which it would answer as the end of the link that starts, and every link
// comes up after one end of all links.
TEST_F(MainControllerTest, ADeviceLinkEndLeftBehindASendGoesWithTheConnectionThatClosed)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1"))}));
    ASSERT_EQ(states(), "QOR1=0 PMS1=0");
    const QString linkEnd = QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>");
    of(QStringLiteral("QOR1")).driver->replies[QStringLiteral("LinkEnd")] = linkEnd;
    StateTransport &device = *of(QStringLiteral("QOR1")).transport;
    const size_t heededBefore = controller->heeded.size();
    qsizetype closedAt = -1;
    bool ended = false;
    device.onSend = [&] {
        if (ElementOf(device.written.last()) != QStringLiteral("GuestIn") || std::exchange(ended, true))
            return;
        of(QStringLiteral("PMS1")).driver->Received(linkEnd);
        // The send ends when its connection closes (a minute at most).
        const size_t allowedBefore = device.allowed.size();
        const auto closed = [&] {
            return std::find(device.allowed.begin() + qsizetype(allowedBefore), device.allowed.end(), CommOff)
                   != device.allowed.end();
        };
        const qint64 start = loop.monotonicMs();
        while (!closed() && loop.monotonicMs() - start < 60000)
            loop.pump(25);
        if (closed())
            closedAt = device.written.size();
    };
    controller->QorForm(1)->Send(QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"1\"/>"), QOR5Form::PrioRouted);
    loop.advance(15000);

    ASSERT_TRUE(ended);
    ASSERT_GE(closedAt, 0) << "the close ended the send";
    QStringList next;
    for (qsizetype i = closedAt; i < device.written.size(); ++i)
        next << ElementOf(device.written.at(i));
    EXPECT_EQ(next.join(u' ').toStdString(), "LinkStart LinkAlive");
    EXPECT_EQ(states(), "QOR1=0 PMS1=0");
    const auto ends = std::count_if(controller->heeded.begin() + qsizetype(heededBefore), controller->heeded.end(),
                                    [](const QString &c) { return c.endsWith(QLatin1String(":-4")); });
    EXPECT_EQ(ends, 1) << "one end of all links: " << heededSince(heededBefore);
    EXPECT_EQ(controller->StartStopReq(), 0);
    EXPECT_EQ(builds({"QOR1", "PMS1"}), "QOR1=1 PMS1=1");
}

// The End rule's end of all links: the first PMS object's end waits
// behind that object's own send, and the second PMS link, set to CommOn by
// the rule, connects meanwhile; then its peer closes, while the first one's
// end still waits. That fall is the second link's own: it ends all links and
// asks for the restart, and after the rebuild every link is alive again
// instead of the second one staying down with no rule to raise it.
TEST_F(MainControllerTest, ALinkThatFallsWhileTheEndOfAllLinksWaitsEndsAllLinksAndRestarts)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1")), node(QStringLiteral("PMS2"))}));
    loop.advance(10000);
    ASSERT_EQ(states(), "QOR1=0 PMS1=0 PMS2=0");
    const size_t heededBefore = controller->heeded.size();
    std::unique_ptr<Timer> peerCloses = loop.createTimer();
    std::optional<bool> firstEndWaited;
    peerCloses->setTickHandler([&] {
        peerCloses->setEnabled(false);
        firstEndWaited = controller->PmsForm(1)->LinkAllowWaits();
        of(QStringLiteral("PMS2")).transport->setState(CommOff);
    });
    bool ended = false;
    of(QStringLiteral("PMS1")).transport->onSend = [&] {
        if (std::exchange(ended, true))
            return;
        of(QStringLiteral("PMS2")).driver->Received(QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>"));
        // The device's end waits two seconds for its peer, then the second
        // PMS link connects; its peer closes a second later.
        peerCloses->setInterval(3000);
        peerCloses->setEnabled(true);
        loop.pump(6000);
    };
    // The restart waits while the lock holds: the fall is looked at first.
    controller->LockShutDown(QStringLiteral("QOR1"), true);
    postToEveryPms();
    loop.advance(3000);
    ASSERT_TRUE(ended);
    ASSERT_EQ(firstEndWaited, true) << "the peer closed while the first PMS object's end still waited";
    // The second link's End, its CommOn by the End rule's ceiling, its
    // fall; the first one's changes, down to CommOff and up again to the
    // CommOn that the End rule gave it, are the first termination's own
    // until all that waited for its send has followed, and the fall's
    // termination finds that end still to come and asks for no other.
    EXPECT_EQ(heededSince(heededBefore), "PMS2:-4 PMS2:-7 PMS2:-8");
    EXPECT_EQ(ceilings(), "QOR1=-8 PMS1=-7 PMS2=-8");
    EXPECT_EQ(controller->StartStopReq(), 29) << "the fall asks for the restart";
    EXPECT_EQ(builds({"QOR1", "PMS1", "PMS2"}), "QOR1=1 PMS1=1 PMS2=1");

    controller->LockShutDown(QStringLiteral("QOR1"), false);
    loop.advance(15000);
    EXPECT_EQ(states(), "QOR1=0 PMS1=0 PMS2=0");
    EXPECT_EQ(builds({"QOR1", "PMS1", "PMS2"}), "QOR1=2 PMS1=2 PMS2=2") << "built again once";
}

// Two PMS objects' ends wait in one end of all links, each behind its own
// send, the second's send inside the first's, and a required device drops
// inside the second one's send. The second one's end follows first and waits
// for its LinkEnd answer; the first one's bound runs meanwhile and its end
// follows and is through before that answer comes. The late answer is still
// the termination's own: one end of all links, and one rebuild.
TEST_F(MainControllerTest, TwoEndsWaitingInOneTerminationEndAndRebuildOnce)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1")), node(QStringLiteral("PMS2"))}));
    loop.advance(10000);
    ASSERT_EQ(states(), "QOR1=0 PMS1=0 PMS2=0");
    const QString linkEnd = QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>");
    // The first one's end waits a second for the send under way, then a
    // second for its peer; the second one's end waits up to three for its
    // peer, whose answer comes after two and a half.
    of(QStringLiteral("PMS1")).framing->replyTimeOut = 1;
    of(QStringLiteral("PMS2")).framing->replyTimeOut = 3;
    of(QStringLiteral("PMS2")).driver->replies.erase(QStringLiteral("LinkEnd"));
    std::unique_ptr<Timer> lateAnswer = loop.createTimer();
    lateAnswer->setTickHandler([&] {
        lateAnswer->setEnabled(false);
        of(QStringLiteral("PMS2")).driver->Received(linkEnd);
    });
    lateAnswer->setInterval(2500);
    const size_t heededBefore = controller->heeded.size();
    bool dropped = false;
    of(QStringLiteral("PMS2")).transport->onSend = [&] {
        const QString last = of(QStringLiteral("PMS2")).transport->written.last();
        if (ElementOf(last) == QStringLiteral("LinkEnd"))
            lateAnswer->setEnabled(true);
        if (ElementOf(last) != QStringLiteral("PostSimple") || std::exchange(dropped, true))
            return;
        of(QStringLiteral("QOR1")).transport->setState(CommOff);
        loop.pump(500);
    };
    bool sent = false;
    of(QStringLiteral("PMS1")).transport->onSend = [&] {
        if (std::exchange(sent, true))
            return;
        controller->PmsForm(2)->Send(QStringLiteral("<PostSimple PostType=\"C\" RoomNum=\"2\" TotalAmount=\"100\"/>"),
                                     QOR5Form::PrioRouted);
        loop.pump(6000);
    };
    // The restart waits while the lock holds: the ends are looked at first.
    controller->LockShutDown(QStringLiteral("QOR1"), true);
    postToEveryPms();
    loop.advance(3000);

    ASSERT_TRUE(sent);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(std::count(of(QStringLiteral("PMS2")).driver->received.begin(),
                         of(QStringLiteral("PMS2")).driver->received.end(), linkEnd),
              1)
        << "the second one's peer answered its LinkEnd";
    EXPECT_FALSE(controller->LinksTerminating());
    const QStringList heeded(controller->heeded.begin() + qsizetype(heededBefore), controller->heeded.end());
    EXPECT_EQ(heeded.join(u' ').toStdString(), "QOR1:-8") << "a PMS link's end started an end of its own";
    EXPECT_EQ(controller->StartStopReq(), 29);
    EXPECT_EQ(controller->PmsForm(1)->LinkAllow(), LinkEnd);
    EXPECT_EQ(controller->PmsForm(2)->LinkAllow(), LinkEnd);

    controller->LockShutDown(QStringLiteral("QOR1"), false);
    loop.advance(8000);
    EXPECT_EQ(states(), "QOR1=0 PMS1=0 PMS2=0");
    for (const char *name : {"QOR1", "PMS1", "PMS2"})
        EXPECT_EQ(std::count(layers.created.begin(), layers.created.end(), QString::fromLatin1(name)), 2)
            << name << " built again once";
}

// Two link changes in one event, before the loop turns: the first one's
// rule asks for an end of all links, and from that ask until the
// termination returns every change is that termination's own, as if the
// rule had ended the links at once. The PMS's LinkEnd first: the device's
// drop is ignored, the End rule's termination and PMS ceilings bring every
// link up again, and nothing is restarted. The drop first: the PMS's
// LinkEnd is ignored, the fall's termination leaves the PMS link's ceiling
// as it was (its state is End already), and the restart is asked for.
TEST_F(MainControllerTest, TheSecondOfTwoChangesInOneEventIsTheFirstOnesTerminationsOwn)
{
    struct Case
    {
        const char *what;
        QStringList order;
        std::string heeded, ceilings;
        qint32 startStopReq;
        std::string builds;
    };
    const Case cases[] = {
        // The End rule's PMS ceiling CommOn brings the PMS link up, which
        // lets the devices connect, start and go alive.
        {"the PMS's LinkEnd, then the device's drop",
         {"PMS1", "QOR1"},
         "PMS1:-4 PMS1:-7 PMS1:-2 QOR1:-7 QOR2:-7 QOR1:-2 QOR2:-2 PMS1:0 QOR1:0 QOR2:0",
         "QOR1=0 QOR2=0 PMS1=0",
         0,
         "QOR1=0 QOR2=0 PMS1=0"},
        // The PMS answers the program's LinkEnd with its LinkStart while the
        // termination waits for a device's end: the link has started again
        // when its turn comes, and ends with the ceiling End.
        {"the device's drop, then the PMS's LinkEnd",
         {"QOR1", "PMS1"},
         "QOR1:-8",
         "QOR1=-8 QOR2=-8 PMS1=-4",
         29,
         "QOR1=1 QOR2=1 PMS1=1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("QOR2")), node(QStringLiteral("PMS1"))}));
        ASSERT_EQ(states(), "QOR1=0 QOR2=0 PMS1=0");
        layers.created.clear();
        const size_t heededBefore = controller->heeded.size();
        // A restart asked for waits while the lock holds.
        controller->LockShutDown(QStringLiteral("QOR1"), true);
        for (const QString &name : c.order) {
            if (name == QStringLiteral("PMS1"))
                of(name).driver->Received(QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>"));
            else
                of(name).transport->setState(CommOff);
        }
        loop.advance(8000);
        EXPECT_FALSE(controller->EndOfAllLinksUnderWay());
        EXPECT_EQ(heededSince(heededBefore), c.heeded);
        EXPECT_EQ(ceilings(), c.ceilings);
        EXPECT_EQ(controller->StartStopReq(), c.startStopReq);

        controller->LockShutDown(QStringLiteral("QOR1"), false);
        loop.advance(8000);
        EXPECT_EQ(states(), "QOR1=0 QOR2=0 PMS1=0");
        EXPECT_EQ(builds({"QOR1", "QOR2", "PMS1"}), c.builds);
    }
}

// A required device drops, and before its rule's turn comes the objects are
// unloaded and built anew (as the configuration editor does): the rule was
// for the objects that went, and the new objects' links come up through
// the rules, not held by an end of all links that no longer comes.
TEST_F(MainControllerTest, ARuleAskedBeforeAnUnloadDoesNothingAfterIt)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1"))}));
    ASSERT_EQ(states(), "QOR1=0 PMS1=0");
    layers.created.clear();
    of(QStringLiteral("QOR1")).transport->setState(CommOff);
    ASSERT_TRUE(controller->EndOfAllLinksUnderWay());
    // Every link is down, so that the unload ends at once and the rule's
    // turn comes only after it.
    of(QStringLiteral("PMS1")).transport->setState(CommOff);
    controller->TerminateAllLinks(true, true, LinkCommOff, LinkCommOff);
    controller->Init(MainController::InitRebuild);
    loop.advance(5000);
    EXPECT_FALSE(controller->EndOfAllLinksUnderWay());
    EXPECT_EQ(states(), "QOR1=0 PMS1=0");
    EXPECT_EQ(controller->StartStopReq(), 0);
    EXPECT_EQ(builds({"QOR1", "PMS1"}), "QOR1=1 PMS1=1");
}

// The mark of an object whose end waits behind its own send, through the
// main window's end of all links called inside that send: it holds until
// every ceiling that waited has followed, also a ceiling that a rule asked
// for after the end (CommOn, which the transport reaches inside its
// CommAllow, after the CommOff before it was reached) and one that a second
// termination asked for; a second termination finds the end still to come
// and asks for no second one, unless the ceilings waiting would leave the
// link above End. A link that a rule's ceiling after the last termination
// brought up again goes to the rules as it then is, once the ceilings have
// followed, and the links come up as after any End rule.
TEST_F(MainControllerTest, TheMarkOfAWaitingEndHoldsUntilEveryCeilingThatWaitedHasFollowed)
{
    struct Step
    {
        bool terminate; // else a ceiling for the PMS object
        qint32 qor, pms;
    };
    struct Case
    {
        const char *what;
        std::vector<Step> steps;
        // The ceiling that the waiting ceilings will leave, seen inside
        // the send.
        qint32 allowLeft;
        std::string heeded, states, ceilings;
        int linkEnds;
    };
    const Step endOnly{true, LinkCommOff, LinkCommOn}, endAndClose{true, LinkCommOff, LinkCommOff};
    const Case cases[] = {
        {"a second termination lowers the mark to CommOff",
         {endOnly, endAndClose},
         LinkCommOff,
         "",
         "QOR1=-8 PMS1=-8",
         "QOR1=-8 PMS1=-8",
         1},
        {"a CommOn asked for after the termination, told once the ceilings have followed",
         {endAndClose, {false, 0, LinkCommOn}},
         LinkCommOn,
         "PMS1:-7 PMS1:-2 QOR1:-7 QOR1:-2 PMS1:0 QOR1:0",
         "QOR1=0 PMS1=0",
         "QOR1=0 PMS1=0",
         2},
        {"a second termination after that CommOn, ceiling End",
         {endAndClose, {false, 0, LinkCommOn}, endOnly},
         LinkCommOn,
         "",
         "QOR1=-8 PMS1=-7",
         "QOR1=-8 PMS1=-7",
         1},
        {"a second termination after that CommOn, ceiling CommOff",
         {endAndClose, {false, 0, LinkCommOn}, endAndClose},
         LinkCommOff,
         "",
         "QOR1=-8 PMS1=-8",
         "QOR1=-8 PMS1=-8",
         1},
        {"a second termination after a Start that waits",
         {endOnly, {false, 0, LinkStart}, endOnly},
         LinkEnd,
         "",
         "QOR1=-8 PMS1=-4",
         "QOR1=-8 PMS1=-4",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        layers.created.clear();
        load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1"))}));
        ASSERT_EQ(states(), "QOR1=0 PMS1=0");
        ScriptedDriver &pms = *of(QStringLiteral("PMS1")).driver;
        pms.replies[QStringLiteral("LinkEnd")] = QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>");
        auto linkEnds = [&] {
            return std::count_if(pms.sent.begin(), pms.sent.end(),
                                 [](const QString &x) { return ElementOf(x) == QStringLiteral("LinkEnd"); });
        };
        const auto linkEndsBefore = linkEnds();
        const size_t heededBefore = controller->heeded.size();
        bool sent = false;
        std::optional<bool> marked;
        std::optional<qint32> allowLeft;
        of(QStringLiteral("PMS1")).transport->onSend = [&] {
            if (std::exchange(sent, true))
                return;
            for (const Step &step : c.steps) {
                if (step.terminate)
                    controller->TerminateAllLinks(false, false, step.qor, step.pms);
                else
                    controller->PmsForm(1)->SetLinkAllow(step.pms);
            }
            marked = controller->PmsForm(1)->TerminationOwnsChanges();
            allowLeft = controller->PmsForm(1)->LinkAllowLeft();
        };
        postToEveryPms();
        loop.advance(8000);

        ASSERT_TRUE(sent);
        EXPECT_EQ(marked, true);
        EXPECT_EQ(allowLeft, c.allowLeft);
        EXPECT_EQ(heededSince(heededBefore), c.heeded);
        EXPECT_EQ(states(), c.states);
        EXPECT_EQ(ceilings(), c.ceilings);
        EXPECT_EQ(linkEnds() - linkEndsBefore, c.linkEnds);
        EXPECT_FALSE(controller->PmsForm(1)->LinkAllowWaits());
        EXPECT_FALSE(controller->PmsForm(1)->TerminationOwnsChanges()) << "the mark outlived the ceilings that waited";
        EXPECT_EQ(controller->StartStopReq(), 0);
        EXPECT_EQ(builds({"QOR1", "PMS1"}), "QOR1=1 PMS1=1");
    }
}

// The PMS link's end waits behind its own send, and a device that is not
// required drops meanwhile: the fall's rule goes by what the waiting end
// will leave of the PMS link (End), not by its old state (Alive), so not
// everything else is up: all links end and the restart is asked for,
// instead of the device reconnecting alone. The fall's termination finds
// the PMS link's end still to come and asks for no second one.
TEST_F(MainControllerTest, ARuleGoesByWhatTheWaitingCeilingsWillLeaveOfALink)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("QOR2"), QStringLiteral("N")),
               node(QStringLiteral("PMS1"))}));
    ASSERT_EQ(states(), "QOR1=0 QOR2=0 PMS1=0");
    layers.created.clear();
    ScriptedDriver &pms = *of(QStringLiteral("PMS1")).driver;
    pms.replies[QStringLiteral("LinkEnd")] = QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>");
    const size_t heededBefore = controller->heeded.size();
    const size_t sentBefore = pms.sent.size();
    std::optional<bool> waited;
    of(QStringLiteral("PMS1")).transport->onSend = [&] {
        if (waited)
            return;
        controller->PmsForm(1)->SetLinkAllow(LinkEnd);
        waited = controller->PmsForm(1)->LinkAllowWaits();
        of(QStringLiteral("QOR2")).transport->setState(CommOff);
    };
    // The restart waits while the lock holds (that of the device that
    // fell, which sends nothing meanwhile).
    controller->LockShutDown(QStringLiteral("QOR2"), true);
    postToEveryPms();
    loop.advance(5000);

    ASSERT_EQ(waited, true);
    EXPECT_EQ(heededSince(heededBefore), "QOR2:-8");
    EXPECT_EQ(ceilings(), "QOR1=-8 QOR2=-8 PMS1=-4");
    EXPECT_EQ(states(), "QOR1=-8 QOR2=-8 PMS1=-4");
    EXPECT_EQ(controller->StartStopReq(), 29);
    EXPECT_EQ(std::count_if(pms.sent.begin() + qsizetype(sentBefore), pms.sent.end(),
                            [](const QString &x) { return ElementOf(x) == QStringLiteral("LinkEnd"); }),
              1);

    controller->LockShutDown(QStringLiteral("QOR2"), false);
    loop.advance(8000);
    EXPECT_EQ(states(), "QOR1=0 QOR2=0 PMS1=0");
    EXPECT_EQ(builds({"QOR1", "QOR2", "PMS1"}), "QOR1=1 QOR2=1 PMS1=1");
}

TEST_F(MainControllerTest, AllLinksAtLeastIgnoresObjectsThatAreNotRequired)
{
    layers.offline = {QStringLiteral("QOR2")};
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("QOR2"), QStringLiteral("N")), node(QStringLiteral("PMS1"))}));
    EXPECT_EQ(states(), "QOR1=0 QOR2=-8 PMS1=0");
    EXPECT_TRUE(MainController::AllLinksAtLeast(controller->QorForms(), LinkAlive));
    EXPECT_FALSE(MainController::AllLinksAtLeast({controller->QorForm(2)}, LinkAlive));
    EXPECT_FALSE(MainController::AllLinksAtLeast({}, LinkCommOff));
    EXPECT_TRUE(controller->LinksUp());
}

TEST_F(MainControllerTest, AliveWatchReportsEveryTimeOutWhileNothingIsAlive)
{
    layers.offline = {QStringLiteral("PMS1")};
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1"))}));
    EXPECT_EQ(states(), "QOR1=-8 PMS1=-8");
    std::vector<qint32> seen;
    QObject::connect(controller->Error(), &QorErrorClass::Occurred, controller.get(),
                     [&](qint32 &, qint32 &) { seen.push_back(controller->Error()->LastErrorNum()); });
    loop.advance(60 * 1000);
    EXPECT_TRUE(seen.empty());
    loop.advance(61 * 1000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], LinkState_AliveTimeOut);
    EXPECT_TRUE(controller->Error()->Description().startsWith(QStringLiteral("Interface did not go LinkAlive since 00:0")));
    loop.advance(2 * 60 * 1000);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MainControllerTest, AFailedObjectInitIsTriedAgainAfterAMinute)
{
    layers.failInit = {QStringLiteral("QOR1")};
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1"))}));
    EXPECT_TRUE(hasLine(QStringLiteral("Init of QOR1 unsuccessful --> next try at 12:01:00")));
    EXPECT_EQ(layers.created, std::vector<QString>{QStringLiteral("QOR1")});
    layers.failInit.clear();
    loop.advance(56 * 1000);
    EXPECT_EQ(layers.created.size(), 1u);
    loop.advance(8 * 1000);
    EXPECT_EQ(layers.created.size(), 3u);
    EXPECT_EQ(states(), "QOR1=0 PMS1=0");
}

TEST_F(MainControllerTest, ARestartAskedForSoonAfterAStartWaitsForTheRetryPace)
{
    load(conf({node(QStringLiteral("QOR1")), node(QStringLiteral("PMS1"))}));
    ASSERT_EQ(layers.created.size(), 2u);
    // Three seconds after the build: held back to a minute after it.
    controller->RequestRestart();
    EXPECT_EQ(controller->StartStopReq(), 0);
    EXPECT_TRUE(hasLine(QStringLiteral("ReStart asked within 60 s of the last start --> next try at 12:01:00")));
    // Asking again changes nothing.
    loop.advance(10 * 1000);
    controller->RequestRestart();
    EXPECT_EQ(controller->StartStopReq(), 0);
    loop.advance(44 * 1000);
    EXPECT_EQ(layers.created.size(), 2u);
    loop.advance(8 * 1000);
    EXPECT_EQ(layers.created.size(), 4u);
    loop.advance(5 * 1000);
    EXPECT_EQ(states(), "QOR1=0 PMS1=0");
    // A minute after that build a request is carried out at once.
    loop.advance(61 * 1000);
    controller->RequestRestart();
    EXPECT_EQ(controller->StartStopReq(), StopTerminateLinks | StopRestart | StopUnloadObjects | StopCloseMonitors);
}

TEST_F(MainControllerTest, HandOverGoesToTheNamedObjectOrToAll)
{
    layers.offline = {QStringLiteral("QOR1")};
    load(conf({node(QStringLiteral("QOR1"), QStringLiteral("N")), node(QStringLiteral("QOR2")), node(QStringLiteral("QOR3")),
               node(QStringLiteral("PMS1"))}));
    ASSERT_EQ(states(), "QOR1=-8 QOR2=0 QOR3=0 PMS1=0");
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"4711\"/>"));
    auto guestIns = [&](const QString &name) {
        int n = 0;
        for (const QString &x : of(name).driver->sent)
            n += ElementOf(x) == QStringLiteral("GuestIn");
        return n;
    };
    struct Case
    {
        QString dest;
        int qor1, qor2, qor3;
        bool invalid;
    };
    const Case cases[] = {
        // QOR1 is not alive and refuses; the later objects still get it.
        {QString(), 0, 1, 1, false},
        {QStringLiteral("QOR2"), 0, 2, 1, false},
        {QStringLiteral("qor2"), 0, 2, 1, true},
        // Found by its number, the last one too; a number beyond the side
        // or a name spelt otherwise is no destination.
        {QStringLiteral("QOR3"), 0, 2, 2, false},
        {QStringLiteral("QOR4"), 0, 2, 2, true},
        {QStringLiteral("QOR02"), 0, 2, 2, true},
        {QStringLiteral("QOR"), 0, 2, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dest.toStdString());
        controller->PmsOnComm(doc, Variant(c.dest));
        loop.advance(1500);
        EXPECT_EQ(guestIns(QStringLiteral("QOR1")), c.qor1);
        EXPECT_EQ(guestIns(QStringLiteral("QOR2")), c.qor2);
        EXPECT_EQ(guestIns(QStringLiteral("QOR3")), c.qor3);
        if (c.invalid) {
            EXPECT_EQ(controller->Error()->LastErrorNum(), Config_Global);
            EXPECT_EQ(controller->Error()->Description(), QStringLiteral("Invalid destination:\"%1\"").arg(c.dest));
            EXPECT_EQ(controller->Error()->Action(), QStringLiteral("Unable to send Record to QOR3 object"));
        }
    }
}

TEST_F(MainControllerTest, GlobalConnectionsOpenInDocumentOrderAndPlainPasswordsAreWrittenBackEnciphered)
{
    // The connections cannot open (their database folder would lie below a
    // file), so each one's failure names it.
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    const QByteArray aliases = qgetenv("QOR5_DBS_ALIASES"), folder = qgetenv("QOR5_DBS_DIR");
    qputenv("QOR5_DBS_ALIASES", QByteArray("/nonexistent/DbsAliases.ini"));
    qputenv("QOR5_DBS_DIR", (notAFolder.fileName() + QStringLiteral("/db")).toLocal8Bit());
    struct Restore
    {
        QByteArray aliases, folder;
        ~Restore()
        {
            qputenv("QOR5_DBS_ALIASES", aliases);
            qputenv("QOR5_DBS_DIR", folder);
        }
    } restore{aliases, folder};

    const QString kept = EncryptText(QStringLiteral("Pw-kept-1"), GetDefCryptParam(), 2);
    const QString general
        = QStringLiteral("<GENERAL LinkAlive_TimeOutErr=\"2\">"
                         "<GlobalDbsConnect0 User=\"zero\" Alias=\"A0\" Pwd=\"Pw-plain-0\" VpdHotelId=\"\"/>"
                         "<Server User=\"not a connection\"/>"
                         "<GlobalDbsConnect1 User=\"one\" Alias=\"A1\" Pwd=\"%1\" VpdHotelId=\"\"/>"
                         "</GENERAL>")
              .arg(kept);
    QString pms = node(QStringLiteral("PMS1"));
    pms.replace(QStringLiteral("FktLogo=\"KOVA\"><KOVA/>"), QStringLiteral("FktLogo=\"SERV\"><SERV QorNum=\"1\"/>"));
    file.emplace(conf({node(QStringLiteral("QOR1")), pms}, general));
    controller = std::make_unique<RecordingController>(&layers);
    controller->SetUnattended(true);
    // The database components were found at start: an interface server
    // puts the program in database mode.
    controller->SetDbsModeDone(true);
    QObject::connect(controller.get(), &MainController::monitorLine, controller.get(),
                     [this](const QString &t) { lines << t; });
    loop.post([this] { controller->Load(file->path()); });
    loop.advance(3000);
    ASSERT_TRUE(controller->DbsMode());

    // One connection per GlobalDbsConnect element, by position; the other
    // element is skipped.
    EXPECT_EQ(GlobalDbsList::instance().size(), 2);
    QStringList failures;
    for (const QString &l : lines)
        if (l.contains(QStringLiteral("Qor5MDIForm/GlobalDbsConnect(")))
            failures << l;
    ASSERT_GE(failures.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("GlobalDbsConnect(0)/CommDbsGlobalClass/Connect")));
    EXPECT_TRUE(failures[0].contains(QStringLiteral("User:\"zero\" Alias:\"A0\""))) << failures[0].toStdString();
    EXPECT_TRUE(failures[1].contains(QStringLiteral("GlobalDbsConnect(1)/CommDbsGlobalClass/Connect")));
    EXPECT_TRUE(failures[1].contains(QStringLiteral("User:\"one\" Alias:\"A1\""))) << failures[1].toStdString();
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("not a connection")));

    // The plain password is kept enciphered from now on, the configuration
    // marked changed; the enciphered one stays as it was. Neither is shown.
    const QString first = ReadConf(GetGeneralPath() + QStringLiteral("/GlobalDbsConnect0"), QStringLiteral("Pwd"));
    EXPECT_TRUE(IsCrypted(Variant(first))) << first.toStdString();
    EXPECT_EQ(DecryptText(first, GetDefCryptParam()), QStringLiteral("Pw-plain-0"));
    EXPECT_EQ(ReadConf(GetGeneralPath() + QStringLiteral("/GlobalDbsConnect1"), QStringLiteral("Pwd")), kept);
    EXPECT_TRUE(GetConfChanged());
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Pw-plain-0")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Pw-kept-1")));
}

} // namespace
