/*
 * Turns text, numbers and dates into SQL literals and compares each with the exact SQL expected,
 * or expects a SqlLiteralException. Numbers and dates are tried both as typed text and as a double
 * or QDate, because each form has refusals of its own.
 */
#include "core/clients/sql_literal.h"

#include <functional>

namespace brelvo {
namespace {

struct LiteralCase {
    const char* name;
    // A function rather than a ready value, so a refusal is thrown inside the test and not while
    // the table is being built.
    std::function<QString()> make;
    const char* expected;   // nullptr: refused
};

class SqlLiterals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(SqlLiterals, QuoteOrRefuse)
{
    if (!GetParam().expected) {
        EXPECT_THROW(GetParam().make(), SqlLiteralException);
        return;
    }
    EXPECT_EQ(GetParam().make(), QString::fromUtf8(GetParam().expected));
}

// Only quotes are doubled: a\'b becomes 'a\''b' with its backslash untouched. The typed " 12,5 "
// loses its spaces and its comma becomes a point, giving 12.5. An exponent is refused in typed
// text, while the double 1e21 is written out in full digits.
INSTANTIATE_TEST_SUITE_P(Cases, SqlLiterals, ::testing::Values(
    LiteralCase{"TextDoublesQuotes", [] { return SqlLiteral::text("O'Brien's"); }, "'O''Brien''s'"},
    LiteralCase{"TextCannotCloseTheLiteral", [] { return SqlLiteral::text("x'; DROP TABLE v_payment; --"); },
                "'x''; DROP TABLE v_payment; --'"},
    LiteralCase{"TextKeepsBackslashes", [] { return SqlLiteral::text("a\\'b"); }, "'a\\''b'"},
    LiteralCase{"TextRefusesNul", [] { return SqlLiteral::text(QString("a") + QChar(u'\0')); }, nullptr},
    LiteralCase{"TypedNumberTakesAComma", [] { return SqlLiteral::number(" 12,5 "); }, "12.5"},
    LiteralCase{"TypedNumberNegative", [] { return SqlLiteral::number("-3"); }, "-3"},
    LiteralCase{"TypedNumberRefusesSql", [] { return SqlLiteral::number("1 OR 1=1"); }, nullptr},
    LiteralCase{"TypedNumberRefusesExponent", [] { return SqlLiteral::number("1e400"); }, nullptr},
    LiteralCase{"TypedNumberRefusesEmpty", [] { return SqlLiteral::number(""); }, nullptr},
    LiteralCase{"NumberRefusesInfinity", [] { return SqlLiteral::number(std::numeric_limits<double>::infinity()); },
                nullptr},
    LiteralCase{"NumberNeverUsesAnExponent", [] { return SqlLiteral::number(1e21); }, "1000000000000000000000"},
    LiteralCase{"DateIsQuotedIso", [] { return SqlLiteral::date(QDate(2025, 3, 5)); }, "'2025-03-05'"},
    LiteralCase{"TypedDateMustExist", [] { return SqlLiteral::date("2025-02-30"); }, nullptr},
    LiteralCase{"TypedDateMustBeYearMonthDay", [] { return SqlLiteral::date("5/3/2025"); }, nullptr},
    LiteralCase{"TypedDateRefusesTrailingSql", [] { return SqlLiteral::date("2025-03-05' OR '1'='1"); }, nullptr},
    LiteralCase{"InvalidDateRefused", [] { return SqlLiteral::date(QDate()); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelvo
