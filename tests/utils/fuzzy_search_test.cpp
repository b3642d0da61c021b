/*
 * Checks how a typed query is matched against the fields of a record: by containment, by a near
 * word, or not at all. Each case splits its fields into words with searchWords and passes both to
 * fuzzyMatch, since containment is looked for in the fields and near words in the word list. The
 * last tests pass the two out of step to show that division.
 */
#include "utils/fuzzy_search.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

struct MatchCase {
    const char* name;
    const char* query;
    QStringList fields;
    std::optional<SearchMatch> expected;
};
class FuzzyMatch : public ::testing::TestWithParam<MatchCase> {};

// The words are built from the fields, as the layby and operator searches build them.
TEST_P(FuzzyMatch, MatchesWordsFoundOrNear)
{
    QStringList words;
    for (const QString& field : GetParam().fields)
        words += searchWords(field);
    EXPECT_EQ(fuzzyMatch(GetParam().query, GetParam().fields, words), GetParam().expected);
}

// The result is that of the weakest query word: john is found but smth is only near smith, so the
// whole is a typo. The tolerance grows with the query word: six-letter margrt is two edits from
// margaret and fails.
INSTANTIATE_TEST_SUITE_P(Cases, FuzzyMatch, ::testing::Values(
    MatchCase{"JoinedWordsContainBoth", "flat white", {"Flat-White"}, SearchMatch::contains},
    MatchCase{"OneLetterMissingIsATypo", "whte", {"Flat White"}, SearchMatch::typo},
    MatchCase{"ShortWordsMustOccurExactly", "cfe", {"Coffee"}, std::nullopt},
    MatchCase{"UnrelatedWordFails", "espresso", {"Flat White"}, std::nullopt},
    MatchCase{"EmptyQueryMatchesAll", "  ", {"Flat White"}, SearchMatch::contains},
    MatchCase{"OneFoundOneNearIsATypo", "john smth", {"John Smith", "john@example.com"}, SearchMatch::typo},
    MatchCase{"SixLettersTolerateOne", "margrt", {"Margaret Lee"}, std::nullopt},
    MatchCase{"SevenLettersToleratesTwo", "magaret", {"Margaret Lee"}, SearchMatch::typo},
    MatchCase{"PartOfAWordIsContained", "abcdefgh", {"abcdefghijk"}, SearchMatch::contains},
    MatchCase{"EveryWordMustMatch", "flat mocha", {"Flat White"}, std::nullopt},
    MatchCase{"SearchesAcrossFields", "lee example", {"Margaret Lee", "m@example.com"}, SearchMatch::contains}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchText, KeepsOnlyLowerCaseLettersAndDigits)
{
    // The accented letter is dropped, not turned into a plain e.
    EXPECT_EQ(normalizeForSearch("Café No. 5!"), "cafno5");
    EXPECT_EQ(searchWords("Flat-White, ABC@x.com  2"), (QStringList{"flat", "white", "abc", "x", "com", "2"}));
    EXPECT_TRUE(searchWords("--").isEmpty());
}

TEST(SearchText, NearWordsComeOnlyFromTheWordsGiven)
{
    EXPECT_EQ(fuzzyMatch("whte", {"Flat White"}, {}), std::nullopt);
    EXPECT_EQ(fuzzyMatch("abcdefgh", {"zzz"}, {"abcdefghijk"}), std::nullopt);   // three apart
    // Two letters short of the given word is still near for eight letters, and an empty word in
    // the list does no harm.
    EXPECT_EQ(fuzzyMatch("abcdefgh", {"zzz"}, {"", "abcdefghij"}), SearchMatch::typo);
}

}  // namespace
