/*
 * Checks the conversion between JSON and DynamoDB's tagged attributes, along with the helpers for
 * table errors and keys. The record form is lossy: it drops null fields and binaries from maps and
 * turns sets into lists. The document form keeps every kind by wrapping what JSON lacks in marker
 * objects, so an item can be read and written back. Most tests run tables of literal attributes
 * through one direction or both; one writes all results into a golden file, and another holds the
 * direct page reader to the item-by-item conversion.
 */
#include "http_fake.h"
#include "json_dump.h"
#include "print_transcript.h"

#include "exceptions/format_exception.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace brelvo;

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object and no
// error. A typing mistake in a literal therefore shows up only as a failed comparison.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

}  // namespace

TEST(DynamoAttributes, RecordsConvertWithoutTheirNullsBothWays)
{
    // Nulls are dropped from maps but kept in lists, where leaving one out would shift the items
    // after it. An object whose only field is null stays as an empty map, and an empty string
    // stays a string.
    const QJsonObject record{{"gone", QJsonValue()},
                             {"list", QJsonArray{1, QJsonValue()}},
                             {"nested", QJsonObject{{"only", QJsonValue()}}},
                             {"name", ""},
                             {"ok", false}};
    EXPECT_EQ(jsonToDdb(record), json(R"({"list":{"L":[{"N":"1"},{"NULL":true}]},"nested":{"M":{}},
                                          "name":{"S":""},"ok":{"BOOL":false}})"));
    // Caught by hand because the message is checked as well as the type.
    try {
        jsonValueToDdb(QJsonValue(QJsonValue::Undefined));
        FAIL() << "an undefined value was converted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unsupported value type: Undefined");
    }

    const QJsonObject read = ddbToJson(json(R"({"a":{"N":"2.0"},"b":{"NULL":true},"c":{"N":"1e2"},"d":{"N":"3.5"},
        "e":{"SS":["x","y"]},"f":{"NS":["1","2.5"]},"g":{"L":[{"NULL":true},{"S":"s"}]},"h":{"B":"AAE="},"i":{"S":""}})"));
    // "b" and "h" are left out, being a null and a binary, while the null inside the list "g"
    // keeps its place. Number texts are read by value: "2.0" gives 2 and "1e2" gives 100.
    EXPECT_EQ(read, (QJsonObject{{"a", 2}, {"c", 100}, {"d", 3.5}, {"e", QJsonArray{"x", "y"}}, {"f", QJsonArray{1, 2.5}},
                                 {"g", QJsonArray{QJsonValue(), "s"}}, {"i", ""}}));
    // The comparison above goes by numeric value, so the kind is asked for separately: "2.0" has
    // to be held as a 64-bit integer.
    EXPECT_EQ(read.value("a").toVariant().typeId(), QMetaType::LongLong);

    // The document form keeps nulls.
    EXPECT_EQ(documentToDdb({{"n", QJsonValue()}}), json(R"({"n":{"NULL":true}})"));
    EXPECT_EQ(ddbToDocument(json(R"({"n":{"NULL":true}})")), (QJsonObject{{"n", QJsonValue()}}));
}

