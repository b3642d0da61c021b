/*
 * Registers the two accounting screens as factories, so a page is built only when its factory is
 * called. The module object at the end carries the registering function to the code that loads
 * features.
 */
#include "features/accounting/accounting_module.h"

#include "features/accounting/ui/accounting_page.h"
#include "features/accounting/ui/accounting_settings_page.h"
#include "layout/shell_links_for.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <QDateTime>

namespace brelvo {

namespace {

// The factories keep a reference to the container, so it must outlive every use of them.
void registerAccountingScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::accountingPage,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The route passes a "date" only when it read one.
                                 const QVariant date = request.arguments.value(QStringLiteral("date"));
                                 // An argument that was not passed reads as an invalid QVariant
                                 // and becomes nullopt, so the page can tell no date from a given
                                 // one.
                                 return new AccountingPage(container, shellLinksFor(container),
                                                           date.isValid() ? std::optional(date.toDateTime())
                                                                          : std::nullopt,
                                                           parent);
                             });
    registrar.registerScreen(screens::accountingSettingsPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The parent is handed to the page so that Qt's ownership can
                                 // delete it.
                                 return new AccountingSettingsPage(container, shellLinksFor(container), parent);
                             });
}

}  // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// the included header makes this one visible to others.
const FeatureModule accountingModule{.registerScreens = &registerAccountingScreens};

}  // namespace brelvo
