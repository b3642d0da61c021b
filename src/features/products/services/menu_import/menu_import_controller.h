#pragma once

// Saves a checked menu: the missing categories first, then each ticked line as a product, one
// at a time, stopping at the first failure. A product the catalogue holds has only its prices
// set. Each line saved keeps the product it wrote at once, so saving again after a stop updates
// that product as it stands (shared or not), never a second one.

#include "base/di/notifier_provider.h"
#include "features/products/services/import/product_import_controller.h"
#include "features/products/services/menu_import/menu_import_plan.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo::menu_import {

struct MenuImportOutcome {
    int added = 0;
    int changed = 0;
    int categoriesAdded = 0;
    std::optional<QString> stoppedAt;        // the item whose save failed
    std::optional<QString> categoryFailure;  // "Couldn't create the category …"; nothing saved then
};

class MenuImportController : public ImportRunController {
public:
    // Never fails towards the caller. `plan` is shared with the screen, which sees the lines
    // marked saved as the run goes.
    QCoro::Task<MenuImportOutcome> run(std::shared_ptr<MenuImportPlan> plan, ImportProgress onProgress);
};

inline const NotifierProvider<MenuImportController> menuImportControllerProvider{AutoDispose};

}  // namespace brelvo::menu_import
