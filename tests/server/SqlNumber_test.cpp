// Numbers back into statements, on both database backends: each literal
// the server writes reads back as exactly the number it was made from, and
// a bound value goes in as it stands.
#include "SvrLookupRig.h"

#include "core/Decimal.h"
#include "core/RegionalSettings.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrHandlerContext.h"

#include <QElapsedTimer>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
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
        {Variant(QStringLiteral("9223372036854775808")), "CAST(9.2233720368547758e+18 AS DOUBLE PRECISION)"},
        {Variant(QStringLiteral("0.1")), "CAST(0.10000000000000001 AS DOUBLE PRECISION)"},
        {Variant(0.1234567), "CAST(0.1234567 AS DOUBLE PRECISION)"},
        {Variant(-0.1234567890123456), "CAST(-0.12345678901234559 AS DOUBLE PRECISION)"},
        {Variant(1e300), "CAST(1.0000000000000001e+300 AS DOUBLE PRECISION)"},
        {Variant(-2.5e-8), "CAST(-2.4999999999999999e-08 AS DOUBLE PRECISION)"},
        // Read through SQLite 3.40 in its shortest form, the neighbour.
        {Variant(0.577903), "CAST(0.57790299999999994 AS DOUBLE PRECISION)"},
        {Variant(9007199254740992.0), "9007199254740992"},
        {Variant(1e19), "CAST(1e+19 AS DOUBLE PRECISION)"},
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

// Random doubles of every magnitude (a fixed seed: the bits of any finite
// double, decimals of 1 to 15 digits at every power of ten, subnormals, and
// the ends of the range) go in as literals into the double column and come
// back bit for bit, and each literal compares equal with the double stored.
TEST_P(SqlNumberTest, EveryDoublesLiteralReadsBackBitForBit)
{
    std::mt19937_64 random(20270101);
    QList<double> doubles = {std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             std::nextafter(1e-290, 0.0),
                             1e-290,
                             0.577903,
                             0.1,
                             -2.5e-8};
    while (doubles.size() < 1500) {
        const quint64 bits = random();
        double n;
        std::memcpy(&n, &bits, sizeof n);
        if (std::isfinite(n) && n != 0)
            doubles.append(n);
    }
    std::uniform_int_distribution<int> digitCount(1, 15), power(-323, 308);
    while (doubles.size() < 3500) {
        const int count = digitCount(random);
        const qint64 digits = qint64(random() % quint64(std::pow(10.0, count))) + 1;
        const QString text = QStringLiteral("%1%2e%3")
                                 .arg(random() % 2 ? QStringLiteral("-") : QString())
                                 .arg(digits)
                                 .arg(power(random) - count + 1);
        bool ok = false;
        const double n = text.toDouble(&ok);
        if (ok && n != 0)
            doubles.append(n);
    }
    while (doubles.size() < 4000) {
        const quint64 bits = random() & ((quint64(1) << 52) - 1);
        double n;
        std::memcpy(&n, &bits, sizeof n);
        if (n != 0)
            doubles.append(random() % 2 ? -n : n);
    }
    constexpr int rowsPerStatement = 250;
    for (int first = 0; first < doubles.size(); first += rowsPerStatement) {
        QStringList rows;
        for (int k = first; k < std::min(first + rowsPerStatement, int(doubles.size())); ++k)
            rows.append(QStringLiteral("(%1, %2)").arg(k).arg(SqlNumberLiteral(Variant(doubles.at(k)))));
        exec(QStringLiteral("INSERT INTO SQLNUM (K, D) VALUES ") + rows.join(u','));
    }
    ASSERT_TRUE(comm.Query(QStringLiteral("SELECT K, D FROM SQLNUM ORDER BY K")));
    int seen = 0, wrong = 0;
    do {
        const qint64 k = comm.ReadField(Variant(QStringLiteral("K"))).integerValue();
        const double stored = comm.ReadField(Variant(QStringLiteral("D"))).doubleValue();
        ASSERT_TRUE(k >= 0 && k < doubles.size());
        if (!SameDouble(stored, doubles.at(k)) && ++wrong <= 10)
            ADD_FAILURE() << SqlNumberLiteral(Variant(doubles.at(k))).toStdString() << " read back as "
                          << std::setprecision(17) << stored;
        ++seen;
    } while (comm.NextRec());
    EXPECT_EQ(seen, doubles.size());
    EXPECT_EQ(wrong, 0);
    // The literal finds its row, as a statement that compares it does.
    for (int k = 0; k < doubles.size(); k += 37) {
        const QString literal = SqlNumberLiteral(Variant(doubles.at(k)));
        EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) N FROM SQLNUM WHERE D = %1 AND K = %2").arg(literal).arg(k), "N")
                      .integerValue(),
                  1)
            << literal.toStdString();
    }
    // On PostgreSQL a NUMERIC column holding the number's shortest decimal
    // (as a number read from it came) is compared as a double with it.
    if (GetParam() != SqlBackend::Postgres)
        return;
    exec(QStringLiteral("CREATE TABLE SQLDEC (K INTEGER, N NUMERIC)"));
    for (int k = 0; k < doubles.size(); k += 37) {
        char shortest[32];
        const std::to_chars_result end = std::to_chars(shortest, shortest + sizeof shortest, doubles.at(k));
        exec(QStringLiteral("INSERT INTO SQLDEC (K, N) VALUES (%1, %2)")
                 .arg(k)
                 .arg(QString::fromLatin1(shortest, end.ptr - shortest)));
        const QString literal = SqlNumberLiteral(Variant(doubles.at(k)));
        EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) N FROM SQLDEC WHERE N = %1 AND K = %2").arg(literal).arg(k), "N")
                      .integerValue(),
                  1)
            << literal.toStdString();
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
        {Variant(QStringLiteral("5001.4")), "CAST(5001.3999999999996 AS DOUBLE PRECISION)"},
        {Variant(5001.4), "CAST(5001.3999999999996 AS DOUBLE PRECISION)"},
        {Variant(0.1), "CAST(0.10000000000000001 AS DOUBLE PRECISION)"},
        {Variant(-0.5), "CAST(-0.5 AS DOUBLE PRECISION)"},
        {Variant(9007199254740993.0), "9007199254740992"},
        {Variant(1e300), "CAST(1.0000000000000001e+300 AS DOUBLE PRECISION)"},
        {Variant(1.5e-7), "CAST(1.4999999999999999e-07 AS DOUBLE PRECISION)"},
        // Below 1e-290: the double times 2^128, times 2^-128 in exact digits.
        {Variant(1e-300),
         "CAST((3.4028236692093847e-262*2."
         "93873587705571876992184134305561419454666389193021880377187926569604314863681793212890625e-39) AS DOUBLE "
         "PRECISION)"},
        {Variant(-std::numeric_limits<double>::denorm_min()),
         "CAST((-1.6812182738118149e-285*2."
         "93873587705571876992184134305561419454666389193021880377187926569604314863681793212890625e-39) AS DOUBLE "
         "PRECISION)"},
        // A text whose exponent a double cannot hold is no number.
        {Variant(QStringLiteral("1e9223372036854775807")), nullptr},
        {Variant(QStringLiteral("-1e-400")), nullptr},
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
        // Read back, a double's literal is the same double.
        const QString digits
            = literal->startsWith(QLatin1String("CAST(")) ? literal->mid(5, literal->size() - 26) : *literal;
        if (c.value.kind() == Variant::Kind::Double && !digits.startsWith(u'(')) {
            EXPECT_EQ(digits.toDouble(), c.value.doubleValue()) << digits.toStdString();
        }
    }
}

