/*
 * Covers the path from a shop's country and categories to the amounts shown on stock screens. A
 * country supplies the default rate, TaxRates lets a category override it, and StockMoney uses the
 * result to add tax for display and take it off again on input. The last tests run the same chain
 * through the providers, starting from a stored site item or from no site.
 */
#include "core/country.h"
#include "core/stock_money.h"
#include "core/tax_rates.h"
#include "core/tax_providers.h"
#include "features/settings/data/site_remote_repository.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

struct CountryCase {
    const char* code;
    // Compared by address: fromCode returns one of the shared Country objects, not an equal copy.
    const Country* expected;
};
class CountryFromCode : public ::testing::TestWithParam<CountryCase> {};

// Codes match exactly: "nz" is no code, so it reads as the default like any stranger.
TEST_P(CountryFromCode, MatchesTheStoredCodeExactly)
{
    EXPECT_EQ(&Country::fromCode(QString::fromLatin1(GetParam().code)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, CountryFromCode, ::testing::Values(
    CountryCase{"NZ", &Country::nz}, CountryCase{"AU", &Country::au}, CountryCase{"GB", &Country::gb},
    CountryCase{"nz", &Country::nz}, CountryCase{"au", &Country::nz}, CountryCase{"", &Country::nz},
    CountryCase{"US", &Country::nz}));

TEST(Country, CarriesItsCurrencyAndDefaultTax)
{
    // The order counts here as well as the contents.
    ASSERT_EQ(Country::values(), (QList<const Country*>{&Country::nz, &Country::au, &Country::gb}));
    EXPECT_EQ(Country::nz.taxRate, 15);
    EXPECT_EQ(Country::au.taxRate, 10);
    EXPECT_EQ(Country::gb.taxRate, 20);
    EXPECT_EQ(Country::au.currency, "AUD");
    EXPECT_EQ(Country::gb.taxName, "VAT");
    EXPECT_EQ(Country::gb.name, "United Kingdom");
}

TEST(TaxRates, ProductTakesItsCategoryRateElseTheDefault)
{
    // An empty rate means the category sets none and falls back to the default; 0.0 is a set rate
    // and must not be treated as empty.
    const TaxRates rates(Country::au.taxRate, {{"drinks", 0.0}, {"food", std::nullopt}});
    EXPECT_EQ(rates.forProduct("drinks"), 0);    // a rate of 0 is a rate
    EXPECT_EQ(rates.forProduct("food"), 10);     // the category sets none
    EXPECT_EQ(rates.forProduct("gone"), 10);     // no such category
    EXPECT_EQ(rates.forProduct(""), 10);
    EXPECT_EQ(TaxRates().forProduct("drinks"), 0);   // no current shop
}

TEST(StockMoney, WithoutAShopAmountsPassUnchanged)
{
    // With no settings the amounts are exclusive of tax, and the label falls back to GST.
    const StockMoney money;
    EXPECT_FALSE(money.inclusive());
    EXPECT_EQ(money.show(12.34), 12.34);
    EXPECT_EQ(money.parse(12.34), 12.34);
    EXPECT_EQ(money.suffix(), "excl. GST");
}

TEST(StockMoney, InclusiveShopShowsAndReadsWithTax)
{
    const StockMoney money(true, QString("VAT"), TaxRates(15, {}));
    // At 15 percent show multiplies by 1.15 and parse divides by it: 100 becomes 115 and back.
    EXPECT_DOUBLE_EQ(money.show(100), 115);
    EXPECT_DOUBLE_EQ(money.parse(115), 100);
    // Compared with a small tolerance, since multiplying and dividing floating-point values may
    // not return the very same number.
    EXPECT_DOUBLE_EQ(money.parse(money.show(7.31)), 7.31);
    EXPECT_EQ(money.suffix(), "incl. VAT");
    EXPECT_EQ(StockMoney(true, std::nullopt, TaxRates(15, {})).suffix(), "incl. GST");
}

TEST(StockMoney, ItemAndRateVariantsKeepTheShopsSettings)
{
    const StockMoney money(true, QString("GST"), TaxRates(15, {}));
    EXPECT_EQ(money.forItem(0.0).show(100), 100);             // its own rate of 0
    EXPECT_DOUBLE_EQ(money.forItem(std::nullopt).show(100), 115);
    // Changes the rate applied to amounts but not the table behind it: 100 shows as 110 while the
    // default rate stays 15.
    const StockMoney atTen = money.at(10);
    EXPECT_DOUBLE_EQ(atTen.show(100), 110);
    EXPECT_TRUE(atTen.inclusive());
    EXPECT_EQ(atTen.rates().defaultRate(), 15);
    // An exclusive shop shows the bare amount even though a rate of 15 is set.
    EXPECT_EQ(StockMoney(false, std::nullopt, TaxRates(15, {})).show(100), 100);
}

}  // namespace

namespace {

// The site item as the cloud table keeps it: categories in stored order, the settings map.
const char* kSiteItem = R"({
  "pk": {"S": "ACCOUNT#acc-1"}, "sk": {"S": "SITE#site-1"}, "name": {"S": "Harbour Cafe"},
  "categories": {"L": [
    {"M": {"id": {"S": "c-drinks"}, "name": {"S": "Drinks"}, "taxRate": {"N": "12.5"}}},
    {"M": {"id": {"S": "c-food"}, "name": {"S": "Food"}, "taxRate": {"S": "lots"}}}]},
  "settings": {"M": {"country": {"S": "AU"}, "stockPricesIncludeTax": {"BOOL": true},
                     "taxLabel": {"S": "GST"}}}})";

