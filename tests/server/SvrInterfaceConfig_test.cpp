// The interface server's configuration on both backends: what the ICFG and
// IDRV rows make of the members, the checks of bad combinations, and the run
// state written back.
#include "CommDbsRig.h"

#include "layers/ParseMainClass.h"
#include "RecordingDriverEvents.h"
#include "server/SvrInterfaceConfig.h"

using namespace qor;
using namespace qor::test;

namespace {

using DriverErrors = RecordingDriverEvents;

// Writes ICFG, IDRV and XCED rows with plain SQL, lets SvrInterfaceConfig read them and compares
// its members with what the rows should give. GetICFG reads the interface row and raises an error
// when the interface or its user is missing; GetIDRV reads the options and reports bad ones to the
// driver, whose events driverErrors collects. SetIcfgStatus goes the other way and is checked by
// reading the row back. The flag behind BuildViews belongs to the class and not to one object, so
// it outlives a test and has to be reset. The tests run once for each backend.
class SvrInterfaceConfigTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves just that function, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(up());
        driver.SetParseEvt(&driverErrors);
        // The flag is shared by all configurations of the process; without the reset, a test could
        // start with the value that an earlier one left.
        SvrInterfaceConfig::SetBuildViews(false);
    }

    // A failed ASSERT leaves this helper but not the test that called it: the failure is recorded
    // and the test runs on.
    void exec(const QString &sql)
    {
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString();
    }

    // The query has to name its result column V, because that is the column read here.
    QString text(const QString &sql)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return comm.ReadField(Variant(QStringLiteral("V"))).toString();
    }

    // The assignments go into the statement as they are, so texts must bring their own quotes.
    // Just the driver row of interface 1 is changed.
    void setIdrv(const QString &assignments) { exec(QStringLiteral("UPDATE IDRV SET ") + assignments + QStringLiteral(" WHERE IDRV_ICFG_ID = 1")); }

    // The argument is the version of the postings component. The default is high enough for hiding
    // splits to be accepted; an empty text stands for a missing component. Reports of the read are
    // added to driverErrors, which is not emptied here.
    SvrInterfaceConfig readIdrv(const QString &postings = QStringLiteral("8.10.0.0"))
    {
        SvrInterfaceConfig config;
        config.GetIDRV(comm, 1, postings, driver);
        return config;
    }

    ParseMainClass driver;
    DriverErrors driverErrors;
};

TEST_P(SvrInterfaceConfigTest, TheConfigurationRowFillsTheSwitches)
{
    // The 8 in ICFG_CMD_CHK counts only together with the 1: 9 and 13 stay as they are, while 8
    // becomes 0 and 12 becomes 4. For ICFG_CMD_WAK, 0 or NULL is off, and 1 and 2 are kept.
    // Another number gives switch 1 and a delay with the sign turned round, so -60 is kept as 60
    // seconds and 300 as -300.
    const struct
    {
        const char *chk;
        const char *wak;
        qint32 cmdChk;
        qint32 cmdWak;
        double delaySeconds; // NaN: no delay kept
    } cases[] = {
        {"8", "NULL", 0, 0, std::nan("")},     {"9", "1", 9, 1, 0},          {"12", "2", 4, 2, std::nan("")},
        {"13", "-60", 13, 1, 60},              {"NULL", "300", 0, 1, -300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.chk) + "/" + c.wak);
        // The message switch and the hotel are set to NULL in every row, which the checks below
        // expect to be read as 0.
        exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CHK = %1, ICFG_CMD_WAK = %2, ICFG_CMD_MSG = NULL, "
                            "ICFG_HOTEL_ID = NULL WHERE ICFG_ID = 1")
                 .arg(QLatin1String(c.chk), QLatin1String(c.wak)));
        SvrInterfaceConfig config;
        qint32 qorNum = 1;
        ASSERT_TRUE(config.GetICFG(comm, qorNum));
        EXPECT_EQ(qorNum, 1);
        EXPECT_EQ(config.mvCmdChk.integerValue(), c.cmdChk);
        EXPECT_EQ(config.mvCmdWak.integerValue(), c.cmdWak);
        // NaN compares unequal to everything, itself included, so it is asked for with isnan and
        // stands for an empty delay. A real delay is kept in days: 60 seconds are 60/86400, and
        // the factor 86400 turns them back.
        if (std::isnan(c.delaySeconds))
            EXPECT_TRUE(config.mvWakDelay.isEmpty());
        else
            EXPECT_NEAR(config.mvWakDelay.doubleValue() * 86400.0, c.delaySeconds, 1e-6);
        EXPECT_EQ(config.mvCmdMsg.integerValue(), 0);
        EXPECT_EQ(config.mvHotelId.integerValue(), 0);
        EXPECT_EQ(config.mvXcedLoginname.toString(), QStringLiteral("QORIF"));
        EXPECT_EQ(config.mvIcfgLongdesc.toString(), QStringLiteral("Demo interface"));
    }
}

