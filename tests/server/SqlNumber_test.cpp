// Numbers back into statements, on both database backends: each literal
// the server writes reads back as exactly the number it was made from, and
// a bound value goes in as it stands.
#include "SvrLookupRig.h"

#include "core/Decimal.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrHandlerContext.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace qor;
using namespace qor::test;

namespace {

using Ctx = SvrHandlerContext;

bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class SqlNumberTest : public SvrLookupTest
{
protected:
    void SetUp() override
    {
        SvrLookupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("CREATE TABLE SQLNUM (K INTEGER, I BIGINT, D DOUBLE PRECISION)"));
    }
    Variant read(const QString &sql, const char *column)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return comm.ReadField(Variant(QLatin1String(column)));
    }
};

// Each value, the literal it becomes and, for the round trip, the number
// it must read back as: an integer from the 64-bit column, any other from
// the double column.
TEST_P(SqlNumberTest, ALiteralReadsBackAsExactlyTheNumberItWasMadeFrom)
{
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    const struct
    {
        Variant value;
        const char *literal;
    } cases[] = {
        {Variant(qint64(9007199254740993)), "9007199254740993"},
        {Variant(smallest), "-9223372036854775808"},
        {Variant(std::numeric_limits<qint64>::max()), "9223372036854775807"},
        {Variant(QStringLiteral("9007199254740993")), "9007199254740993"},
        {Variant(QStringLiteral(" -12.000 ")), "-12"},
        {Variant(QStringLiteral("4e7")), "40000000"},
        {Variant(QStringLiteral("9223372036854775808")), "9223372036854775808"},
        {Variant(QStringLiteral("0.1")), "0.1"},
        {Variant(0.1234567), "0.1234567"},
        {Variant(-0.1234567890123456), "-0.1234567890123456"},
        {Variant(1e300), "1e+300"},
        {Variant(-2.5e-8), "-2.5e-08"},
        {Variant(9007199254740992.0), "9007199254740992"},
        {Variant(1e19), "1e+19"},
        {Variant(*Decimal::fromPlainText(u"123.4500")), "123.4500"},
        {Variant(*Decimal::fromPlainText(u"7.000")), "7"},
        {Variant::currency(-9223372036854775807 - 1), "-922337203685477.5808"},
        {Variant(true), "-1"},
    };
    int key = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.literal);
        const std::optional<Variant> exact = Ctx::numberValue(c.value, QStringLiteral("N"));
        const QString literal = Ctx::number(c.value, QStringLiteral("N"));
        EXPECT_EQ(literal, QLatin1String(c.literal));
        ++key;
        const bool whole = exact->kind() == Variant::Kind::Integer;
        exec(QStringLiteral("INSERT INTO SQLNUM (K, %1) VALUES (%2, %3)")
                 .arg(whole ? QStringLiteral("I") : QStringLiteral("D"))
                 .arg(key)
                 .arg(literal));
        const QString row = QStringLiteral(" FROM SQLNUM WHERE K = %1").arg(key);
        if (whole) {
            EXPECT_EQ(read(QStringLiteral("SELECT I") + row, "I").integerValue(), exact->integerValue());
            EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) N") + row + QStringLiteral(" AND I = ") + literal, "N")
                          .integerValue(),
                      1);
        } else if (GetParam() == SqlBackend::Sqlite || exact->kind() == Variant::Kind::Double) {
            // A decimal's digits go into PostgreSQL's double column rounded
            // as any decimal text is; the double's own form does not.
            const double stored = read(QStringLiteral("SELECT D") + row, "D").doubleValue();
            EXPECT_TRUE(SameDouble(stored, *exact->numericForm())) << stored;
            EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) N") + row + QStringLiteral(" AND D = ") + literal, "N")
                          .integerValue(),
                      1);
        }
    }
}

TEST_P(SqlNumberTest, NoValueIsNullAndNoNumberIsAnError)
{
    for (const Variant &empty : {Variant(), Variant(QString()), Variant::null()}) {
        EXPECT_EQ(Ctx::number(empty, QStringLiteral("N")), QStringLiteral("NULL"));
        EXPECT_TRUE(Ctx::numberValue(empty, QStringLiteral("N")).isNull());
    }
    for (const Variant &none : {Variant(QStringLiteral("12A")), Variant(QStringLiteral(" ")),
                                Variant(QStringLiteral("1e400")), Variant(std::numeric_limits<double>::infinity()),
                                Variant(std::numeric_limits<double>::quiet_NaN()), Variant::date(46000.5)}) {
        SCOPED_TRACE(none.toString().toStdString());
        try {
            Ctx::number(none, QStringLiteral("N"));
            ADD_FAILURE() << "no error";
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), DataBase_InvValue);
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("Invalid number for N: \"")))
                << error.description().toStdString();
        }
    }
}

