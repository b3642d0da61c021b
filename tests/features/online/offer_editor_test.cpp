/*
 * Tests a campaign's discount from the typed draft to the cards that show and save it. OfferDraft
 * turns text fields into a CampaignOffer or a message, describeOffer puts an offer into words, and
 * OfferFieldsView gives the signs and chips for a draft. The widget tests then drive the same
 * draft through clicks, with a container whose site, products, profile, clock and share sheet are
 * replaced. Those providers answer asynchronously and dialogs open the same way, so the widget
 * tests wait before they read either.
 */
#include "barcode_reader.h"
#include "fake_clock.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/pos_switch.h"
#include "core/order_qr_links.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/online/model/offer_draft.h"
#include "features/online/services/offer_fields_view.h"
#include "features/online/ui/offer/campaign_cards.h"
#include "features/online/ui/offer/campaign_offer_fields.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/model/product.h"
#include "features/settings/services/pub_profile_provider.h"
#include "common_widgets/desktop_share_sheet.h"
#include "utils/share_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace brelvo {
namespace {

// Passed explicitly to the drafts, the fake clock and the texts, so that a last day ends at the
// same moment on whatever machine the tests run.
const QTimeZone kOfferZone("Pacific/Auckland");

// One way to fill in a new draft and the exact message build() must then give.
struct DraftCase {
    const char* name;
    std::function<void(OfferDraft&)> fill;
    QString message;   // empty: it builds
};

TEST(OfferDraft, BuildsTheOfferOrTheFirstMessage)
{
    // The rows sit on the limits: 100 percent passes and 100.5 does not, while 100.5 dollars is
    // fine because the cap is for percentages. "10.0" uses is refused although its value is whole.
    // The row with categories chosen has a product id set, which does not help, since only the
    // chosen scope's list counts.
    const std::vector<DraftCase> cases{
        {"empty value", [](OfferDraft&) {}, "Say how much off, like 10 for 10%."},
        {"letters, amount", [](OfferDraft& d) { d.kind = OfferKind::amount; d.valueText = "abc"; },
         "Say how much off, like 5 for $5."},
        {"zero", [](OfferDraft& d) { d.valueText = "0"; }, "Say how much off, like 10 for 10%."},
        {"100 percent", [](OfferDraft& d) { d.valueText = "100"; }, ""},
        {"100.5 percent", [](OfferDraft& d) { d.valueText = "100.5"; }, "A discount cannot be more than 100%."},
        {"100.5 dollars", [](OfferDraft& d) { d.kind = OfferKind::amount; d.valueText = "100.5"; }, ""},
        {"minimum -5", [](OfferDraft& d) { d.valueText = "10"; d.minSpendText = "-5"; },
         "The minimum spend should be an amount, like 30."},
        {"minimum letters", [](OfferDraft& d) { d.valueText = "10"; d.minSpendText = "x"; },
         "The minimum spend should be an amount, like 30."},
        {"uses 10.0", [](OfferDraft& d) { d.valueText = "10"; d.maxUsesText = "10.0"; },
         "The number of uses should be a whole number, like 100."},
        {"uses 0", [](OfferDraft& d) { d.valueText = "10"; d.maxUsesText = "0"; },
         "The number of uses should be a whole number, like 100."},
        {"categories none", [](OfferDraft& d) { d.valueText = "10"; d.scope = OfferScope::categories; d.productIds = {"p1"}; },
         "Pick at least one category."},
        {"products none", [](OfferDraft& d) { d.valueText = "10"; d.scope = OfferScope::products; },
         "Pick at least one product."},
    };
    for (const DraftCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh draft for each row, so nothing typed in one case reaches the next. It starts as
        // a percentage, which is why the empty value asks for "10 for 10%".
        OfferDraft draft(std::nullopt, kOfferZone);
        row.fill(draft);
        const OfferBuild built = draft.build();
        EXPECT_EQ(built.message, row.message);
        // A build gives either an offer or a message, never both and never neither.
        EXPECT_EQ(built.offer.has_value(), row.message.isEmpty());
    }

    OfferDraft full(std::nullopt, kOfferZone);
    // Blanks around the value are ignored. A minimum spend of 0 is accepted and means none, unlike
    // 0 uses, which the table above shows refused. The product id is there to show that it is
    // dropped when categories are the scope.
    full.update([](OfferDraft& d) {
        d.kind = OfferKind::amount;
        d.valueText = " 5 ";
        d.minSpendText = "0";
        d.maxUsesText = "";
        d.scope = OfferScope::categories;
        d.categoryIds = {"c2", "c1"};
        d.productIds = {"p1"};
        d.lastDay = QDate(2026, 12, 19);
        d.onePer = true;
    });
    // Copies the offer out of the temporary build result. If the draft did not build, there would
    // be no offer to dereference.
    const CampaignOffer offer = *full.build().offer;
    EXPECT_EQ(offer.value, 5);
    EXPECT_FALSE(offer.minSpend);   // a minimum of 0 is none
    EXPECT_FALSE(offer.maxUses);
    EXPECT_EQ(offer.categoryIds, (QStringList{"c2", "c1"}));
    EXPECT_TRUE(offer.productIds.isEmpty());
    // The last day counts in full: 19 December runs to its final millisecond in the offer's zone.
    EXPECT_EQ(*offer.ends, QDateTime(QDate(2026, 12, 19), QTime(23, 59, 59, 999), kOfferZone));
    EXPECT_TRUE(offer.onePer);
}

TEST(OfferDraft, StartsFromAnOfferAndDescribesIt)
{
    // Has both lists filled on purpose: the draft then has to settle on one scope, and it takes
    // products.
    const CampaignOffer stored{.kind = OfferKind::amount, .value = 12.5, .on = false, .minSpend = 30,
                               .categoryIds = {"c1"}, .productIds = {"p1", "p2"},
                               .ends = CampaignOffer::endOfDay(QDate(2026, 12, 19), kOfferZone), .maxUses = 100};
    OfferDraft draft(stored, kOfferZone);
    EXPECT_EQ(draft.scope, OfferScope::products);
    // Numbers come back as a person would type them, 12.5 and 30, without padding zeros, so an
    // untouched draft builds again from its own text.
    EXPECT_EQ(draft.valueText, "12.5");
    EXPECT_EQ(draft.minSpendText, "30");
    EXPECT_EQ(draft.maxUsesText, "100");
    EXPECT_EQ(draft.lastDay, QDate(2026, 12, 19));
    const CampaignOffer rebuilt = *draft.build().offer;
    EXPECT_TRUE(rebuilt.categoryIds.isEmpty());   // only the chosen scope's list
    EXPECT_FALSE(rebuilt.on);
    // The category list was left out of the built offer but not lost from the draft, so switching
    // the scope brings c1 back.
    draft.update([](OfferDraft& d) { d.scope = OfferScope::categories; });
    EXPECT_EQ(draft.build().offer->categoryIds, QStringList{"c1"});

    const QHash<QString, QString> products{{"p1", "Flat white"}, {"p2", "Latte"}, {"p3", "Mocha"}};
    EXPECT_EQ(describeOffer(CampaignOffer{.value = 10}, {}, {}, kOfferZone), "10% off the order.");
    // Five products are shortened to the first two names and "3 more". That count takes in p4 and
    // p5, which have no entry in the name map.
    EXPECT_EQ(describeOffer(CampaignOffer{.kind = OfferKind::amount, .value = 5, .minSpend = 30,
                                          .productIds = {"p1", "p2", "p3", "p4", "p5"},
                                          .ends = CampaignOffer::endOfDay(QDate(2026, 12, 18), kOfferZone),
                                          .maxUses = 100, .onePer = true},
                            {}, products, kOfferZone),
              "$5 off Flat white, Latte and 3 more, on orders over $30. Stops working after Fri 18 Dec. Up to 100 "
              "uses. Once per customer.");
    // Three products are still named in full, separated by commas only; the shortening does not
    // set in yet.
    EXPECT_EQ(describeOffer(CampaignOffer{.value = 10, .productIds = {"p1", "p2", "p3"}}, {}, products, kOfferZone),
              "10% off Flat white, Latte, Mocha.");
    // An id without a known name falls back to general wording, so the sentence never shows a raw
    // id.
    EXPECT_EQ(describeOffer(CampaignOffer{.value = 10, .categoryIds = {"gone"}}, {}, {}, kOfferZone),
              "10% off a category.");
}

// Finds the first visible widget of the given type anywhere in the application, or null. Hidden
// ones are skipped, so a dialog that was closed but not yet deleted is not found again. The tests
// call it repeatedly while they wait for a dialog to open or close.
template <typename T>
T* shownDialog()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

Product offerProduct(const QString& id, const QString& name, bool online, std::optional<QString> webName = {})
{
    Product product;
    product.id = id;
    product.name = name;
    product.visibleToCustomer = online;
    product.webName = webName;
    return product;
}

// Holds each file a moment, as a save dialog would.
class HeldShareSheet : public ShareSheet {
public:
    QList<QByteArray> files;
    QCoro::Task<void> shareFile(QByteArray bytes, QString, QString, QString) override
    {
        // Recorded before the wait, so the list counts shares that have started, not only those
        // that have finished.
        files.append(bytes);
        // The timer lives in the coroutine's frame and so survives the suspension. The 50 ms leave
        // a test time to see the card in its saving state.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50ms);
        co_await timer;
    }
};

// A site with two categories and three products, one of them off the online menu.
// The products offered are those shown online, under the name shown there but in the order of
// their own names ignoring case; the picker's search ignores case and the blanks around it; the
// chips follow the draft.
TEST(OfferFieldsViews, TheDraftGivesItsSignsListsAndChips)
{
    const QList<Product> products{
        Product{.id = "p1", .name = "Flat white", .visibleToCustomer = true},
        Product{.id = "p2", .name = "Zucchini slice", .webName = " apple slice ", .visibleToCustomer = true},
        Product{.id = "p3", .name = "Staff meal", .visibleToCustomer = false},
        Product{.id = "p4", .name = "banana bread", .webName = "  ", .visibleToCustomer = true}};
    // Sorted by own name: banana bread, Flat white, Zucchini slice. The last is shown as "apple
    // slice", so going by the shown name would put it first, and a case-sensitive sort would put
    // "Flat white" ahead of "banana bread".
    const QList<OfferProductChoice> offered = offerProductChoices(products);
    EXPECT_EQ(offered,
              (QList<OfferProductChoice>{{"p4", "banana bread"}, {"p1", "Flat white"}, {"p2", "apple slice"}}));
    // The search looks anywhere in the shown name: "a" is found in banana bread, Flat white and
    // apple slice. An empty search keeps the whole list, in its order.
    const std::pair<QString, QStringList> searches[] = {{"", {"p4", "p1", "p2"}},
                                                        {"  SLICE ", {"p2"}},
                                                        {"a", {"p4", "p1", "p2"}},
                                                        {"tea", {}}};
    for (const auto& [search, ids] : searches) {
        QStringList found;
        for (const OfferProductChoice& row : offerPickerRows(offered, search))
            found.append(row.id);
        EXPECT_EQ(found, ids) << search.toStdString();
    }

    const QList<Category> categories{Category{.id = "c1", .name = "Coffee"}, Category{.id = "c2", .name = "Cakes"}};
    // Expected views are compared whole. A field not named in an initializer has its default
    // value, so each case spells out only what should differ.
    struct Case {
        const char* name;
        std::function<void(OfferDraft&)> choose;
        OfferFieldsView view;
    };
    // Category chips are listed even when the scope is not categories; showsCategories alone says
    // whether to show them.
    const QList<OfferChipLook> noneTicked{{"c1", "Coffee", false}, {"c2", "Cakes", false}};
    // Ids the site or the menu no longer has give no chip: "gone" is skipped among the categories
    // and p3 among the products, while the other choices still show as ticked.
    const Case cases[] = {
        {"a new draft", [](OfferDraft&) {}, {.percent = true, .lastDayText = "No end date", .categories = noneTicked}},
        {"dollars off some categories, ending",
         [](OfferDraft& d) {
             d.kind = OfferKind::amount;
             d.scope = OfferScope::categories;
             d.categoryIds = {"c2", "gone"};
             d.lastDay = QDate(2026, 12, 19);
         },
         {.percent = false,
          .showsCategories = true,
          .lastDayText = "Stops working after Sat 19 Dec",
          .showsClearLastDay = true,
          .categories = {{"c1", "Coffee", false}, {"c2", "Cakes", true}}}},
        {"some products, one no longer offered",
         [](OfferDraft& d) {
             d.scope = OfferScope::products;
             d.productIds = {"p1", "p3", "p2"};
         },
         {.percent = true,
          .showsProducts = true,
          .lastDayText = "No end date",
          .categories = noneTicked,
          .products = {{"p1", "Flat white", true}, {"p2", "apple slice", true}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferDraft draft(std::nullopt, kOfferZone);
        c.choose(draft);
        EXPECT_EQ(OfferFieldsView::of(draft, categories, offered), c.view);
    }
}

// Holds the state behind the replaced providers. The site and the slug are read through this when
// a provider runs, so a test that changes one after it was read must invalidate that provider.
class OfferWidgets : public testing::Test {
protected:
    OfferWidgets()
    {
        site.id = "A";
        site.categories = {Category{.id = "c1", .name = "Coffee"}, Category{.id = "c2", .name = "Food"}};
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            currentSiteIdProvider.overrideWithValue(std::optional<QString>("A")),
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return site; }),
            productsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Product>> {
                // Three kinds of product: one with just its own name, one with a padded online
                // name that should show as "Choc brownie", and one that is off the online menu.
                co_return QList<Product>{offerProduct("p1", "latte", true), offerProduct("p2", "Brownie", true, "  Choc brownie "),
                                         offerProduct("p3", "Staff meal", false)};
            }),
            pubProfileFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<PubProfile>> {
                PubProfile profile;
                profile.slug = slug;
                co_return profile;
            }),
            shareSheetProvider.overrideWithValue(std::static_pointer_cast<ShareSheet>(sheet)),
        });
    }

    // Noon on 16 December 2026, the "now" against which the offer states below are judged. The
    // container only borrows it, hence the deleter that does nothing.
    test::FakeClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), kOfferZone)};
    Site site;
    QString slug;
    std::shared_ptr<HeldShareSheet> sheet = std::make_shared<HeldShareSheet>();
    // Declared last so that it is destroyed first, while the clock, site and slug its overrides
    // refer to still exist.
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(OfferWidgets, TheFieldsChangeTheDraftAndThePickerKeepsHiddenProducts)
{
    CampaignOffer stored{.value = 10, .productIds = {"p3"}};   // chosen before it went off the online menu
    OfferDraft draft(stored, kOfferZone);
    // The fields work on the test's own draft, not on a copy, so clicks can be checked on draft
    // directly. The draft is declared first and therefore outlives them.
    CampaignOfferFields fields(draft, *container);
    fields.show();
    // The chips appear once the site has loaded; clicking one earlier would find an empty list.
    ASSERT_TRUE(test::waitUntil([&] { return fields.categoryChips().size() == 2; }));
    EXPECT_TRUE(fields.scopeButton(OfferScope::products)->isChecked());
    EXPECT_TRUE(fields.productChips().isEmpty());   // no chip for the hidden product

    fields.kindButton(OfferKind::amount)->click();
    EXPECT_EQ(draft.kind, OfferKind::amount);
    fields.scopeButton(OfferScope::categories)->click();
    fields.categoryChips().at(1)->click();
    EXPECT_EQ(draft.categoryIds, QStringList{"c2"});
    EXPECT_EQ(draft.productIds, QStringList{"p3"});   // kept while another scope is chosen
    EXPECT_EQ(fields.lastDayButton()->text(), "No end date");
    EXPECT_FALSE(fields.clearLastDayButton()->isVisibleTo(&fields));
    // The change goes through update(), and the button's text follows without a click, so the
    // fields notice changes made outside them too.
    draft.update([](OfferDraft& d) { d.lastDay = QDate(2026, 12, 19); });
    EXPECT_EQ(fields.lastDayButton()->text(), "Stops working after Sat 19 Dec");
    fields.clearLastDayButton()->click();
    EXPECT_FALSE(draft.lastDay);

    fields.scopeButton(OfferScope::products)->click();
    fields.chooseProductsButton()->click();
    OfferProductPicker* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (picker = shownDialog<OfferProductPicker>()) != nullptr; }));
    ASSERT_EQ(picker->rows().size(), 2);   // shown online only, by name ignoring case
    EXPECT_EQ(picker->rows().at(0)->text(), "Choc brownie");
    EXPECT_EQ(picker->rows().at(1)->text(), "latte");
    // Matches "latte" whatever the case and the blanks around the text. The list is rebuilt by the
    // search, so rows have to be fetched again afterwards.
    picker->searchField()->setText(" LAT ");
    ASSERT_EQ(picker->rows().size(), 1);
    picker->rows().at(0)->click();
    picker->doneButton()->click();
    // The picked product reaches the draft some time after Done is clicked. p3 was never a row in
    // the picker, yet it stays in the list, with p1 added behind it.
    ASSERT_TRUE(test::waitUntil([&] { return draft.productIds.size() == 2; }));
    EXPECT_EQ(draft.productIds, (QStringList{"p3", "p1"}));
    // Two ids but one chip, because p3 is hidden. Clicking that chip takes out p1 and leaves the
    // hidden choice alone.
    ASSERT_EQ(fields.productChips().size(), 1);
    fields.productChips().at(0)->click();   // removes it
    EXPECT_EQ(draft.productIds, QStringList{"p3"});
}