// A record's number text at any exponent: read at once, a whole number
// within 64 bits as that integer, any other number a double holds as that
// double, and one a double cannot hold the error of every text that is no
// number (never 0 or an infinity).
TEST(SqlExactNumber, ATextAtAnyExponentIsReadAtOnce)
{
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    const struct
    {
        const char *text;
        std::optional<Variant> exact; // nothing: no number
    } cases[] = {
        {"1e9223372036854775807", std::nullopt},
        {"1e-9223372036854775808", std::nullopt},
        {"1.5e-9223372036854775808", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"-1e99999999999999999999", std::nullopt},
        {"0e9223372036854775807", Variant(qint64(0))},
        {"9e18", Variant(qint64(9000000000000000000))},
        {"1e19", Variant(1e19)},
        {"-9223372036854775808", Variant(smallest)},
        {"-1e-400", std::nullopt},
        {"1e400", std::nullopt},
        {"12.5e-1", Variant(1.25)},
        {"1200e-2", Variant(qint64(12))},
    };
    QElapsedTimer clock;
    clock.start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Variant text(QString::fromLatin1(c.text));
        const std::optional<Variant> exact = SqlExactNumber(text);
        ASSERT_EQ(exact.has_value(), c.exact.has_value()) << exact.value_or(Variant()).toString().toStdString();
        EXPECT_EQ(SqlBoundNumber(text, Variant(QStringLiteral("fallback"))),
                  c.exact ? *c.exact : Variant(QStringLiteral("fallback")));
        EXPECT_EQ(SqlNumberText(text).has_value(), c.exact.has_value());
        if (c.exact) {
            EXPECT_EQ(exact->kind(), c.exact->kind());
            EXPECT_EQ(*exact, *c.exact);
            EXPECT_EQ(Ctx::numberValue(text, QStringLiteral("GuestNum")), *c.exact);
            continue;
        }
        try {
            Ctx::numberValue(text, QStringLiteral("GuestNum"));
            ADD_FAILURE() << "no error";
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), DataBase_InvValue);
            EXPECT_EQ(error.description(), QStringLiteral("Invalid number for GuestNum: \"%1\"").arg(c.text));
        }
    }
    // The same texts with the decimal separator of the regional settings.
    const RegionalSettings saved = RegionalSettings::current();
    RegionalSettings comma = saved;
    comma.decimalSeparator = QStringLiteral(",");
    comma.groupSeparator = QStringLiteral(".");
    RegionalSettings::setCurrent(comma);
    EXPECT_FALSE(SqlExactNumber(Variant(QStringLiteral("1,5e-9223372036854775808"))).has_value());
    EXPECT_FALSE(SqlExactNumber(Variant(QStringLiteral(" 1E9223372036854775807 "))).has_value());
    EXPECT_EQ(SqlExactNumber(Variant(QStringLiteral("1,25e1"))), Variant(12.5));
    RegionalSettings::setCurrent(saved);
    EXPECT_LT(clock.elapsed(), 1000);
}

} // namespace