// The wake-up switch is compared as it stands: only 0, 1 and 2 are settings
// of their own, any other number (a fraction, one beyond 32 bits) is a lead
// (negative) or delay in seconds of the server's handling.
TEST_P(SvrInterfaceConfigTest, TheWakeupSwitchIsComparedAsItStands)
{
    // PostgreSQL would not keep a fraction, or a number beyond 32 bits, in an INTEGER column, so
    // the column is widened first.
    if (GetParam() == SqlBackend::Postgres)
        exec(QStringLiteral("ALTER TABLE ICFG ALTER COLUMN ICFG_CMD_WAK TYPE NUMERIC"));
    // Rounding would turn 2.4 into the setting 2 and 0.4 into 0, and cutting 4294967296 to 32 bits
    // would leave 0. Each must instead give switch 1 and the delay with its sign turned. 1.0 and
    // 2.0 equal 1 and 2 and count as those settings.
    const struct
    {
        const char *wak;
        qint32 cmdWak;
        double delaySeconds; // NaN: no delay kept
    } cases[] = {
        {"2.4", 1, -2.4},   {"0.4", 1, -0.4}, {"-0.4", 1, 0.4},         {"1.0", 1, 0},
        {"2.0", 2, std::nan("")}, {"-4294967296", 1, 4294967296.0}, {"4294967296", 1, -4294967296.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wak);
        exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = %1 WHERE ICFG_ID = 1").arg(QLatin1String(c.wak)));
        SvrInterfaceConfig config;
        qint32 qorNum = 1;
        ASSERT_TRUE(config.GetICFG(comm, qorNum));
        EXPECT_EQ(config.mvCmdWak.integerValue(), c.cmdWak);
        // The tolerance grows with the delay: at 4294967296 seconds it is about 4.3 seconds, since
        // a double that went through days and back keeps a relative and not an absolute accuracy.
        // Small delays are held to 1e-9.
        if (std::isnan(c.delaySeconds))
            EXPECT_TRUE(config.mvWakDelay.isEmpty());
        else
            EXPECT_NEAR(config.mvWakDelay.doubleValue() * 86400.0, c.delaySeconds,
                        1e-9 * std::max(1.0, std::abs(c.delaySeconds)));
    }
}