TEST_F(OfferWidgets, TheOfferCardShowsItsStateAndSavesThroughItsCaller)
{
    // Paused wins over ended: this offer is switched off and its end was yesterday, and the text
    // speaks only of the pause.
    EXPECT_EQ(CampaignOfferCard::stateText(CampaignOffer{.on = false, .ends = clock.now().addDays(-1)}, 0, clock.now(),
                                           kOfferZone),
              "Paused. Nobody gets the discount until you turn it back on.");
    EXPECT_EQ(CampaignOfferCard::stateText(CampaignOffer{.ends = CampaignOffer::endOfDay(QDate(2026, 12, 14), kOfferZone)},
                                           0, clock.now(), kOfferZone),
              "Ended. It stopped working after Mon 14 Dec.");
    // The limit is reached at 50 of 50 uses; with 49 the offer is still on.
    EXPECT_EQ(CampaignOfferCard::stateText(CampaignOffer{.maxUses = 50}, 50, clock.now(), kOfferZone),
              "Used up: all 50 uses are gone.");
    EXPECT_EQ(CampaignOfferCard::stateText(CampaignOffer{.maxUses = 50}, 49, clock.now(), kOfferZone),
              "On. Customers can use it now.");

    QList<std::pair<Campaign, QString>> saved;
    // Stands in for the caller that stores a change. It keeps the campaign as the card wants it
    // saved and the text that goes with it, and ignores the first argument.
    const CampaignChange record = [&saved](Campaign, Campaign campaign, QString text) -> QCoro::Task<void> {
        saved.append({campaign, text});
        co_return;
    };
    const Campaign plain{.tag = "friday10", .name = "Friday"};
    CampaignOfferCard bare(plain, record, *container);
    bare.show();
    EXPECT_EQ(bare.title()->text(), "No offer");
    EXPECT_EQ(bare.description()->text(), "Add a discount people get with the code FRIDAY10.");
    // With no offer there is nothing to switch on or off, so the accessor gives null rather than a
    // disabled switch. The dialog's remove button below follows the same rule.
    EXPECT_EQ(bare.offerSwitch(), nullptr);

    // An invalid draft keeps the dialog open with its message; Cancel then changes nothing.
    bare.changeButton()->click();
    CampaignOfferDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog<CampaignOfferDialog>()) != nullptr; }));
    EXPECT_EQ(dialog->removeButton(), nullptr);
    // The untouched draft has no value, so saving fails with the same message as the "empty value"
    // case of the draft test.
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->message()->text(), "Say how much off, like 10 for 10%.");
    dialog->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([] { return shownDialog<CampaignOfferDialog>() == nullptr; }));
    EXPECT_TRUE(saved.isEmpty());

    Campaign offered = plain;
    offered.offer = CampaignOffer{.value = 10, .productIds = {"p2"}, .maxUses = 50};
    offered.offerUses = 7;
    CampaignOfferCard card(offered, record, *container);
    card.show();
    EXPECT_EQ(card.title()->text(), "10% off with the code FRIDAY10");
    // The title needs only the campaign, but the product's name comes from the products list, so
    // the description is complete only after that has loaded.
    ASSERT_TRUE(test::waitUntil([&] { return card.description()->text() == "10% off Choc brownie. Up to 50 uses."; }));
    EXPECT_EQ(card.useLine()->text(), "Used 7 of 50 times.");
    // Pausing sends the same campaign with the offer's on flag cleared; the offer and its use
    // count stay.
    card.offerSwitch()->click();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].second, "Offer paused");
    EXPECT_FALSE(saved[0].first.offer->on);
    EXPECT_EQ(saved[0].first.offerUses, 7);

    card.changeButton()->click();
    // dialog still holds the address of the one cancelled earlier, so it is assigned anew here
    // before anything is read from it.
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog<CampaignOfferDialog>()) != nullptr; }));
    dialog->removeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saved.size() == 2; }));
    EXPECT_EQ(saved[1].second, "Offer removed");
    EXPECT_FALSE(saved[1].first.offer);
    EXPECT_EQ(saved[1].first.offerUses, 7);   // the counter is not reset
}

