// The monitor line of the key-encoder pool, the same for every door-lock
// driver that keeps one: "Added encoder <coder> to array: <lowest>/<highest>"
// for each encoder a request names first, with a blank before each number
// where the driver's array shows one, and none in single-thread mode.
#include "drivers/doorlock/DoorLockRig.h"

#include "actions/XmlLogicModule.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class EncoderPoolLineTest : public DoorLockRig
{
protected:
    // A key request for the encoder with the attributes of the type's
    // schema (as far as its text names them) that a request usually has.
    QString request(const QString &coder) const
    {
        const QList<std::pair<const char *, QString>> values = {{"WSNum", QStringLiteral("3")},
                                                                {"PathId", QStringLiteral("1")},
                                                                {"RoomNum", QStringLiteral("101")},
                                                                {"GuestNum", QStringLiteral("1")},
                                                                {"KeyCoder", coder},
                                                                {"KeyType", QStringLiteral("N")},
                                                                {"KeyCount", QStringLiteral("1")},
                                                                {"GuestDeparture", QStringLiteral("260112")}};
        QString xml = QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O")");
        for (const auto &[name, value] : values) {
            if (SchemaHasAttr(*driver->XmlOut(), QStringLiteral("KeyRequestSchema_O"), QLatin1String(name)))
                xml += QStringLiteral(R"( %1="%2")").arg(QLatin1String(name), value);
        }
        return xml + QStringLiteral("/>");
    }
    QStringList addedLines() const
    {
        QStringList lines;
        for (const MonLine &line : sink.mon) {
            if (line.value.toString().startsWith(QLatin1String("Added encoder")))
                lines.append(QString::number(line.type) + u' ' + line.value.toString());
        }
        return lines;
    }
};

TEST_F(EncoderPoolLineTest, EveryPoolShowsTheEncodersItAdds)
{
    struct Case
    {
        const char *type;
        const char *options;
        const char *first; // the encoder as the driver names it
        const char *second;
        bool signBlanks;
    };
    const QList<Case> cases = {
        {"VC3", "", "03", "04", false}, {"HT24", "", "3", "4", false},
        {"IHV", "", "3", "4", false},   {"SLK", "", "003", "004", false},
        {"YAL", "", "3", "4", false},   {"TLP", "", "3", "4", false},
        {"VCT", "", "3", "4", false},   {"MIA", "", "03", "04", true},
        {"NM9", "", "03", "04", true},  {"ILU", R"(ILU_VendorConfiguration="G")", "03", "04", true},
        {"HLS", "", "3", "4", true},    {"VC1", "", "3", "4", true},
        {"FNT", "", "3", "4", true},    {"MIW", "", "03", "04", true},
    };
    for (const Case &c : cases) {
        const QString type = QString::fromLatin1(c.type);
        const QString options = QString::fromLatin1(c.options) + QLatin1Char(' ');
        start(type, RegisterDoorLockDrivers, options + QStringLiteral(R"(SingleThread="N")"));
        host.linkState = 1;
        const QString blank = c.signBlanks ? QStringLiteral(" ") : QString();
        const auto line = [&blank](const char *coder, int highest) {
            return QString::number(MonMessLvl2) + QStringLiteral(" Added encoder ") + QLatin1String(coder)
                   + QStringLiteral(" to array: ") + blank + u'0' + u'/' + blank + QString::number(highest);
        };
        send(request(QStringLiteral("3")));
        EXPECT_EQ(addedLines(), QStringList{line(c.first, 1)}) << c.type;
        send(request(QStringLiteral("4")));
        EXPECT_EQ(addedLines(), QStringList{line(c.second, 2)}) << c.type;
        // A known encoder is not added again, even while it is busy.
        send(request(QStringLiteral("3")));
        EXPECT_TRUE(addedLines().isEmpty()) << c.type;

        // In single-thread mode every request takes the one slot.
        start(type, RegisterDoorLockDrivers, options + QStringLiteral(R"(SingleThread="Y")"));
        host.linkState = 1;
        send(request(QStringLiteral("3")));
        EXPECT_TRUE(addedLines().isEmpty()) << c.type;
    }
    // A directly connected ILU line is its one encoder: nothing is added.
    start(QStringLiteral("ILU"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="N")"));
    host.linkState = 1;
    send(request(QStringLiteral("3")));
    EXPECT_TRUE(addedLines().isEmpty());
}

} // namespace
