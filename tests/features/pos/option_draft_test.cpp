/*
 * Checks the draft behind the option form without building any window. An option is opened as a
 * draft, the draft is edited, and it is then either compared with its starting state or turned
 * back into an option or a refusal text. The last test also covers where an option stands among
 * its siblings.
 */
#include "features/pos/services/option_draft.h"
#include "till_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;
using namespace brelvo::test;

namespace {

// Gives the option values the form does not show, each different from what a new option gets, so a
// save that dropped them would fail the checks.
ProductOption keptOnline(ProductOption option)
{
    option.webName = QStringLiteral("Online name");
    option.sortOrder = 3;
    option.showOnline = false;
    option.mustChoose = true;
    return option;
}

TEST(OptionDraft, ASaveGivesTheOptionOrTheReasonItRefuses)
{
    const ProductOption oat = makeOption("oat", "Oat", 0.5);
    struct Case {
        const char* name;
        std::optional<ProductOption> edited;
        QString type;
        QString typedName;
        QString priceText;
        QList<ProductOption> choices;
        QString refusal;
        QString id;
        std::optional<double> price;
        bool keepsHidden;
    };
    // The price text matters for a toggle alone. "0.80" becomes 0.8 and a lone "-" means no price,
    // while an amount option stores a marker: "0.50" typed on a former toggle still ends as the
    // positive marker, and a negative marker survives an edit.
    const Case cases[] = {
        {"blank name", std::nullopt, OptionDraft::toggleType, "  ", "0.50", {}, "Name is required", "", {}, false},
        {"dropdown without choices", std::nullopt, OptionDraft::dropdownType, "Milk", "", {}, "Dropdown needs at least one option", "", {}, false},
        {"new toggle, trimmed", std::nullopt, OptionDraft::toggleType, " Shot ", "0.80", {}, "", "new-id", 0.8, false},
        {"toggle with no price", std::nullopt, OptionDraft::toggleType, "Lid", "-", {}, "", "new-id", std::nullopt, false},
        {"dropdown edited", keptOnline(makeOption("m", "Milk", std::nullopt, {oat})), OptionDraft::dropdownType, "Milks", "", {oat}, "", "m", std::nullopt, true},
        {"take-off amount stays one", makeOption("t", "Off", ProductOption::editorValueNegative), OptionDraft::priceInputType, "Off", "", {}, "", "t", ProductOption::editorValueNegative, false},
        {"toggle made an amount", makeOption("x", "Extra", 0.5), OptionDraft::priceInputType, "Extra", "0.50", {}, "", "x", ProductOption::editorValuePositive, false},
    };
    for (const Case& c : cases) {
        OptionDraft draft{.type = c.type, .name = c.typedName, .priceText = c.priceText, .choices = c.choices};
        // The new id is used when nothing was being edited; an edited option keeps its own, as "m"
        // does here.
        const std::variant<ProductOption, QString> saved = savedOption(draft, c.edited, QStringLiteral("new-id"));
        if (!c.refusal.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<QString>(saved)) << c.name;
            EXPECT_EQ(std::get<QString>(saved), c.refusal) << c.name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ProductOption>(saved)) << c.name;
        const ProductOption& option = std::get<ProductOption>(saved);
        EXPECT_EQ(option.id, c.id) << c.name;
        EXPECT_EQ(option.name, c.typedName.trimmed()) << c.name;
        EXPECT_EQ(option.price, c.price) << c.name;
        // Choices reach the saved option for a dropdown only; the other types must come out with
        // an empty list.
        EXPECT_EQ(option.options, c.type == OptionDraft::dropdownType ? c.choices : QList<ProductOption>{}) << c.name;
        EXPECT_EQ(option.webName.has_value(), c.keepsHidden) << c.name;
        EXPECT_EQ(option.mustChoose, c.keepsHidden) << c.name;
        EXPECT_EQ(option.showOnline, !c.keepsHidden) << c.name;
    }
}

TEST(OptionDraft, OnlyWhatTheFormShowsCountsAsAChange)
{
    const ProductOption milk = makeOption("m", "Milk", std::nullopt, {makeOption("oat", "Oat", 0.5), makeOption("soy", "Soy", 0.6, {}, 1)});
    const OptionDraft start = OptionDraft::of(milk);
    struct Case {
        const char* name;
        std::function<void(OptionDraft&)> edit;
        bool changed;
    };
    // moveChoice takes a position and a step. From place 1 of two choices a step of 1 would land
    // on place 2, which does not exist, so nothing moves and nothing counts as changed. A choice's
    // web name is not on the form, so changing it does not count either.
    const Case cases[] = {
        {"as opened", [](OptionDraft&) {}, false},
        {"renamed", [](OptionDraft& d) { d.name = "Milks"; }, true},
        {"a choice repriced", [](OptionDraft& d) { d.choices[0].price = 0.7; }, true},
        {"a choice's price cleared", [](OptionDraft& d) { d.choices[0].price.reset(); }, true},
        {"choices swapped", [](OptionDraft& d) { d.moveChoice(0, 1); }, true},
        {"moved past the end", [](OptionDraft& d) { d.moveChoice(1, 1); }, false},
        {"a choice's web name", [](OptionDraft& d) { d.choices[0].webName = "Oat milk"; }, false},
        {"made a toggle", [](OptionDraft& d) { d.setType(OptionDraft::toggleType, "n"); }, true},
        {"a choice removed", [](OptionDraft& d) { d.removeChoice("oat"); }, true},
    };
    for (const Case& c : cases) {
        OptionDraft draft = start;
        c.edit(draft);
        EXPECT_EQ(draft.differsFrom(start), c.changed) << c.name;
        // Removing "oat" leaves "soy" at place 0, so its stored order has to drop from 1 to 0.
        for (qsizetype at = 0; at < draft.choices.size(); ++at)
            EXPECT_EQ(draft.choices[at].sortOrder, at) << c.name;   // the choices' places stay their order
    }
}

TEST(OptionDraft, ADropdownStartsWithOneEmptyChoiceAndTheArrowsFollowThePlace)
{
    OptionDraft draft = OptionDraft::of(makeOption("s", "Shot", 0.8));
    EXPECT_EQ(draft.priceText, "0.80");
    draft.setType(OptionDraft::dropdownType, QStringLiteral("first"));
    ASSERT_EQ(draft.choices.size(), 1);
    EXPECT_EQ(draft.choices[0].id, "first");
    EXPECT_EQ(draft.choices[0].price, 0.0);
    // Choosing the dropdown type again must not add a second choice, so the id "second" goes
    // unused.
    draft.setType(OptionDraft::dropdownType, QStringLiteral("second"));
    EXPECT_EQ(draft.choices.size(), 1);

    // Siblings in a stored order that is not their list order.
    const QList<ProductOption> siblings = {makeOption("b", "B", {}, {}, 1), makeOption("a", "A", {}, {}, 0),
                                           makeOption("c", "C", {}, {}, 2)};
    struct Case {
        const char* id;
        OptionPlace place;
    };
    // The first flag is for moving up, the second for moving down. "a" comes second in the list
    // but has order 0, so it can only go down. An id that is not among the siblings can go
    // nowhere.
    const Case cases[] = {{"a", {false, true}}, {"b", {true, true}}, {"c", {true, false}}, {"gone", {false, false}}};
    for (const Case& c : cases)
        EXPECT_EQ(optionPlaceAmong(siblings, c.id), c.place) << c.id;
}

}  // namespace
