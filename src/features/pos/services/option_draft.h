#pragma once

// The option the till's option editor holds while it is edited: its kind, name, price and a
// dropdown's choices, whether it differs from what it opened with, and the option a save gives
// or the reason it refuses. Ids of new options and choices come from the caller.

#include "features/products/model/product_option.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace brelvo {

struct OptionDraft {
    // The three kinds of option, as the editor's type selector holds them.
    static inline const QString toggleType = QStringLiteral("toggle");
    static inline const QString dropdownType = QStringLiteral("dropdown");
    static inline const QString priceInputType = QStringLiteral("price_input");

    QString type = toggleType;
    QString name;
    QString priceText;  // a toggle's price adjustment as typed
    QList<ProductOption> choices;

    // The draft an option opens as; none gives a new toggle.
    static OptionDraft of(const std::optional<ProductOption>& option);

    // A change is in the name, price, kind or the choices' count, names or prices.
    bool differsFrom(const OptionDraft& start) const;

    // Turning to a dropdown without choices gives it one empty choice with `newChoiceId`.
    void setType(const QString& kind, const QString& newChoiceId);
    void addChoice(const QString& id);
    // Swaps the choice at `index` with the one `by` away; nothing when either is out of range.
    void moveChoice(int index, int by);
    void removeChoice(const QString& id);
    void updateChoice(int index, const ProductOption& choice);
};

// The price a text gives: none when empty or not a number ("-" and "." included).
std::optional<double> optionPriceOf(const QString& text);
// A price as its field shows it: two decimals, empty for none.
QString optionPriceText(const std::optional<double>& price);

// The option a save hands back: `edited`'s id and the fields the editor does not show are kept,
// a new one takes `newId`. A refusal is the sentence to tell.
std::variant<ProductOption, QString> savedOption(const OptionDraft& draft, const std::optional<ProductOption>& edited,
                                                 const QString& newId);

// Whether `option` can go up or down among `siblings` ordered by their sort order.
struct OptionPlace {
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool operator==(const OptionPlace&) const = default;
};
OptionPlace optionPlaceAmong(const QList<ProductOption>& siblings, const QString& id);

}  // namespace brelvo