TEST(DynamoAttributes, TheDocumentFormReadsEveryKindAsAValueThatIsWrittenBackUnchanged)
{
    // Each row pairs an attribute as stored with the value the document form must read it as. The
    // loop then writes that value back and expects the stored attribute, character for character
    // in its number texts.
    const struct {
        const char* attribute;
        QJsonValue document;
    } cases[] = {
        {R"({"SS":["b","a"]})", documentStringSet({"b", "a"})},
        {R"({"NS":["1","2.5","123456789012345678901"]})",
         documentNumberSet({1, 2.5, documentExactNumber("123456789012345678901")})},
        {R"({"B":"AAH/"})", documentBinary(QByteArray("\x00\x01\xff", 3))},
        {R"({"BS":["AAE=","Ag=="]})", documentBinarySet({QByteArray("\x00\x01", 2), QByteArray("\x02")})},
        // Beyond 64 bits, and more digits than a double keeps: the text itself.
        {R"({"N":"12345678901234567890"})", documentExactNumber("12345678901234567890")},
        {R"({"N":"-3.14159265358979323846"})", documentExactNumber("-3.14159265358979323846")},
        {R"({"N":"9007199254740993"})", QJsonValue(qint64(9007199254740993))},
        {R"({"N":"0.30000000000000004"})", 0.30000000000000004},
        {R"({"L":[{"B":"AAE="},{"NULL":true},{"N":"7"}]})",
         QJsonArray{documentBinary(QByteArray("\x00\x01", 2)), QJsonValue(), 7}},
        // A map that looks like a marker is kept apart from one.
        {R"({"M":{"$B":{"S":"not bytes"}}})", QJsonObject{{"$M", QJsonObject{{"$B", "not bytes"}}}}},
        {R"({"M":{"$B":{"S":"x"},"y":{"BOOL":true}}})", QJsonObject{{"$B", "x"}, {"y", true}}},
    };
    for (const auto& [attribute, document] : cases) {
        SCOPED_TRACE(attribute);
        // The conversions take a whole item and not a lone value, so each attribute is put under a
        // field "v".
        const QJsonObject raw{{"v", json(attribute)}};
        const QJsonObject read = ddbToDocument(raw);
        EXPECT_EQ(read.value("v"), document);
        EXPECT_EQ(documentToDdb(read), raw);
        // Reads that make numbers floating-point round nothing either.
        EXPECT_EQ(documentToDdb(decimalMap(read)), raw);
    }

    // Three markers with contents of the wrong kind: a number set holding text, a string set
    // holding a number and a binary holding a number. Writing them must throw, so a damaged
    // document is not stored as something else.
    for (const QJsonValue& malformed : {documentNumberSet({"1"}), QJsonValue(QJsonObject{{"$SS", QJsonArray{1}}}),
                                        QJsonValue(QJsonObject{{"$B", 1}})}) {
        EXPECT_THROW(documentToDdb({{"v", malformed}}), std::invalid_argument);
    }
    // The record form of the table's other users stays as it was: sets as lists, no binaries.
    EXPECT_EQ(ddbToJson(json(R"({"s":{"SS":["a"]},"b":{"B":"AAE="}})")), (QJsonObject{{"s", QJsonArray{"a"}}}));
}

TEST(DynamoAttributes, NumbersAreWrittenInTheShortestTextThatReadsBack)
{
    // Each value is checked both ways, as the text it is written as and as the value that text is
    // read back to. A third needs 16 digits to read back the same and the smallest normal double
    // needs 17, while 2.0 is cut down to "2".
    const struct {
        QJsonValue value;
        const char* text;
    } cases[] = {{2, "2"},          {2.0, "2"},       {-7, "-7"},        {0.1, "0.1"},
                 {1.0 / 3, "0.3333333333333333"},   {1e21, "1e+21"},   {12.34, "12.34"},
                 {QJsonValue(qint64(9007199254740993)), "9007199254740993"},
                 {std::numeric_limits<double>::min(), "2.2250738585072014e-308"}};
    for (const auto& [value, text] : cases) {
        const QJsonValue written = jsonValueToDdb(value).toObject().value("N");
        EXPECT_EQ(written.toString(), QString::fromLatin1(text));
        EXPECT_EQ(parseDynamoNumber(written.toString()), value) << text;
    }
    // The conversion goes down through maps and lists and leaves text as it is.
    const QJsonObject floating = decimalMap({{"a", 2}, {"m", QJsonObject{{"l", QJsonArray{3, "x"}}}}});
    EXPECT_EQ(floating.value("m")["l"][0].toDouble(), 3.0);
    EXPECT_EQ(floating.value("m")["l"][1], "x");
}

// Found by fuzzing the stored-record reader: an exponent past the table's range is refused as a
// bad record, never summed into an overflow.
TEST(DynamoAttributes, ANumberWithAHugeExponentIsAFormatException)
{
    // The first text has two digits before its exponent, so adding the digit count to
    // 9223372036854775807 would pass the 64-bit limit. The second does the same at the negative
    // end, and the third has an exponent that does not fit 64 bits at all.
    for (const char* text : {"10e9223372036854775807", "1e-9223372036854775807", "5e99999999999999999999"}) {
        const QJsonObject item{{"n", QJsonObject{{"N", text}}}};
        EXPECT_THROW(ddbToDocument(item), FormatException) << text;
    }
    // An ordinary exponent is still read: 1.5e3 gives 1500.
    EXPECT_EQ(ddbToDocument({{"n", QJsonObject{{"N", "1.5e3"}}}}).value("n"), QJsonValue(1500));
}