TEST_F(OfferWidgets, TheCodeCardLinksTheSlugOrTheSiteAndSavesOneQrAtATime)
{
    const Campaign campaign{.tag = "flyer-dec", .name = "December flyer"};
    {
        // With an empty slug the link falls back to the site's id. The inner scope ends this card
        // before the slug is changed.
        CampaignCodeCard card(campaign, *container);   // the profile has no slug yet
        ASSERT_TRUE(test::waitUntil([&] { return card.link() == campaignLink("A", "flyer-dec"); }));
    }
    slug = "cafe-nord";
    // The profile was already read with an empty slug; without this the next card could be given
    // that earlier result.
    container->invalidate(pubProfileFutureProvider);
    CampaignCodeCard card(campaign, *container);
    const QString link = "https://" + orderHost() + "/cafe-nord?ref=flyer-dec";
    ASSERT_TRUE(test::waitUntil([&] { return card.link() == link; }));
    EXPECT_EQ(card.linkText()->text(), link);

    // Decoding the picture shows that the code really contains the link, which a check of the size
    // alone would not.
    const QImage qr = QImage::fromData(qrPng(card.link()), "PNG");
    EXPECT_EQ(qr.size(), QSize(1200, 1200));
    EXPECT_EQ(test::readBarcode(qr), link);

    card.saveButton()->click();
    // Read straight after the click, while the share sheet is still holding the file, so the
    // saving state can be seen.
    EXPECT_TRUE(card.saving());
    EXPECT_FALSE(card.saveButton()->isEnabled());
    card.saveButton()->click();   // disabled, and refused while saving
    ASSERT_TRUE(test::waitUntil([&] { return !card.saving(); }));
    // One file for two clicks: the second, made during the save, added nothing. Afterwards the
    // button can be used again.
    ASSERT_EQ(sheet->files.size(), 1);
    EXPECT_EQ(test::readBarcode(QImage::fromData(sheet->files[0], "PNG")), link);
    EXPECT_TRUE(card.saveButton()->isEnabled());
}

}  // namespace
}  // namespace brelvo
