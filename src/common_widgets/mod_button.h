#pragma once

// The control of one product option, as the options display hands it out. The till's screens
// provide the control itself.

#include "core/di/provider.h"
#include "features/products/model/product_option.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

struct ModButtonArgs {
    ProductOption option;
    std::optional<QList<ProductOption>> selectedOptions;
    std::optional<double> price;
    std::function<void(const ProductOption&)> onOptionChanged;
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
