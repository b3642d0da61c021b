/*
 * Checks how an AppUser becomes stored items and JSON and is read back, and how a typed sign-in
 * identifier is sorted into an e-mail address or a number. The user tests share one filled sample,
 * so a change to it must be matched in the expected items and texts. The identifier cases run as a
 * parameterised suite with one test for each row.
 */
#include "exceptions/format_exception.h"
#include "features/auth/data/user_lookup_service.h"
#include "features/auth/model/app_user.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

AppUser sampleUser()
{
    AppUser user;
    user.email = QStringLiteral("sam@harbourcafe.nz");
    user.id = QStringLiteral("u1");
    user.firstName = QStringLiteral("Sam");
    user.lastName = QStringLiteral("Rua");
    user.phone = QStringLiteral("6421555012");
    user.country = QStringLiteral("NZ");
    user.createdOn = QStringLiteral("2026-03-05T14:30:00.000");
    user.sites = {{QStringLiteral("s1"), QStringLiteral("Harbour Cafe"), QStringLiteral("a1")}};
    return user;
}

TEST(AppUserTest, TheUserItemCarriesOnlyWhatIsSetAndNeverTheIdentities)
{
    // The whole object is compared, so an extra field fails as surely as a missing one. The
    // sample's e-mail and phone must stay out of this item. gsi1_sk keeps only the day of the
    // creation time, here 2026-03-05.
    const QJsonObject full = sampleUser().toUserIdRecord();
    EXPECT_EQ(full, (QJsonObject{{"pk", "USER#u1"},
                                 {"sk", "USER#u1"},
                                 {"fName", "Sam"},
                                 {"lName", "Rua"},
                                 {"country", "NZ"},
                                 {"created", "2026-03-05T14:30:00.000"},
                                 {"sites", QJsonArray{QJsonObject{{"id", "s1"}, {"name", "Harbour Cafe"}, {"act", "a1"}}}},
                                 {"gsi1_pk", "USER"},
                                 {"gsi1_sk", "2026-03-05"}}));

    // With no creation time the two gsi1 fields are left out as well, so the keys alone remain.
    AppUser bare;
    bare.id = QStringLiteral("u2");
    bare.email = QStringLiteral("kim@bakery.nz");
    bare.phone = QStringLiteral("6421");
    EXPECT_EQ(bare.toUserIdRecord(), (QJsonObject{{"pk", "USER#u2"}, {"sk", "USER#u2"}}));
}

TEST(AppUserTest, TheJsonFormRoundTripsAndTheItemsGiveTheNameFromTheFirstName)
{
    const AppUser user = sampleUser();
    const AppUser back = AppUser::fromJson(user.toJson());
    EXPECT_EQ(back.toString(), user.toString());
    EXPECT_EQ(back.sites, user.sites);
    EXPECT_EQ(user.toString(), QStringLiteral("AppUser(id: u1, email: sam@harbourcafe.nz, firstName: Sam, lastName: Rua, "
                                              "phone: 6421555012, country: NZ, createdOn: 2026-03-05T14:30:00.000)"));

    // The e-mail is taken from the first item's key with its EMAIL# prefix removed, because the id
    // item carries none. The phone stays empty, yet the hashes must still agree.
    const AppUser read = AppUser::fromRecords(QJsonObject{{"pk", "EMAIL#sam@harbourcafe.nz"}}, std::nullopt,
                                              user.toUserIdRecord());
    EXPECT_EQ(read.name, QStringLiteral("Sam"));
    EXPECT_EQ(read.email, user.email);
    EXPECT_TRUE(read.phone.isEmpty());
    EXPECT_EQ(read.sites, user.sites);
    EXPECT_EQ(qHash(read), qHash(user));
}

TEST(AppUserTest, TheJsonFormRequiresItsTexts)
{
    EXPECT_THROW(AppUser::fromJson({{"id", "u1"}}), FormatException);
    // An e-mail without an id is accepted, as the last check here shows, so what throws is the
    // site that lacks its "act" text.
    EXPECT_THROW(AppUser::fromJson({{"email", "a@b.nz"}, {"sites", QJsonArray{QJsonObject{{"id", "s1"}, {"name", "x"}}}}}),
                 FormatException);
    EXPECT_THROW(AppUser::fromAuthApiJson({{"sites", QJsonArray{"s1"}}}), FormatException);
    // A sites value that is not an array counts as no sites instead of failing.
    EXPECT_EQ(AppUser::fromJson({{"email", "a@b.nz"}, {"sites", 3}}).sites.size(), 0);
}

struct IdentifierCase {
    const char* typed;
    bool isEmail;
    const char* normalised;
};
class NormalizeIdentifier : public ::testing::TestWithParam<IdentifierCase> {};
TEST_P(NormalizeIdentifier, TellsAddressesFromNumbers)
{
    const auto [isEmail, value] = UserLookupService::normalizeIdentifier(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(isEmail, GetParam().isEmail);
    EXPECT_EQ(value, QString::fromUtf8(GetParam().normalised));
}
// An address is trimmed and lower-cased. A number loses its outer spaces and a single leading
// plus, so "++6421" keeps its second plus and inner spaces stay.
INSTANTIATE_TEST_SUITE_P(Identifiers, NormalizeIdentifier,
                         ::testing::Values(IdentifierCase{"  Sam@HarbourCafe.NZ ", true, "sam@harbourcafe.nz"},
                                           IdentifierCase{" +64 21 555 012", false, "64 21 555 012"},
                                           IdentifierCase{"++6421", false, "+6421"}));

}  // namespace
