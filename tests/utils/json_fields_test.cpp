/*
 * Checks how JsonFields reads a key from a JSON object in plain form and in the tagged attribute
 * form, and how jsonKeyOrder copes with broken input. A table row holds a stored value, the
 * options and a reader lambda. The parameterised test builds the record, runs the reader, and
 * compares either the value or the message of the caller's own exception. Readers turn their
 * results into QJsonValue so that one comparison serves texts, numbers, lists and times alike.
 * Undefined and null carry different meanings in the table, and the tests depend on keeping them
 * apart.
 */
#include "exceptions/format_exception.h"
#include "utils/json_fields.h"
#include "utils/ordered_json.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;

namespace {

// A type of its own proves that the caller's fail function ran: a plain FormatException from
// JsonFields would slip past the catch for FieldFault and fail the test.
class FieldFault : public FormatException {
public:
    using FormatException::FormatException;
};

// Passed as the fail option. It joins the key and the wanted kind, so key "f" and "a text" give
// "f: a text", the form the table's failure column uses.
[[noreturn]] void throwFieldFault(const QString& key, const QString& wanted)
{
    throw FieldFault(key + QStringLiteral(": ") + wanted);
}

// An empty optional becomes JSON null, not undefined, because undefined in the expected column
// already means that the read fails.
template <typename T>
QJsonValue heldField(const std::optional<T>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The text form includes the offset ("Z" or "+13:00"), so comparing it checks the time zone as
// well as the moment.
QJsonValue heldTime(const std::optional<QDateTime>& value)
{
    return value ? QJsonValue(value->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

using FieldRead = std::function<QJsonValue(const JsonFields&)>;

// All the readers ask for the key "f", the one the test fills. Their defaults ("fallback", true,
// -1, [0]) differ from the values stored in the rows that should read successfully, so a wrong
// fallback shows up.
const FieldRead requiredText = [](const JsonFields& f) { return QJsonValue(f.required<QString>("f")); };
const FieldRead optionalText = [](const JsonFields& f) { return heldField(f.optional<QString>("f")); };
const FieldRead defaultedText = [](const JsonFields& f) { return QJsonValue(f.valueOr<QString>("f", "fallback")); };
const FieldRead defaultedFlag = [](const JsonFields& f) { return QJsonValue(f.valueOr("f", true)); };
const FieldRead optionalFlag = [](const JsonFields& f) { return heldField(f.optional<bool>("f")); };
const FieldRead requiredWhole = [](const JsonFields& f) { return QJsonValue(f.required<qint64>("f")); };
const FieldRead defaultedWhole = [](const JsonFields& f) { return QJsonValue(f.valueOr<qint64>("f", -1)); };
const FieldRead optionalReal = [](const JsonFields& f) { return heldField(f.optional<double>("f")); };
const FieldRead requiredMap = [](const JsonFields& f) { return QJsonValue(f.required<QJsonObject>("f")); };
const FieldRead defaultedList = [](const JsonFields& f) { return QJsonValue(f.valueOr<QJsonArray>("f", {0})); };
const FieldRead textList = [](const JsonFields& f) { return QJsonValue(QJsonArray::fromStringList(f.texts("f"))); };
const FieldRead anyAsText = [](const JsonFields& f) { return heldField(f.textForm("f")); };
// One row stores 23:00:00.250 at +13:00 and expects 10:00:00.250Z: thirteen hours are taken off
// and the milliseconds stay.
const FieldRead requiredAt = [](const JsonFields& f) { return heldTime(f.requiredInstant("f")); };
const FieldRead optionalAt = [](const JsonFields& f) { return heldTime(f.optionalInstant("f")); };
// The stored text has no offset, so the zone supplies it. On 2 March Auckland is on daylight time,
// hence 09:00 stays 09:00 and gains +13:00.
const FieldRead localAt = [](const JsonFields& f) {
    return heldTime(f.requiredLocalTime("f", QTimeZone("Pacific/Auckland")));
};

// An aggregate filled by position, so the order of the fields matters to each row. The failure
// text comes last so that rows expecting a value can leave it out.
struct FieldReadCase {
    const char* name;
    FieldForm form;
    Mistyped mistyped;
    QJsonValue stored;   // undefined: the key is missing
    FieldRead read;
    QJsonValue expected;   // undefined: the read fails
    const char* failure = "";
};

constexpr auto kPlain = FieldForm::json;
constexpr auto kDdb = FieldForm::attributes;
constexpr auto kStrict = Mistyped::fails;
constexpr auto kTolerant = Mistyped::readsAsAbsent;
// kMissing and kFails are the same undefined value under two names, one for the stored column and
// one for the expected column. kNull is a real value: stored, it is written into the record;
// expected, it stands for an empty optional.
const QJsonValue kMissing{QJsonValue::Undefined};
const QJsonValue kNull{QJsonValue::Null};
const QJsonValue kFails{QJsonValue::Undefined};

// Builds the attribute form, an object with a single type tag such as {"N": "3"}. Numbers are held
// there as text.
QJsonObject tagged(const char* tag, const QJsonValue& value) { return {{tag, value}}; }

class JsonFieldsRead : public ::testing::TestWithParam<FieldReadCase> {};

}  // namespace

TEST_P(JsonFieldsRead, GivesTheValueTheDefaultOrTheCallersFailureNamingTheKey)
{
    const FieldReadCase& c = GetParam();
    // The unrelated key keeps the record from being empty, so a row with a missing key tests the
    // lookup of "f" and not an empty object.
    QJsonObject record{{"other", "x"}};
    if (!c.stored.isUndefined())
        record.insert("f", c.stored);
    const JsonFields fields(record, {.fail = throwFieldFault, .form = c.form, .mistyped = c.mistyped});
    // The expected value decides the path: anything but undefined, null included, must be returned
    // without an exception.
    if (!c.expected.isUndefined()) {
        EXPECT_EQ(c.read(fields), c.expected);
        return;
    }
    try {
        c.read(fields);
        // Reached only when the read above did not throw; the second read just puts the unexpected
        // value into the message.
        ADD_FAILURE() << "read " << c.read(fields).toVariant().toString().toStdString();
    } catch (const FieldFault& fault) {
        EXPECT_EQ(fault.userMessage(), QString::fromUtf8(c.failure));
    }
}

// Tolerance turns a mistyped value into an absent one, which still fails a required read: 5 read
// as a required text fails in both modes. Whole numbers follow the form: plain 4.0 reads as 4 and
// 4.5 fails, while the attribute text "3.0" is no integer and gives the default -1 in tolerant
// mode. In lists, tolerance drops the odd element, so ["a", 1] reads as ["a"]. The row names
// become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, JsonFieldsRead, ::testing::Values(
    FieldReadCase{"TextReads", kPlain, kStrict, "x", requiredText, "x"},
    FieldReadCase{"RequiredMissingFails", kPlain, kStrict, kMissing, requiredText, kFails, "f: a text"},
    FieldReadCase{"RequiredNullFails", kPlain, kStrict, kNull, requiredText, kFails, "f: a text"},
    FieldReadCase{"RequiredMistypedFailsEvenTolerant", kPlain, kTolerant, 5, requiredText, kFails, "f: a text"},
    FieldReadCase{"OptionalMissingIsNone", kPlain, kStrict, kMissing, optionalText, kNull},
    FieldReadCase{"OptionalNullIsNone", kPlain, kStrict, kNull, optionalText, kNull},
    FieldReadCase{"OptionalMistypedFails", kPlain, kStrict, 5, optionalText, kFails, "f: a text when present"},
    FieldReadCase{"OptionalMistypedTolerantIsNone", kPlain, kTolerant, 5, optionalText, kNull},
    FieldReadCase{"DefaultedMissingIsTheFallback", kPlain, kStrict, kMissing, defaultedText, "fallback"},
    FieldReadCase{"DefaultedNullIsTheFallback", kPlain, kStrict, kNull, defaultedFlag, true},
    FieldReadCase{"DefaultedMistypedFails", kPlain, kStrict, "yes", defaultedFlag, kFails, "f: a boolean when present"},
    FieldReadCase{"DefaultedMistypedTolerantIsTheFallback", kPlain, kTolerant, "yes", defaultedFlag, true},
    FieldReadCase{"FlagReads", kPlain, kStrict, false, optionalFlag, false},
    FieldReadCase{"WholeNumberReads", kPlain, kStrict, 4.0, requiredWhole, 4},
    FieldReadCase{"FractionIsNoInteger", kPlain, kStrict, 4.5, requiredWhole, kFails, "f: a whole number"},
    FieldReadCase{"NumberReads", kPlain, kStrict, 2.5, optionalReal, 2.5},
    FieldReadCase{"ListIsNoObject", kPlain, kStrict, QJsonArray{1}, requiredMap, kFails, "f: an object"},
    FieldReadCase{"ObjectReads", kPlain, kStrict, QJsonObject{{"a", 1}}, requiredMap, QJsonObject{{"a", 1}}},
    FieldReadCase{"ListReads", kPlain, kStrict, QJsonArray{1, 2}, defaultedList, QJsonArray{1, 2}},
    FieldReadCase{"InstantReadsAsUtc", kPlain, kStrict, "2026-03-02T23:00:00.250+13:00", requiredAt,
                  "2026-03-02T10:00:00.250Z"},
    FieldReadCase{"InstantOfNoDateFails", kPlain, kStrict, "soon", requiredAt, kFails, "f: an ISO-8601 date-time"},
    FieldReadCase{"OptionalInstantOfNoDateTolerantIsNone", kPlain, kTolerant, "soon", optionalAt, kNull},
    FieldReadCase{"LocalTimeKeepsItsWallClock", kPlain, kStrict, "2026-03-02T09:00:00.000", localAt,
                  "2026-03-02T09:00:00.000+13:00"},
    FieldReadCase{"LocalTimeOfNoDateFails", kPlain, kStrict, "yesterday", localAt, kFails, "f: a date-time"},
    FieldReadCase{"AttributeTextReads", kDdb, kStrict, tagged("S", "x"), requiredText, "x"},
    FieldReadCase{"AttributeNullIsMissing", kDdb, kStrict, tagged("NULL", true), requiredText, kFails, "f: a text"},
    FieldReadCase{"AttributeNullIsTheFallback", kDdb, kStrict, tagged("NULL", true), defaultedWhole, -1},
    FieldReadCase{"AttributeOfAnotherTagFails", kDdb, kStrict, tagged("N", "3"), optionalText, kFails,
                  "f: a text when present"},
    FieldReadCase{"PlainValueIsNoAttribute", kDdb, kStrict, "x", requiredText, kFails, "f: a text"},
    FieldReadCase{"AttributeWholeNumberReads", kDdb, kStrict, tagged("N", "-3"), requiredWhole, -3},
    FieldReadCase{"AttributeThreePointZeroIsNoInteger", kDdb, kTolerant, tagged("N", "3.0"), defaultedWhole, -1},
    FieldReadCase{"AttributeNumberReads", kDdb, kStrict, tagged("N", "2.5"), optionalReal, 2.5},
    FieldReadCase{"AttributeNumberOfNoDigitsFails", kDdb, kStrict, tagged("N", "two"), optionalReal, kFails,
                  "f: a number when present"},
    FieldReadCase{"AttributeFlagReads", kDdb, kStrict, tagged("BOOL", false), defaultedFlag, false},
    FieldReadCase{"AttributeMapReads", kDdb, kStrict, tagged("M", QJsonObject{{"a", tagged("S", "b")}}), requiredMap,
                  QJsonObject{{"a", tagged("S", "b")}}},
    FieldReadCase{"AttributeListReads", kDdb, kStrict, tagged("L", QJsonArray{tagged("N", "1")}), defaultedList,
                  QJsonArray{tagged("N", "1")}},
    FieldReadCase{"TextsRead", kPlain, kStrict, QJsonArray{"a", "b"}, textList, QJsonArray{"a", "b"}},
    FieldReadCase{"TextsMissingAreNone", kPlain, kStrict, kMissing, textList, QJsonArray()},
    FieldReadCase{"TextsOfAnotherKindFail", kPlain, kStrict, QJsonArray{"a", 1}, textList, kFails,
                  "f: a list of texts"},
    FieldReadCase{"TextsOfAnotherKindTolerantAreLeftOut", kPlain, kTolerant, QJsonArray{"a", 1}, textList,
                  QJsonArray{"a"}},
    FieldReadCase{"AttributeTextsRead", kDdb, kTolerant, tagged("L", QJsonArray{tagged("S", "a"), tagged("N", "1")}),
                  textList, QJsonArray{"a"}},
    FieldReadCase{"AnyValueReadsAsText", kPlain, kStrict, 2.5, anyAsText, "2.5"},
    FieldReadCase{"AnyListReadsAsItsJson", kPlain, kStrict, QJsonArray{1, "a"}, anyAsText, R"([1,"a"])"},
    FieldReadCase{"AnyNullIsNone", kPlain, kStrict, kNull, anyAsText, kNull},
    FieldReadCase{"AnyAttributeReadsAsText", kDdb, kStrict, tagged("BOOL", true), anyAsText, "true"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonFields, WithoutACallersFailureAPlainFormatExceptionNamesTheKey)
{
    try {
        // Built without options, so the default failure applies, and it quotes the key. The text
        // "3" is not converted: in plain form a number must be a JSON number.
        JsonFields(QJsonObject{{"ver", "3"}}).required<qint64>("ver");
        ADD_FAILURE() << "a text was read as a whole number";
    } catch (const FormatException& failure) {
        EXPECT_EQ(failure.userMessage(), QStringLiteral("\"ver\" must be a whole number"));
    }
}

namespace brelvo {
namespace {

// Found by fuzzing the reply readers: a stray bracket of the wrong kind or a NUL byte stopped the
// key-order reader from moving on; it keeps what it read and ends.
TEST(JsonKeyOrder, AStrayBracketOrANulEndsTheReadingWithWhatWasRead)
{
    EXPECT_TRUE(jsonKeyOrder("[}").elements.empty());
    EXPECT_TRUE(jsonKeyOrder("{]").keys.isEmpty());
    // The length is given because the literal holds a NUL, where a plain C string would end; 19
    // counts the bytes from brace to brace. The key "c" after the NUL is still listed.
    EXPECT_EQ(jsonKeyOrder(QByteArray("{\"b\":1,\"a\":\0,\"c\":2}", 19)).keys, (QStringList{"b", "a", "c"}));
    // A key is noted before its value is finished, so "b" stays although its list is broken, and
    // "a" behind the stray brace is not reached.
    EXPECT_EQ(jsonKeyOrder(R"({"b":[1,}],"a":2})").keys, QStringList{"b"});
    // Nesting this deep has to return a result instead of exhausting the stack; the outermost list
    // reports its one element.
    EXPECT_EQ(jsonKeyOrder(QByteArray(100000, '[')).elements.size(), 1u);
    // The keys come out as written, z before y, where a QJsonObject would give them sorted.
    EXPECT_EQ(jsonKeyOrder(R"({"rows":[{"z":1,"y":2}]})").member("rows").element(0).keys, (QStringList{"z", "y"}));
}

}  // namespace
}  // namespace brelvo
