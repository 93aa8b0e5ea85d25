// Every framing fed the line in pieces of the input's choosing, with
// sends of its own and a peer that answers every send with the next reply
// of the input. The first byte chooses the framing; then chunks, each a
// length byte and that many bytes: a chunk whose length byte is odd is
// received from the line, an even one is sent as a record. The replies are
// the bytes after the last chunk, one byte for each send.
#include "FuzzKit.h"

#include "core/ControlHost.h"
#include "core/EventLoop.h"
#include "drivers/pbx/ProtACOMClass.h"
#include "drivers/pbx/ProtBGTClass.h"
#include "drivers/pbx/ProtAOMClass.h"
#include "drivers/pbx/ProtDASClass.h"
#include "drivers/pbx/ProtDTWClass.h"
#include "drivers/energy/ProtPEGClass.h"
#include "drivers/energy/ProtSAEClass.h"
#include "drivers/messaging/ProtNHCClass.h"
#include "drivers/messaging/ProtHCZClass.h"
#include "drivers/messaging/ProtPRNClass.h"
#include "drivers/minibar/ProtNCSClass.h"
#include "drivers/paytv/ProtWSWClass.h"
#include "drivers/pbx/ProtSLBClass.h"
#include "drivers/pbx/ProtEBPClass.h"
#include "drivers/pbx/ProtERIClass.h"
#include "drivers/pbx/ProtS20Class.h"
#include "drivers/pbx/ProtHSKClass.h"
#include "drivers/pbx/ProtMTXClass.h"
#include "drivers/pbx/ProtM18Class.h"
#include "drivers/pbx/ProtM1GClass.h"
#include "drivers/pbx/ProtN2IClass.h"
#include "drivers/pbx/ProtSLVCDRClass.h"
#include "drivers/pbx/ProtTP2Class.h"
#include "drivers/pos/ProtCMEClass.h"
#include "drivers/payment/ProtMNSClass.h"
#include "drivers/pos/ProtRemancoVisionClass.h"
#include "layers/ProtBLKClass.h"
#include "layers/ProtBMPClass.h"
#include "layers/ProtBSCClass.h"
#include "layers/ProtClass.h"
#include "layers/ProtFDXClass.h"
#include "layers/ProtHDXClass.h"
#include "layers/ProtJISClass.h"
#include "layers/ProtNKTClass.h"
#include "layers/ProtTCPClass.h"
#include "layers/ProtUNIClass.h"

#include <QPointer>

#include <memory>

namespace {

// Plays one input against one link framing: chunks arrive from the line or go out as records,
// while a scripted peer answers what the framing sends. The entry point picks a kind, which
// selects both the class built by make and the settings named in Objects, then cuts the remaining
// bytes into chunks and replies. PeerSink receives the framing's sends and posts pieces of the
// replies back through the event loop. Prepare must run first, since it opens the configuration
// and sets up that loop; Settle runs last, for answers and timers still waiting.
class PeerSink : public qor::ProtMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override
    {
        // Each answer uses up at least one character of replies, so an exchange in which every
        // answer provokes another send still comes to an end.
        if (replies.isEmpty() || !framing)
            return;
        // The peer answers after the send, as a line would.
        const QString reply = replies.left(1 + replies.at(0).unicode() % 3);
        // Taken off before the post, so a further send made before delivery gets the next piece
        // and not this one again.
        replies.remove(0, reply.size());
        // The pointer clears itself when the framing is destroyed, so an answer still queued after
        // the input ends finds no target and does nothing.
        QPointer<qor::ProtMainClass> target = framing;
        qor::EventLoop::current().post([target, reply] {
            if (target)
                target->Received(reply);
        });
    }
    void OnReceived(const QString &, bool) override { ++records; }
    void OnError(qint32, const QString &, const QString &, const QString &, qint32) override {}
    void OnMonDisplay(qint32, const qor::Variant &) override {}

    QPointer<qor::ProtMainClass> framing;
    QString replies;
    int records = 0;
};

// The case numbers are indexes into Objects, so both must change together. Kinds 5 to 8, 37 and 39
// have no case and share ProtClass, which is told apart by the object name alone.
std::unique_ptr<qor::ProtMainClass> make(int kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<qor::ProtBMPClass>();
    case 1:
        return std::make_unique<qor::ProtBSCClass>();
    case 2:
        return std::make_unique<qor::ProtFDXClass>();
    case 3:
        return std::make_unique<qor::ProtHDXClass>();
    case 4:
        return std::make_unique<qor::ProtBLKClass>();
    case 9:
        return std::make_unique<qor::ProtTCPClass>();
    case 10:
        return std::make_unique<qor::ProtJISClass>();
    case 11:
        return std::make_unique<qor::ProtACOMClass>();
    case 12:
        return std::make_unique<qor::ProtDTWClass>();
    case 13:
        return std::make_unique<qor::ProtUNIClass>();
    case 14:
        return std::make_unique<qor::ProtNKTClass>();
    case 15:
        return std::make_unique<qor::ProtSAEClass>();
    case 16:
        return std::make_unique<qor::ProtSLVCDRClass>();
    case 17:
        return std::make_unique<qor::ProtSLBClass>();
    case 18:
        return std::make_unique<qor::ProtEBPClass>();
    case 19:
        return std::make_unique<qor::ProtS20Class>();
    case 20:
        return std::make_unique<qor::ProtDASClass>();
    case 21:
        return std::make_unique<qor::ProtHSKClass>();
    case 22:
        return std::make_unique<qor::ProtRemancoVisionClass>();
    case 23:
        return std::make_unique<qor::ProtCMEClass>();
    case 27:
        return std::make_unique<qor::ProtBGTClass>();
    case 28:
        return std::make_unique<qor::ProtERIClass>();
    case 29:
        return std::make_unique<qor::ProtTP2Class>();
    case 30:
        return std::make_unique<qor::ProtMTXClass>();
    case 32:
        return std::make_unique<qor::ProtNCSClass>();
    case 31:
        return std::make_unique<qor::ProtMNSClass>();
    case 24:
        return std::make_unique<qor::ProtAOMClass>();
    case 25:
        return std::make_unique<qor::ProtM18Class>();
    case 26:
        return std::make_unique<qor::ProtM1GClass>();
    case 33:
        return std::make_unique<qor::ProtN2IClass>();
    case 34:
        return std::make_unique<qor::ProtPEGClass>();
    case 35:
        return std::make_unique<qor::ProtWSWClass>();
    case 36:
        return std::make_unique<qor::ProtNHCClass>();
    case 38:
        return std::make_unique<qor::ProtHCZClass>();
    case 40:
        return std::make_unique<qor::ProtPRNClass>();
    default:
        return std::make_unique<qor::ProtClass>();
    }
}

// The position is the kind: entry 4, FBLK, goes with case 4, ProtBLKClass. Each name must also be
// an object in the configuration that Prepare opens.
const char *const Objects[]
    = {"FBMP",  "FBSC", "FFDX", "FHDX", "FBLK", "FSTD",    "FISO", "FVXC", "FN",   "FTCP", "FJIS",
       "FACOM", "FDTW", "FUNI", "FNKT", "FSAE", "FSLVCDR", "FSLB", "FEBP", "FS20", "FDAS", "FHSK",
       "FRC2",  "FCME", "FAOM", "FM18", "FM1G", "FBGT",    "FERI", "FTP2", "FMTX", "FMNS", "FNCS",
       "FN2I",  "FPEG", "FWSW", "FNHC", "FSTD", "FHCZ", "FSTD", "FPRN"};
constexpr int Kinds = int(sizeof(Objects) / sizeof(Objects[0]));

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qorfuzz::Prepare();
    if (size < 1)
        return 0;
    // The modulo keeps the index inside the table of 41 entries: byte 45 gives kind 4, byte 255
    // gives kind 9.
    const int kind = data[0] % Kinds;
    // Declared before the framing, so it is destroyed after it; col carries a pointer to this
    // host.
    qor::ControlHost host;
    qor::ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), QString::fromLatin1(Objects[kind]));
    col.set(QStringLiteral("ObjForm"), qor::Variant::object(&host));
    col.set(QStringLiteral("MonMask"), 0);
    std::unique_ptr<qor::ProtMainClass> framing = make(kind);
    PeerSink sink;
    sink.framing = framing.get();
    framing->SetProtEvt(&sink);
    // The input decides nothing here but the kind; the settings come from the fixed configuration.
    if (!framing->Init(col))
        __builtin_trap(); // the stage itself is wrong
    std::size_t at = 1;
    QList<std::pair<bool, QString>> chunks;
    while (at < size) {
        // Half the byte is the length, at most 127, and the low bit is the direction: 7 means
        // three bytes received, 6 means three bytes sent, 0 an empty send.
        const std::size_t length = data[at] / 2;
        // A chunk that would run past the end is not shortened. Its length byte and all that
        // follows become the replies instead.
        if (at + 1 + length > size)
            break;
        chunks.append({(data[at] & 1) != 0, qorfuzz::DeviceText(data + at + 1, length)});
        at += 1 + length;
    }
    // Filled before the first chunk is played, because any send from there on may draw an answer.
    // Until now the sink has answered nothing.
    sink.replies = qorfuzz::DeviceText(data + at, size - at);
    for (const auto &[received, bytes] : chunks) {
        if (received) {
            framing->Received(bytes);
        } else {
            qint32 result = 0;
            framing->Send(bytes, result);
        }
    }
    // Sixty seconds of virtual time let posted answers and expired timers run while the framing
    // and the sink both still exist.
    qorfuzz::Settle(60000);
    // The sink was declared after the framing and so is destroyed first; detaching it keeps the
    // framing's destructor from calling a sink that is gone.
    framing->SetProtEvt(nullptr);
    return 0;
}