TEST_P(SvrInterfaceConfigTest, AMissingInterfaceOrUserIsAFatalDatabaseError)
{
    // The first row switches the interface off, the second takes the QORONLY mark from its user,
    // and the third names user 0. The last two end in the same message, so a caller cannot tell
    // them apart.
    const struct
    {
        const char *change;
        const char *description;
    } cases[] = {
        {"UPDATE ICFG SET ICFG_ACTIVE = 0 WHERE ICFG_ID = 1", "No active Interface found for ICFG_ID(QorNum)=\"1\""},
        {"UPDATE XCED SET XCED_QORONLY = 0 WHERE XCED_ID = 1",
         "Invalid ICFG_XCED_ID configuration for ICFG_ID(1) \"Demo interface\""},
        {"UPDATE ICFG SET ICFG_XCED_ID = 0 WHERE ICFG_ID = 1",
         "Invalid ICFG_XCED_ID configuration for ICFG_ID(1) \"Demo interface\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        // Both rows are put back into a good state first, so that each case fails through its own
        // change and not through the one before it.
        exec(QStringLiteral("UPDATE ICFG SET ICFG_ACTIVE = 1, ICFG_XCED_ID = 1 WHERE ICFG_ID = 1"));
        exec(QStringLiteral("UPDATE XCED SET XCED_QORONLY = 1 WHERE XCED_ID = 1"));
        exec(QString::fromLatin1(c.change));
        SvrInterfaceConfig config;
        qint32 qorNum = 1;
        try {
            config.GetICFG(comm, qorNum);
            ADD_FAILURE() << "no error";
        } catch (const RaisedError &e) {
            // The caller sees the same error number for a missing interface and a missing user;
            // only the description differs.
            EXPECT_EQ(e.number(), DataBase_NotFoundFatal);
            EXPECT_EQ(e.description(), QString::fromLatin1(c.description));
        }
    }
}

// A user reference that is no whole number names no XCED row: 1.25 is a
// missing user, never the user 1 that rounding would find.
TEST_P(SvrInterfaceConfigTest, AUserReferenceThatIsNoWholeNumberIsAMissingUser)
{
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's INTEGER column holds whole numbers only";
    // SQLite keeps 1.25 in an INTEGER column as a real number, because turning it into an integer
    // would lose the fraction. That is what lets the broken reference reach GetICFG.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_ACTIVE = 1, ICFG_XCED_ID = 1.25 WHERE ICFG_ID = 1"));
    exec(QStringLiteral("UPDATE XCED SET XCED_QORONLY = 1 WHERE XCED_ID = 1"));
    SvrInterfaceConfig config;
    qint32 qorNum = 1;
    try {
        config.GetICFG(comm, qorNum);
        ADD_FAILURE() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), DataBase_NotFoundFatal);
        EXPECT_EQ(e.description(), QStringLiteral("Invalid ICFG_XCED_ID configuration for ICFG_ID(1) \"Demo interface\""));
    }
}

TEST_P(SvrInterfaceConfigTest, AnotherStoredVersionAsksForTheViewsToBeBuilt)
{
    SvrInterfaceConfig config;
    qint32 qorNum = 1;
    // The row first gets the version that the code itself reports, and reading it must leave the
    // flag off.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_VERS = '") + SvrInterfaceConfig::IcfgVersion() +
         QStringLiteral("' WHERE ICFG_ID = 1"));
    ASSERT_TRUE(config.GetICFG(comm, qorNum));
    EXPECT_FALSE(SvrInterfaceConfig::BuildViews());
    for (const char *stored : {"'Y6.1.2.3'", "NULL"}) {
        // The read in the turn before has switched the flag on. Without the reset, the NULL case
        // would pass on that old value.
        SvrInterfaceConfig::SetBuildViews(false);
        exec(QStringLiteral("UPDATE ICFG SET ICFG_VERS = %1 WHERE ICFG_ID = 1").arg(QLatin1String(stored)));
        ASSERT_TRUE(config.GetICFG(comm, qorNum));
        EXPECT_TRUE(SvrInterfaceConfig::BuildViews()) << stored;
    }
}

TEST_P(SvrInterfaceConfigTest, TrackTwoSettingGivesModeAndMinimumLength)
{
    // The small part of the setting is the mode. Mode 1 asks for 16 characters, modes 0, 2 and 3
    // for 15. Adding 8 to mode 2 takes one off, giving 14, and adding 16 as well gives 13. 4 +
    // 8192 gives mode 4 with a minimum of 4.
    const struct
    {
        qint32 setting;
        qint16 mode;
        qint16 minLen;
    } cases[] = {{1, 1, 16}, {2, 2, 15}, {2 + 8, 2, 14}, {2 + 16 + 8, 2, 13}, {4 + 8192, 4, 4}, {3, 3, 15}, {0, 0, 15}};
    for (const auto &c : cases) {
        setIdrv(QStringLiteral("IDRV_TR2_NUM = %1").arg(c.setting));
        const SvrInterfaceConfig config = readIdrv();
        EXPECT_EQ(config.miTr2Mode, c.mode) << c.setting;
        EXPECT_EQ(config.miTr2MinLen, c.minLen) << c.setting;
    }
}