TEST(DynamoAttributes, TableErrorsKeepTheShortTypeTheMessageAndTheReasonsInItemOrder)
{
    const DynamoException refused = DynamoException::fromResponse(
        {.status = 400,
         .body = R"({"__type":"com.amazon.coral.service#UnrecognizedClientException","message":"The security token included in the request is invalid"})"});
    // The type is cut to what follows the '#', then joined to the message with a colon.
    EXPECT_STREQ(refused.what(), "UnrecognizedClientException: The security token included in the request is invalid");

    // The message arrives here under "Message" with a capital, where the reply above had
    // "message"; both spellings occur.
    const DynamoException cancelled = DynamoException::fromResponse(
        {.status = 400,
         .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#TransactionCanceledException","Message":"Transaction cancelled [ConditionalCheckFailed, None]",
             "CancellationReasons":[{"Code":"ConditionalCheckFailed"},{"Code":"None"}]})"});
    EXPECT_TRUE(cancelled.isTransactionCanceled());
    // The reasons stand in the order of the transaction's items, with "None" for one that did not
    // fail, so an index here tells which item was refused.
    EXPECT_EQ(cancelled.cancellationReasons(), (QStringList{"ConditionalCheckFailed", "None"}));

    // A body that is not JSON gives no type to go by, so the status alone must mark it as a server
    // error.
    EXPECT_TRUE(DynamoException::fromResponse({.status = 500, .body = "<html>oops</html>"}).isInternalServerError());

    // From the message alone, as a failure that carries no structured reasons gives them.
    EXPECT_EQ(DynamoService::cancellationReasons(std::runtime_error("cancelled [ConditionalCheckFailed, , None]  ")),
              (QStringList{"ConditionalCheckFailed", "None"}));
    EXPECT_TRUE(DynamoService::cancellationReasons(std::runtime_error("no list here")).isEmpty());
}

TEST(DynamoAttributes, KeysAndTimeBoundsAreBuiltAndSplit)
{
    // A first part that already ends in '#' does not get a second one. In the next line a missing
    // part is written as the word "null", so the key keeps its number of parts.
    EXPECT_EQ(DynamoService::makeMultipart({"PAYMENT#", "x", "2024"}), "PAYMENT#x#2024");
    EXPECT_EQ(DynamoService::makeMultipart({"SITE#", std::nullopt}), "SITE#null");
    // An index past the last part, or a missing key, gives an empty string and not an error.
    EXPECT_EQ(DynamoService::getFromMultipart(2, "a#b"), "");
    EXPECT_EQ(DynamoService::getFromMultipart(1, "a#b"), "b");
    EXPECT_EQ(DynamoService::getFromMultipart(0, std::nullopt), "");
    // One call works both ways: it strips the prefix when the id has it and adds it when it does
    // not. Calling it twice therefore gives back the original id.
    EXPECT_EQ(DynamoService::convertId("SITE#", "SITE#abc"), "abc");
    EXPECT_EQ(DynamoService::convertId("SITE#", "abc"), "SITE#abc");

    const QDateTime at = QDateTime::fromString("2025-01-02T16:04:05.678+13:00", Qt::ISODateWithMs);
    // Ids are written in UTC: 16:04 at +13:00 is 03:04. The default stops at whole seconds, and a
    // larger length such as 40 adds the milliseconds but does not pad.
    EXPECT_EQ(DynamoService::getDateAsIdString(at), "20250102030405");
    EXPECT_EQ(DynamoService::getDateAsIdString(at, 40), "20250102030405678");
    // Bounds are cut to the hour, 03 and 04 here. '~' sorts after the digits, so the upper bound
    // also takes in every id that begins with its hour.
    EXPECT_EQ(DynamoService::getRangeAsIdStrings(at, at.addSecs(3600)),
              (QPair<QString, QString>("2025010203", "2025010204~")));
    // The day is the zone's own: at +13:00, 2 January in Auckland runs from 11:00 UTC on the 1st
    // to just before 11:00 UTC on the 2nd, so the last hour is 10.
    EXPECT_EQ(DynamoService::getDayAsRangeIdStrings(QDate(2025, 1, 2), QTimeZone("Pacific/Auckland")),
              (QPair<QString, QString>("2025010111", "2025010210~")));
}

// Stored items of every kind the table holds, decoded both ways and written back: the golden file
// holds what each read gives today, so a change to the conversion that reads any of them as
// another value or kind shows there.
TEST(DynamoAttributes, StoredItemsOfEveryKindDecodeAsTheyAlwaysHave)
{
    const QJsonObject stored = json(R"({
        "pk": {"S": "SITE#s1"}, "sk": {"S": "ORDER#20260301200000#ABCDEFGH"},
        "empty": {"S": ""}, "unicode": {"S": "Crème brûlée \u2615 \"quoted\" \\ back"},
        "int": {"N": "42"}, "negative": {"N": "-7"}, "zero": {"N": "0"}, "negZero": {"N": "-0"},
        "integralText": {"N": "2.0"}, "exponent": {"N": "1e2"}, "fraction": {"N": "3.5"},
        "money": {"N": "0.30000000000000004"}, "small": {"N": "1E-7"}, "plus": {"N": "+12"},
        "leadingZeros": {"N": "007.50"}, "exact53": {"N": "9007199254740993"},
        "beyond64": {"N": "12345678901234567890"}, "manyDigits": {"N": "-3.14159265358979323846"},
        "big": {"N": "1.5e300"}, "notANumber": {"N": "twelve"},
        "yes": {"BOOL": true}, "no": {"BOOL": false}, "nothing": {"NULL": true},
        "strings": {"SS": ["b", "a"]}, "numbers": {"NS": ["1", "2.5", "123456789012345678901"]},
        "bytes": {"B": "AAH/"}, "byteSet": {"BS": ["AAE=", "Ag=="]},
        "emptyMap": {"M": {}}, "emptyList": {"L": []}, "unknownTag": {"X": "?"}, "untagged": {},
        "looksLikeMarker": {"M": {"$B": {"S": "not bytes"}}},
        "lines": {"L": [
            {"M": {"name": {"S": "Flat white"}, "qty": {"N": "2"}, "price": {"N": "5.5"},
                   "opts": {"L": [{"M": {"n": {"S": "Oat"}, "p": {"N": "0.8"}}}, {"NULL": true}]},
                   "gone": {"NULL": true}, "blob": {"B": "AAE="}}},
            {"L": [{"N": "1"}, {"S": "two"}, {"BOOL": false}, {"L": []}]},
            {"NULL": true}, {"SS": ["x"]}, {"NS": ["-1.25"]}]},
        "total": {"M": {"sale": {"N": "18"}, "tax": {"N": "2.35"}, "disc": {"N": "0"},
                        "deep": {"M": {"deeper": {"M": {"n": {"N": "-0.5"}, "s": {"SS": ["z"]}}}}}}}
    })");
    QString transcript = QStringLiteral("record form:\n") + test::dumpJson(ddbToJson(stored));
    // The record form does not lead back to the stored item, since nulls and binaries are gone and
    // sets return as lists. What it writes is therefore recorded in its own right.
    transcript += QStringLiteral("record form written back:\n") + test::dumpJson(jsonToDdb(ddbToJson(stored)));
    transcript += QStringLiteral("document form:\n") + test::dumpJson(ddbToDocument(stored));
    transcript +=
        QStringLiteral("document form written back:\n") + test::dumpJson(documentToDdb(ddbToDocument(stored)));
    // Goes in through the single-value entry point, on the list that nests the most kinds.
    transcript += QStringLiteral("one attribute:\n") + test::dumpJson(ddbValueToJson(stored.value("lines")));
    test::expectGolden("utils/golden/stored_items_decoded.txt", transcript);
}

// A page read straight from the answer's text holds what ddbToJson gives of each parsed item,
// kind for kind, whether its items take the short way or need the long one.
TEST(DynamoAttributes, AnAnswerReadAsRecordsHoldsWhatEachItemDecodesTo)
{
    const char* answers[] = {
        // Every plain form of number, strings with escapes, nesting, nulls in lists, sets.
        R"({"Count": 2, "Items": [
            {"pk": {"S": "SITE#s1"}, "n": {"N": "42"}, "neg": {"N": "-7"}, "z": {"N": "-0"}, "two": {"N": "2.0"},
             "e": {"N": "1e2"}, "f": {"N": "3.50"}, "m": {"N": "0.30000000000000004"}, "s": {"N": "1E-7"},
             "lz": {"N": "007.50"}, "i53": {"N": "9007199254740993"}, "i18": {"N": "-999999999999999999"},
             "big": {"N": "1.5e300"}, "bigInt": {"N": "1.152921504606846976e18"}, "mz": {"N": "-0.0"},
             "u": {"S": "Cr\u00e8me \"q\" \\ \n \ud83d\ude00"}, "t": {"BOOL": true}, "no": {"BOOL": false},
             "l": {"L": [{"NULL": true}, {"N": "1"}, {"L": []}, {"M": {}}, {"SS": ["x"]}]},
             "m2": {"M": {"a": {"M": {"b": {"NS": ["1", "-2.5", "1e1"]}}}}}, "ss": {"SS": ["b", "a"]}},
            {"pk": {"S": "SITE#s1"}, "": {"S": "empty key"}}],
          "LastEvaluatedKey": {"pk": {"S": "SITE#s1"}, "sk": {"S": "ORDER#1"}}, "ScannedCount": 2})",
        // Spaced as a person would write it.
        "{ \"Items\" : [ { \"a\" : { \"N\" : \"1.25\" } , \"b\" : { \"L\" : [ { \"S\" : \"x\" } ] } } ] }",
        // What only the long way reads: nulls, binaries, unknown tags and number texts left out of
        // maps, numbers beyond 18 digits or past a double's range, a tag of another kind.
        R"({"Items": [{"a": {"NULL": true}, "b": {"B": "AAE="}, "c": {"X": "?"}, "d": {"N": "twelve"}}]})",
        R"({"Items": [{"a": {"N": "12345678901234567890"}, "b": {"N": "+12"}, "c": {"N": "1e400"}}]})",
        R"({"Items": [{"a": {"N": "1e-400"}, "b": {"N": "5e-324"}, "c": {"S": 5}, "d": {"BOOL": 1}}]})",
        R"({"Items": [{"a": {"S": "x", "N": "1"}, "b": {}, "c": "plain", "d": {"L": [{}, {"N": "x"}]}}]})",
        R"({"Items": [], "Count": 0})",
        R"({"Count": 0})",
        R"({"Items": [1, "two"]})",
        R"({"Items": {"not": "a list"}})",
    };
    for (const char* text : answers) {
        SCOPED_TRACE(text);
        const QJsonObject parsed = json(text);
        // json() gives an empty object for bad text, so this stops a mistyped answer from being
        // compared with nothing.
        ASSERT_FALSE(parsed.isEmpty());
        // The expected page is worked out from the parsed answer, not written by hand, so a new
        // case needs only its text. Other fields, such as LastEvaluatedKey, stay exactly as parsed
        // and are not decoded.
        QJsonObject expected = parsed;
        if (parsed.contains("Items")) {
            QJsonArray items;
            // An "Items" that is not a list counts as an empty list, and an entry that is not an
            // object counts as an empty item, because toArray() and toObject() give empty results
            // there.
            for (const QJsonValue& item : parsed.value("Items").toArray())
                items.append(ddbToJson(item.toObject()));
            expected.insert("Items", items);
        }
        const std::optional<QJsonObject> read = answerWithRecordItems(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(test::dumpJson(*read).toStdString(), test::dumpJson(expected).toStdString());
    }
    // No JSON object, however much of it looks like one.
    for (const char* text : {"", "[]", "null", R"({"Items": [{"a": {"S": "x"}}]} trailing)",
                             R"({"Items": [{"a": {"L": [{"NULL": tru}]}}]})", R"({"Items": [{"a": {"S": "x}}]})",
                             R"({"Items": [{"a": {"S": "x"}},]})", R"({"Items": [{"a": {"N": "1"}}], "Count": 1,})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(answerWithRecordItems(text));
    }
}
