#pragma once

// The control of one product option, as the options display hands it out. The till's screens
// provide the control itself.

#include "base/di/provider.h"
#include "features/products/model/product_option.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// What one tap or typed amount changed. `previousValue` is the value set before (or the tapped
// one when none was), `newValue` none when the tap cleared it; for an amount option both are
// the option's id and `amount` is what was typed (none when empty or not a number).
struct ModButtonValChange {
    QString previousValue;
    std::optional<QString> newValue;
    std::optional<double> amount;

    bool operator==(const ModButtonValChange&) const = default;
};

struct ModButtonArgs {
    ProductOption option;
    std::optional<QList<ProductOption>> selectedOptions;   // only their ids are read
    std::optional<double> price;                           // first amount of an amount option
    std::function<void(const ModButtonValChange&)> onOptionChanged;
    bool readOnly = false;
    bool showEdit = false;
    std::function<void()> onEdit;
    std::function<void()> onLongPress;   // empty: a long press does nothing
    std::optional<double> amountFieldWidth;
    bool onlineMode = false;
    bool showOnline = true;
    bool hasWebNames = false;
    // Online mode only; each empty when the display has no such action.
    std::function<void()> onToggleOnline;
    std::function<void(const ProductOption& choice)> onToggleChoiceOnline;
    std::function<void(bool show)> onSetAllChoicesOnline;
    std::function<void()> onEditWebNames;
    std::function<void()> onToggleMustChoose;   // groups only
};

class ModButtonFactory {
public:
    virtual ~ModButtonFactory() = default;
    virtual QWidget* create(ModButtonArgs args, QWidget* parent) = 0;
};

inline const Provider<ModButtonFactory> modButtonFactoryProvider{
    MustOverride{"ModButtonFactory comes with the till screens"}};

}  // namespace brelvo
