/*
 * Checks the e-mail correction, the country lookup and the phone-or-email field. The first two are
 * plain functions compared with expected values. The field tests send key events or setText() to a
 * real QLineEdit, then read three results: the controller's state, whether the error label shows,
 * and the texts handed to the submit callback. The controller comes out of a ProviderContainer, so
 * fields built on the same container can share it, and the last test follows that sharing until
 * both fields are deleted.
 */
#include "base/di/provider_container.h"
#include "features/auth/ui/identifier_input/email_suggestion.h"
#include "features/auth/ui/identifier_input/phone_email_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

struct SuggestionCase {
    const char* label;
    QString input;
    std::optional<QString> suggestion;
};

class EmailSuggestion : public testing::TestWithParam<SuggestionCase> {};

TEST_P(EmailSuggestion, CorrectsOnlyAClearMistakeOfAKnownDomain)
{
    EXPECT_EQ(suggestEmailCorrection(GetParam().input), GetParam().suggestion);
}

// The second string is the whole corrected address, or nullopt where no suggestion is expected.
// "msn.co" has six characters and is corrected, "me.cm" has five and is not, which fixes the
// shortest domain searched. "mn.com" is one letter from two known domains, so neither is offered.
INSTANTIATE_TEST_SUITE_P(
    Table, EmailSuggestion,
    testing::Values(
        SuggestionCase{"TypoTableTrimmedAndLowered", " Sam.Ng@GMIAL.com ", "sam.ng@gmail.com"},
        SuggestionCase{"TypoWithCountryEnding", "kim@gmail.com.nz", "kim@gmail.com"},
        SuggestionCase{"OneLetterShortOfOneDomain", "ana@protonmal.com", "ana@protonmail.com"},
        SuggestionCase{"SixCharactersSearched", "jo@msn.co", "jo@msn.com"},
        SuggestionCase{"AddedLetter", "jo@aoll.com", "jo@aol.com"},
        SuggestionCase{"FiveCharactersNotSearched", "jo@me.cm", std::nullopt},
        SuggestionCase{"KnownDomain", "jo@xtra.co.nz", std::nullopt},
        SuggestionCase{"NearTwoDomains", "jo@mn.com", std::nullopt},   // msn.com and me.com
        SuggestionCase{"SwapOnlyFromTheTable", "jo@gamil.com", "jo@gmail.com"},
        SuggestionCase{"SwapNotInTheTable", "jo@yhaoo.com", std::nullopt},
        SuggestionCase{"ShortUnknownDomain", "jo@ab.cd", std::nullopt},
        SuggestionCase{"NothingBeforeTheAt", "@gmial.com", std::nullopt},
        SuggestionCase{"NothingAfterTheAt", "jo@", std::nullopt},
        SuggestionCase{"NoAt", "gmial.com", std::nullopt},
        SuggestionCase{"LastAtCounts", "a@b@gmial.com", "a@b@gmail.com"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(IdentifierCountry, TheDeviceRegionPicksTheFirstCountry)
{
    EXPECT_EQ(identifierCountryFor("NZ").name, "New Zealand");
    EXPECT_EQ(identifierCountryFor("nz").dialCode, "+64");
    EXPECT_EQ(identifierCountryFor("UK").code, "GB");   // retired code
    EXPECT_EQ(identifierCountryFor("ZZ").code, "US");
    EXPECT_EQ(identifierCountryFor("").code, "US");
    EXPECT_EQ(identifierCountries().size(), 20);
    // A flag is two regional indicator symbols, one for each letter of the code: U+1F1F3 is N and
    // U+1F1FF is Z.
    EXPECT_EQ(identifierCountryFor("NZ").flag(), QString::fromUtf8("\U0001F1F3\U0001F1FF"));
}

class IdentifierInput : public testing::Test {
protected:
    ProviderContainer container;
    QLineEdit* text = new QLineEdit;
    QStringList submitted;
    // Declared last because it is built from the container and the text field and its callback
    // appends to submitted; it is therefore also destroyed first.
    PhoneEmailInput input{container, text, {.onSubmit = [this](const QString& t) { submitted << t; }}};

    // isVisible() is false for a child of a hidden window, so without show() the error would never
    // count as shown.
    void SetUp() override { input.show(); }
    bool errorShown() const { return input.errorLabel()->isVisible(); }
};

TEST_F(IdentifierInput, AMalformedAddressShowsItsErrorOnlyAfterEnterAndLosesItOnTheNextKey)
{
    QTest::keyClicks(text, "sam@harbourcafe");
    EXPECT_FALSE(errorShown());
    // The controller knows the error while the user is still typing; only the label waits for
    // Enter.
    EXPECT_EQ(input.controller().state().errorMessage, "Invalid email format");
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(input.errorLabel()->text(), "Invalid email format");
    EXPECT_TRUE(submitted.isEmpty());

    QTest::keyClick(text, Qt::Key_Period);
    EXPECT_FALSE(errorShown());
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_TRUE(errorShown());   // "sam@harbourcafe." still has nothing after its dot
    QTest::keyClick(text, Qt::Key_Left);
    EXPECT_FALSE(errorShown());   // a moved caret counts as a change
}

TEST_F(IdentifierInput, EnterInAnEmptyFieldShowsNothingAndSubmitsNothing)
{
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(errorShown());
    EXPECT_TRUE(submitted.isEmpty());
    text->setText("   ");
    // Three spaces are not an empty string, yet they are treated as one: submit() returns false
    // and the callback is not run.
    EXPECT_FALSE(input.controller().submit());
    EXPECT_TRUE(submitted.isEmpty());
}

TEST_F(IdentifierInput, SurroundingSpacesPassAndAreKept)
{
    text->setText("  Sam@HarbourCafe.NZ ");
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(errorShown());
    EXPECT_EQ(input.controller().state().text, "  Sam@HarbourCafe.NZ ");
    EXPECT_EQ(submitted, QStringList{"  Sam@HarbourCafe.NZ "});
}

TEST(IdentifierInputs, FieldsShareOneControllerUntilTheLastGoes)
{
    ProviderContainer container;
    auto* first = new PhoneEmailInput(container, new QLineEdit, {});
    auto* second = new PhoneEmailInput(container, new QLineEdit, {});
    EXPECT_EQ(&first->controller(), &second->controller());
    first->field()->setText("sam@harbourcafe.nz");
    EXPECT_EQ(second->controller().state().text, "sam@harbourcafe.nz");
    delete first;
    delete second;
    // Gives work queued by the two deletions a turn before asking whether the controller still
    // exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(container.exists(phoneEmailInputControllerProvider({std::nullopt, true})));
}

}  // namespace