TEST_P(SvrInterfaceConfigTest, HistoryRoundingAndPrefixesAreNormalised)
{
    // A history of 1 day is raised to 90, while 60 stays and NULL is none. Rounding type 7 falls
    // back to 0 but 5 is kept. The prefix 12 is kept, whereas 1A, which is not all digits, is
    // dropped.
    const struct
    {
        const char *ihst;
        const char *irnd;
        const char *prefix;
        qint32 days;
        qint32 rounding;
        const char *keptPrefix;
    } cases[] = {{"1", "7", "'12'", 90, 0, "12"}, {"60", "5", "'1A'", 60, 5, ""}, {"NULL", "NULL", "NULL", 0, 0, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ihst);
        // The prefixes in the table carry their own quotes, so that the same statement can also
        // write an SQL NULL.
        setIdrv(QStringLiteral("IDRV_IHST = %1, IDRV_IRND_TYPE = %2, IDRV_YRES_PRFX = %3")
                    .arg(QLatin1String(c.ihst), QLatin1String(c.irnd), QLatin1String(c.prefix)));
        const SvrInterfaceConfig config = readIdrv();
        EXPECT_EQ(config.mlIhstDays, c.days);
        EXPECT_EQ(config.mbFillIhst, c.days > 0);
        EXPECT_EQ(config.mlIrndType, c.rounding);
        EXPECT_EQ(config.mvYresPrfx.toString(), QString::fromLatin1(c.keptPrefix));
    }
}

TEST_P(SvrInterfaceConfigTest, FeatureWordsAreWholeCaseSensitiveItemsAndBadPairsAreCorrected)
{
    // The item taxex in small letters does not switch mbTaxEx on. The two PosHidSpl0 words
    // together give 3. Nothing here is a forbidden pair, so no error may be reported.
    setIdrv(QStringLiteral("IDRV_FEATURES = 'taxex|PosHidSpl0_Bill|PosHidSpl0_All|PosGfnInPI|TR2GblDateSep|GuestChkOff'"));
    SvrInterfaceConfig config = readIdrv();
    EXPECT_FALSE(config.mbTaxEx);
    EXPECT_EQ(config.mlPosHidSpl0, 3);
    EXPECT_EQ(config.mlPosGfnInPI, 1);
    EXPECT_EQ(config.msTr2DateSep, QStringLiteral("="));
    EXPECT_FALSE(config.mbGuestChkDetails);
    EXPECT_TRUE(config.mbDiffCheck);
    EXPECT_TRUE(driverErrors.errors.empty());

    // An older or missing postings component cannot hide splits.
    setIdrv(QStringLiteral("IDRV_FEATURES = 'PosHidSpl0_Bill'"));
    // With an empty postings version the feature is read, reported once and then taken back to 0.
    // The action text tells the operator what becomes of the setting.
    config = readIdrv(QString());
    EXPECT_EQ(config.mlPosHidSpl0, 0);
    ASSERT_EQ(driverErrors.errors.size(), 1u);
    EXPECT_EQ(driverErrors.errors[0].number, DataBase_InvValue);
    EXPECT_EQ(driverErrors.errors[0].msgBox, 53);
    EXPECT_EQ(driverErrors.actions[0], QStringLiteral("IDRV_FEATURES=\"PosHidSpl0_Bill\" will be disabled!"));

    // Without the difference check, postings with a difference cannot be refused.
    driverErrors.errors.clear();
    setIdrv(QStringLiteral("IDRV_FEATURES = 'NoDiffCheck|NoDiffPost', IDRV_ACCT_TYPE = 2"));
    config = readIdrv();
    // Of the bad pair, NoDiffPost wins: it stays on, and the difference check that NoDiffCheck
    // would switch off stays on as well.
    EXPECT_TRUE(config.mbDiffCheck);
    EXPECT_TRUE(config.mbNoDiffPost);
    ASSERT_EQ(driverErrors.errors.size(), 2u);
    EXPECT_EQ(driverErrors.errors[0].msgBox, -1);
    EXPECT_EQ(driverErrors.errors[1].msgBox, 48);
    EXPECT_EQ(driverErrors.errors[1].descr,
              QStringLiteral("Invalid IDRV configuration (IDRV_FEATURES=\"NoDiffCheck\" + \"NoDiffPost\" is not allowed)"));
}