// Replaces only the current site; the tax and money providers still work out their values from it.
ProviderContainer withSite(std::optional<Site> site)
{
    return ProviderContainer({currentSiteProvider.overrideWithValue(std::move(site))});
}

}  // namespace

TEST(TaxProviders, FollowTheCurrentSitesCountryCategoriesAndSettings)
{
    // Starts from the stored form so that decoding is tested too: the second category's rate is
    // text that is no number.
    const Site site = SiteRemoteRepository::decodeSiteDoc(QString::fromLatin1(kSiteItem));
    ASSERT_EQ(site.categories.size(), 2);
    EXPECT_EQ(site.categories[1].name, "Food");
    EXPECT_FALSE(site.categories[1].taxRate.has_value()) << "a rate that is no number is absent";

    ProviderContainer container = withSite(site);
    const TaxRates& rates = container.read(taxRatesProvider);
    // The 10 comes from the country AU, as the item holds no default rate of its own. c-drinks has
    // 12.5; c-food, whose rate was unreadable, falls back to 10.
    EXPECT_EQ(rates.defaultRate(), 10);
    EXPECT_EQ(rates.forProduct("c-drinks"), 12.5);
    EXPECT_EQ(rates.forProduct("c-food"), 10);
    EXPECT_EQ(rates.forProduct("c-gone"), 10);
    const StockMoney& money = container.read(stockMoneyProvider);
    EXPECT_TRUE(money.inclusive());
    // Uses the default rate, not a category's: 100 plus 10 percent is 110.
    EXPECT_DOUBLE_EQ(money.show(100), 110);
    EXPECT_EQ(money.suffix(), "incl. GST");
}

TEST(TaxProviders, WithoutASiteAmountsPassUnchanged)
{
    // An empty site must still give usable providers: rate 0, tax not included, the GST label.
    ProviderContainer container = withSite(std::nullopt);
    EXPECT_EQ(container.read(taxRatesProvider).defaultRate(), 0);
    EXPECT_EQ(container.read(stockMoneyProvider).show(100), 100);
    EXPECT_EQ(container.read(stockMoneyProvider).suffix(), "excl. GST");
}
