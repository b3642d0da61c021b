/*
 * Turns a product option into an editable draft and back. `of` sorts the option into one of three
 * kinds, the other methods change the draft in place, and `savedOption` validates it and builds
 * the result from the fields of the current kind only.
 */
#include "features/pos/services/option_draft.h"

#include <algorithm>

namespace brelvo {

OptionDraft OptionDraft::of(const std::optional<ProductOption>& option)
{
    OptionDraft draft;
    if (!option)
        return draft;
    draft.name = option->name;
    if (option->isMultiValModifier()) {
        draft.type = dropdownType;
        draft.choices = option->options;
    } else if (option->isEditorValModifier()) {
        // The price of this kind is a marker and not an amount, so `priceText` stays empty;
        // `savedOption` takes the sign from the edited option again.
        draft.type = priceInputType;
    } else {
        draft.priceText = optionPriceText(option->price);
    }
    return draft;
}

bool OptionDraft::differsFrom(const OptionDraft& start) const
{
    if (name != start.name || priceText != start.priceText || type != start.type
        || choices.size() != start.choices.size())
        return true;
    // The size check above keeps `at` valid in both lists. Choices are compared by position, so
    // swapping two with different names counts as a change, while ids and sort orders are not
    // looked at.
    for (qsizetype at = 0; at < choices.size(); ++at)
        if (choices[at].name != start.choices[at].name || choices[at].price != start.choices[at].price)
            return true;
    return false;
}

// Choices and price text survive a change of kind, so switching away and back loses nothing typed.
void OptionDraft::setType(const QString& kind, const QString& newChoiceId)
{
    type = kind;
    if (kind == dropdownType && choices.isEmpty())
        addChoice(newChoiceId);
}

void OptionDraft::addChoice(const QString& id)
{
    ProductOption choice;
    choice.id = id;
    choice.price = 0.0;
    choice.sortOrder = static_cast<int>(choices.size());
    choices.push_back(choice);
}

void OptionDraft::moveChoice(int index, int by)
{
    const int to = index + by;
    if (index < 0 || index >= choices.size() || to < 0 || to >= choices.size())
        return;
    choices.swapItemsAt(index, to);
    // Sort orders belong to the places and do not travel with the choices: moving index 2 by -1
    // leaves the moved choice with 1 and the displaced one with 2.
    choices[index].sortOrder = index;
    choices[to].sortOrder = to;
}

void OptionDraft::removeChoice(const QString& id)
{
    choices.removeIf([&](const ProductOption& choice) { return choice.id == id; });
    // Closes the gap: with orders 0, 1, 2, removing the middle choice leaves 0, 1. `addChoice`
    // relies on this when it takes the list's size as the next order.
    for (qsizetype at = 0; at < choices.size(); ++at)
        choices[at].sortOrder = static_cast<int>(at);
}

// Replaces the whole choice, id and sort order included, so the caller must carry those over. An
// index out of range is ignored.
void OptionDraft::updateChoice(int index, const ProductOption& choice)
{
    if (index >= 0 && index < choices.size())
        choices[index] = choice;
}

std::optional<double> optionPriceOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString optionPriceText(const std::optional<double>& price)
{
    return price ? QString::number(*price, 'f', 2) : QString();
}

std::variant<ProductOption, QString> savedOption(const OptionDraft& draft, const std::optional<ProductOption>& edited,
                                                 const QString& newId)
{
    const QString name = draft.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Name is required");
    ProductOption saved;
    if (draft.type == OptionDraft::dropdownType) {
        if (draft.choices.isEmpty())
            return QStringLiteral("Dropdown needs at least one option");
        saved.options = draft.choices;
    } else if (draft.type == OptionDraft::priceInputType) {
        // A take-off amount stays one; anything else is an amount added.
        saved.price = edited && edited->userInputExpectedAsNegative() ? ProductOption::editorValueNegative
                                                                      : ProductOption::editorValuePositive;
    } else {
        // Text that is not a number saves the toggle without a price; it is no reason to refuse.
        saved.price = optionPriceOf(draft.priceText);
    }
    saved.id = edited ? edited->id : newId;
    saved.name = name;
    if (edited) {
        saved.webName = edited->webName;
        saved.sortOrder = edited->sortOrder;
        saved.showOnline = edited->showOnline;
        saved.consumes = edited->consumes;
        saved.mustChoose = edited->mustChoose;
    }
    return saved;
}

OptionPlace optionPlaceAmong(const QList<ProductOption>& siblings, const QString& id)
{
    QList<ProductOption> ordered = siblings;
    // Stable, so siblings with equal sort orders keep their list order: with orders 0, 1, 1 the
    // second can move both ways and the third only up.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ProductOption& a, const ProductOption& b) { return a.sortOrder < b.sortOrder; });
    for (qsizetype at = 0; at < ordered.size(); ++at)
        if (ordered[at].id == id)
            return {.canMoveUp = at > 0, .canMoveDown = at + 1 < ordered.size()};
    // An id not among the siblings can move neither way.
    return {};
}

}  // namespace brelvo
