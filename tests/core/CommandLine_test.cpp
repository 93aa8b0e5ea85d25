/*
 * Tests how switches, the processor-load value and the configuration file name are read out of one
 * command line text. Each switch test first stores a line with SetCommandLineText, then asks the
 * query functions, which take no line of their own and work on the stored one. The fixture clears
 * that shared text after each test. The last test also goes the other way, from an argument list
 * to a joined line and back.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

class CommandLineTest : public ::testing::Test
{
protected:
    void TearDown() override { ClearCommandLineText(); }

    // The codes present for a command line, as a set of flags by code.
    static QString present(const QString &line)
    {
        SetCommandLineText(line);
        QString flags;
        // The position in the result is the switch code, so "011000000" means that codes 1 and 2
        // (-I and +M) are present and the other seven are not.
        for (qint32 code = 0; code <= 8; ++code)
            flags += CheckCmdSwitch(code) ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }
};

TEST_F(CommandLineTest, SwitchesBehindTheLastXmlWithoutRegardToCase)
{
    const std::pair<const char *, const char *> cases[] = {
        //                                      +I -I +M +H +V +L +C +B +W
        {"C:\\Cfg\\Hotel.xml -I +M", /*      */ "011000000"},
        {"/srv/qor/Hotel.XML +i +h +v +l", /**/ "100111000"},
        {"Hotel.xml +c +b +w30", /*          */ "000000111"},
        {"Hotel.Xml -i+m+H", /*              */ "011100000"},
        // The switch text begins behind the last ".XML".
        {"D:\\+Conf\\Hotel.xml", /*          */ "000000000"},
        {"/a.xml.d/+C/Hotel.xml", /*         */ "000000000"},
        {"/srv/My Hotel.xml.xml +V", /*      */ "000010000"},
        // Without ".XML" the whole text is searched.
        {"Hotel.cfg +C", /*                  */ "000000100"},
        {"", /*                              */ "000000000"},
        // Two characters inside a longer word count.
        {"Hotel.xml X+W30Y", /*              */ "000000001"},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(present(QString::fromUtf8(line)), QString::fromLatin1(expected)) << line;
}

TEST_F(CommandLineTest, CodesOutsideTheTableAreFalse)
{
    // Every switch is on this line, so a false result can only come from a code outside 0 to 8.
    SetCommandLineText(QStringLiteral("Hotel.xml +I -I +M +H +V +L +C +B +W10"));
    EXPECT_FALSE(CheckCmdSwitch(9));
    EXPECT_FALSE(CheckCmdSwitch(-1));
    EXPECT_TRUE(CheckCmdSwitch(CmdSwitch_WaitCpu));
}

TEST_F(CommandLineTest, ProcessorLoadOfTheWaitSwitch)
{
    // A load counts from 1 to 99: 100, zero, a missing number and one too big for an int give 0.
    // Reading stops at the first character that is no digit, so "30%" gives 30.
    const std::pair<const char *, int> cases[] = {
        {"Hotel.xml +W30", 30}, {"Hotel.xml +w5 +I", 5}, {"Hotel.xml +W99", 99},  {"Hotel.xml +W100", 0},
        {"Hotel.xml +W0", 0},   {"Hotel.xml +W", 0},     {"Hotel.xml +Wx", 0},    {"Hotel.xml +I", 0},
        {"Hotel.xml +W30%", 30}, {"Hotel.xml +W99999999999", 0},
    };
    for (const auto &[line, percent] : cases) {
        SetCommandLineText(QString::fromUtf8(line));
        EXPECT_EQ(GetCmdCpuWaitPercent(), percent) << line;
    }
    SetCommandLineText(QStringLiteral("Hotel.xml +M2 +I"));
    EXPECT_EQ(GetCmdSwitchValue(CmdSwitch_Minimised), QStringLiteral("2"));
}

TEST_F(CommandLineTest, ArgumentsAreJoinedWithQuotesAroundBlanks)
{
    EXPECT_EQ(JoinCommandLineArgs({"/srv/My Configs/Hotel.xml", "-I", "+W30"}),
              QStringLiteral("\"/srv/My Configs/Hotel.xml\" -I +W30"));
    EXPECT_EQ(JoinCommandLineArgs({"Hotel.xml", "", "+C"}), QStringLiteral("Hotel.xml +C"));
    EXPECT_EQ(JoinCommandLineArgs({}), QString());

    // A joined line gives back the name and the switches.
    SetCommandLineText(JoinCommandLineArgs({"/srv/My -Configs/Hotel +1.xml", "-I"}));
    // The path holds blanks, a "-" and a "+" of its own; it must come back whole and without the
    // quotes.
    EXPECT_EQ(ConfFileNameFromCommandLine(GetCommandLineText()), QStringLiteral("/srv/My -Configs/Hotel +1.xml"));
    EXPECT_TRUE(CheckCmdSwitch(CmdSwitch_Unattended));
}

} // namespace