// A bound write takes each value as it stands, the 64-bit integer and the
// double alike, and the monitor shows each value to its last digit.
TEST_P(SqlNumberTest, ABoundWriteTakesEachValueAsItStands)
{
    Variant params = AddSqlParam(QStringLiteral("I"), Variant(qint64(9007199254740993)), 3);
    params = AddSqlParam(QStringLiteral("D"), Variant(0.12345678901234568), 3, params);
    qint32 result = 0;
    ASSERT_TRUE(comm.SendBound(QStringLiteral("INSERT INTO SQLNUM (K, I, D) VALUES (1, :I, :D)"), params, result))
        << sink.monText().toStdString();
    EXPECT_EQ(read(QStringLiteral("SELECT I FROM SQLNUM"), "I").integerValue(), 9007199254740993);
    EXPECT_TRUE(SameDouble(read(QStringLiteral("SELECT D FROM SQLNUM"), "D").doubleValue(), 0.12345678901234568));
    EXPECT_TRUE(sink.monText().contains(QStringLiteral("Send(WriteQuery):\"INSERT INTO SQLNUM (K, I, D) VALUES (1, "
                                                       ":I, :D)\"\r\nSetParam: I=\"9007199254740993\"\r\n"
                                                       "SetParam: D=\"0.12345678901234568\"")))
        << sink.monText().toStdString();
    // A refused write is the transport's error and the caller's false.
    sink.errors.clear();
    EXPECT_FALSE(comm.SendBound(QStringLiteral("INSERT INTO NO_SUCH_TABLE (I) VALUES (:I)"), params, result));
    EXPECT_EQ(sink.errors.size(), 1u);
}

// A bound number that is no whole number is compared as it stands with a
// whole-number column, never rounded onto a key first (PostgreSQL would
// take a parameter there for the column's type and round it).
TEST_P(SqlNumberTest, ABoundFractionIsComparedAsItStands)
{
    exec(QStringLiteral("INSERT INTO SQLNUM (K, I) VALUES (2, 2)"));
    exec(QStringLiteral("INSERT INTO SQLNUM (K, I) VALUES (1, 1)"));
    const struct
    {
        Variant value;
        qint64 found;
    } cases[] = {{Variant(1.5), 0},
                 {Variant(1.4), 0},
                 {Variant(2.0), 1},
                 {Variant(*Decimal::fromPlainText(u"1.5")), 0},
                 {Variant::currency(15000), 0},
                 {Variant(qint64(2)), 1},
                 {Variant(QStringLiteral("2")), 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        for (const char *sql :
             {"SELECT COUNT(*) N FROM SQLNUM WHERE K = :V", "SELECT COUNT(*) N FROM SQLNUM WHERE I = :V"}) {
            ASSERT_TRUE(comm.Query(QLatin1String(sql), SetQuery, 0, AddSqlParam(QStringLiteral("V"), c.value, 3)))
                << sink.monText().toStdString();
            EXPECT_EQ(comm.ReadField(Variant(QStringLiteral("N"))).integerValue(), c.found) << sql;
        }
    }
    // Written into a whole-number column, the fraction is the column's to
    // keep or refuse as the backend does with a literal.
    qint32 result = 0;
    EXPECT_TRUE(comm.SendBound(QStringLiteral("UPDATE SQLNUM SET D = :V WHERE K = 1"),
                               AddSqlParam(QStringLiteral("V"), Variant(0.1234567), 3), result));
    EXPECT_TRUE(SameDouble(read(QStringLiteral("SELECT D FROM SQLNUM WHERE K = 1"), "D").doubleValue(), 0.1234567));
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlNumberTest, BothBackends(), BackendNamer());

// A number that a statement compares in its text: exact for every 64-bit
// whole number and every double, nothing for what is no number.
TEST(SqlNumberText, ANumberIsWrittenSoThatItReadsBackAsItStands)
{
    const struct
    {
        Variant value;
        const char *literal; // nullptr: none
    } cases[] = {
        {Variant(qint64(5001)), "5001"},
        {Variant(std::numeric_limits<qint64>::max()), "9223372036854775807"},
        {Variant(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
        // Digits beyond a double's are kept, never rounded through one.
        {Variant(QStringLiteral("9007199254740993")), "9007199254740993"},
        {Variant(QStringLiteral(" 42 ")), "42"},
        {Variant(QStringLiteral("1.0")), "1"},
        {Variant(QStringLiteral("5001.4")), "5001.4"},
        {Variant(5001.4), "5001.4"},
        {Variant(0.1), "0.1"},
        {Variant(-0.5), "-0.5"},
        {Variant(9007199254740993.0), "9007199254740992"},
        {Variant(1e300), "1e+300"},
        {Variant(1.5e-7), "1.5e-07"},
        {Variant(QStringLiteral("abc")), nullptr},
        {Variant(QString()), nullptr},
        {Variant(), nullptr},
        {Variant::null(), nullptr},
        {Variant(std::nan("")), nullptr},
        {Variant(std::numeric_limits<double>::infinity()), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const std::optional<QString> literal = SqlNumberText(c.value);
        if (!c.literal) {
            EXPECT_FALSE(literal.has_value()) << literal.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(literal.has_value());
        EXPECT_EQ(*literal, QString::fromLatin1(c.literal));
        // Read back, a literal that is not whole is the same double.
        if (c.value.kind() == Variant::Kind::Double)
            EXPECT_EQ(literal->toDouble(), c.value.doubleValue());
    }
}

} // namespace