TEST_P(SvrInterfaceConfigTest, WithoutADriverRowEveryOptionKeepsItsDefaultQuietly)
{
    exec(QStringLiteral("DELETE FROM IDRV WHERE IDRV_ICFG_ID = 1"));
    // The count is taken before the read and compared afterwards, because a missing driver row
    // must not show up as a transport error either.
    const size_t transportErrors = sink.errors.size();
    const SvrInterfaceConfig config = readIdrv();
    // The default is 180 seconds, kept as a part of a day.
    EXPECT_NEAR(config.mvWakRetTime.doubleValue() * 86400.0, 180.0, 1e-6);
    EXPECT_EQ(config.mvWakRetNum.integerValue(), 0);
    EXPECT_EQ(config.mlIwkcDays, 2);
    EXPECT_TRUE(config.mbDiffCheck);
    EXPECT_FALSE(config.mbMessList);
    EXPECT_TRUE(driverErrors.errors.empty());
    EXPECT_EQ(sink.errors.size(), transportErrors);
}

TEST_P(SvrInterfaceConfigTest, NotificationListsHoldTheQualifyingInterfaces)
{
    // Interface 2 qualifies for the voicemail list. Interface 3 also has a notify value, but
    // differs from 2 in that value and in its message switch, and stays out. Interface 4 is
    // switched off.
    exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_LONGDESC, ICFG_ACTIVE, ICFG_CMD_MSG) VALUES (2, 'Voicemail', 1, 5)"));
    exec(QStringLiteral("INSERT INTO IDRV (IDRV_ICFG_ID, IDRV_VM_NOTIFY) VALUES (2, 2)"));
    exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_LONGDESC, ICFG_ACTIVE, ICFG_CMD_MSG) VALUES (3, 'Texts', 1, 8)"));
    exec(QStringLiteral("INSERT INTO IDRV (IDRV_ICFG_ID, IDRV_VM_NOTIFY) VALUES (3, 1)"));
    exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_LONGDESC, ICFG_ACTIVE, ICFG_CMD_MSG) VALUES (4, 'Off', 0, 1)"));
    exec(QStringLiteral("INSERT INTO IDRV (IDRV_ICFG_ID, IDRV_VM_NOTIFY) VALUES (4, 1)"));
    const SvrInterfaceConfig config = readIdrv();
    ASSERT_TRUE(config.mbVmNotifyList);
    // These have to be ASSERTs, since the lines after them index into the lists.
    ASSERT_EQ(config.mtVmNotifyList.size(), 1);
    EXPECT_EQ(config.mtVmNotifyList[0].IcfgId.integerValue(), 2);
    EXPECT_EQ(config.mtVmNotifyList[0].NotifyValue.integerValue(), 2);
    ASSERT_TRUE(config.mbMessList);
    ASSERT_EQ(config.mtMessList.size(), 2);
    EXPECT_EQ(config.mtMessList[1].Longdesc.toString().isEmpty(), false);
}

TEST_P(SvrInterfaceConfigTest, TheRunStateIsWrittenWithTheVersionDateAndBoundFamily)
{
    ASSERT_TRUE(SvrInterfaceConfig::SetIcfgStatus(comm, 1, -2, false, Variant()));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_STATUS V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("-2"));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_VERS V FROM ICFG WHERE ICFG_ID = 1")), SvrInterfaceConfig::IcfgVersion());
    // NVL turns a missing type into a text that can be compared. An empty Variant as family must
    // leave the column NULL.
    EXPECT_EQ(text(QStringLiteral("SELECT NVL(ICFG_TYPE, 'none') V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("none"));

    ASSERT_TRUE(SvrInterfaceConfig::SetIcfgStatus(comm, 1, 0, true, Variant(QStringLiteral("PB"))));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_STATUS V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_TYPE V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("PB"));
    // DECODE treats NULL as equal to NULL, so the answer is yes only when a start date is stored.
    EXPECT_EQ(text(QStringLiteral("SELECT DECODE(ICFG_START_DATE, NULL, 'no', 'yes') V FROM ICFG WHERE ICFG_ID = 1")),
              QStringLiteral("yes"));

    // A family text is a bound value, never part of the statement.
    ASSERT_TRUE(SvrInterfaceConfig::SetIcfgStatus(comm, 1, -4, false, Variant(QStringLiteral("X'"))));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_STATUS V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("-4"));
    // Put into the statement as text, the single quote would end the literal early. Reading it
    // back unchanged shows that the value was bound.
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_TYPE V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("X'"));
}

// The TEST_P bodies run only through this instantiation, once for each backend that BothBackends
// gives.
INSTANTIATE_TEST_SUITE_P(Backends, SvrInterfaceConfigTest, BothBackends(), BackendNamer());

} // namespace
