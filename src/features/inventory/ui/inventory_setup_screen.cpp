/*
 * Builds the inventory settings as labelled boxes, a tax switch and a row leading to the storage
 * locations, and keeps them in step with the current site. The constructor lays out the sections,
 * hands the boxes to m_saves and then watches two providers, both leading to redraw(). That method
 * shows or hides what depends on a site, fills the boxes the first time a site is known and passes
 * the settings to m_saves. Changes leave through m_saves too: the switch calls save(), and hiding
 * or destroying the screen calls commitAll(). Boxes match settings by position in m_fields.
 */
#include "features/inventory/ui/inventory_setup_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/setup_section_header.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/tap_area.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/stock/scan_resolver.h"
#include "features/inventory/ui/inventory_setup_saves.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/settings/services/site_service.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace brelvo {

namespace {

// Made without a parent; the layout it is added to gives it one.
QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setProperty("divider", true);
    return line;
}

// `widget` is the whole labelled column, which the screen places and hides; `edit` is the line
// edit inside it, which goes into m_fields. Neither is owned here: Qt's parent tree deletes both.
struct Box {
    QWidget* widget;
    QLineEdit* edit;
};

// A labelled box with its unit before or after the number and its explanation under it.
Box setupBox(const QString& label, const QString& key, const QString& help, int decimals, const QString& prefix,
             const QString& suffix)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(stockScreenText(label, TextRole::labelLarge, TextTone::muted));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    if (!prefix.isEmpty())
        line->addWidget(stockScreenText(prefix, TextRole::bodyLarge, TextTone::muted));
    auto* edit = new QLineEdit;
    edit->setObjectName(key);
    edit->setMinimumHeight(48);
    // A negative `decimals` means free text and zero still means a number: the tax name passes -1
    // and gets no validator, while the days boxes pass 0 and get one for whole numbers.
    if (decimals >= 0) {
        edit->setValidator(decimalInput(decimals, edit));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        edit->setMaximumWidth(200);
    } else {
        // Only a hint to the input method. With no validator on this box, nothing here turns
        // lower-case text away.
        edit->setInputMethodHints(Qt::ImhUppercaseOnly);
    }
    line->addWidget(edit, 1);
    if (!suffix.isEmpty())
        line->addWidget(stockScreenText(suffix, TextRole::bodyLarge, TextTone::muted));
    // The number box stops growing at 200 pixels, so this stretch takes the rest of the row and
    // keeps the unit right beside the number.
    if (decimals >= 0)
        line->addStretch(1);
    column->addLayout(line);
    column->addWidget(noteLabel(help));
    return {box, edit};
}

// The boxes in `SetupField` order, placed by section on the screen.
std::array<Box, 7> setupBoxes()
{
    // The position in this array is what ties a box to its setting, so a new box has to go in at
    // the place of its `SetupField` value, and the array size and the binding in setupSections()
    // have to change with it.
    return {setupBox(QStringLiteral("What the tax is called"), QStringLiteral("tax-label-field"),
                     QStringLiteral("GST here, VAT in Britain. Saved when you leave the field."), -1, {}, {}),
            setupBox(QStringLiteral("Tell me when a price moves by"), QStringLiteral("cost-tolerance-field"),
                     QStringLiteral("A delivery flags a buying price that moved more than this. Saved when you "
                                    "leave the field."),
                     1, {}, QStringLiteral("%")),
            setupBox(QStringLiteral("Count again when it is out by"), QStringLiteral("count-flag-pct-field"),
                     QStringLiteral("As a share of what was expected. Saved when you leave the field."), 1, {},
                     QStringLiteral("%")),
            setupBox(QStringLiteral("or when it is worth more than"), QStringLiteral("count-flag-value-field"),
                     QStringLiteral("The value of the difference. Saved when you leave the field."), 2,
                     QStringLiteral("$"), {}),
            setupBox(QStringLiteral("Running out means fewer than"), QStringLiteral("low-cover-days-field"),
                     QStringLiteral("About how long a delivery takes to arrive. Saved when you leave the field."), 0,
                     {}, QStringLiteral("days")),
            setupBox(QStringLiteral("Ask me to count everything every"), QStringLiteral("count-every-days-field"),
                     QStringLiteral("Anything not counted for this long goes on the list. Saved when you leave "
                                    "the field."),
                     0, {}, QStringLiteral("days")),
            setupBox(QStringLiteral("Warn me before best before by"), QStringLiteral("expiry-warn-days-field"),
                     QStringLiteral("A batch this close to its date goes on Use first. Saved when you leave "
                                    "the field."),
                     0, {}, QStringLiteral("days"))};
}

}  // namespace

// `leading` makes the widget for the start of the app bar and may be an empty function, in which
// case the bar gets a null pointer.
InventorySetupScreen::InventorySetupScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(screens::inventorySetupScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Inventory setup"), this));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Has to come before m_saves is made, because this call fills the m_fields list handed over
    // there.
    setupSections(column);
    column->addStretch(1);

    auto* scroll = clearScrollArea(QStringLiteral("inventory-setup-scroll"), Qt::Vertical);
    scroll->setWidget(new ResponsiveCenter(body, 600, QMargins(16, 16, 16, 16)));
    outer->addWidget(scroll, 1);

    m_saves = new InventorySetupSaves(m_container, this, m_fields);
    // Watching starts last: redraw() uses m_saves, the switch, its two labels and the boxes
    // without checking them for null, so all of them must exist before a callback can run.
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(shopUsesBatchesProvider, [this](const auto&) { redraw(); });
}

// The boxes, each under the section it belongs to; those a site holds wait for one.
void InventorySetupScreen::setupSections(QVBoxLayout* column)
{
    // Hides a widget and lists it for redraw() to show again. The explicit hide() matters: Qt
    // shows a child along with its parent unless the child was hidden on purpose, so without it
    // the boxes would appear empty before a site is known.
    const auto needsSite = [this](QWidget* widget) {
        m_needsSite.append(widget);
        widget->hide();
        return widget;
    };
    // The first section finds the column empty and gets no line above it; the later ones do.
    const auto section = [&](const QString& title) {
        if (column->count() > 0)
            column->addWidget(divider());
        column->addWidget(new SetupSectionHeader(title));
    };

    // The names are bound by position, in `SetupField` order, which is not the order on the
    // screen: lowCover is fifth here but is placed above flagPct, which is third. Moving a box on
    // the screen means moving its addWidget() call below, not its place in this list.
    const auto [taxLabel, tolerance, flagPct, flagValue, lowCover, countEvery, expiryWarn] = setupBoxes();
    m_fields = {taxLabel.edit, tolerance.edit, flagPct.edit, flagValue.edit, lowCover.edit, countEvery.edit, expiryWarn.edit};
    // Kept apart because this box has a second condition in redraw(), whether the shop uses
    // batches.
    m_expiryBox = expiryWarn.widget;

    section(QStringLiteral("Supplier prices"));
    QWidget* switchRow = includeTaxRow();
    column->addWidget(needsSite(switchRow));
    column->addWidget(needsSite(taxLabel.widget));

    section(QStringLiteral("Deliveries"));
    column->addWidget(needsSite(tolerance.widget));

    // This section does not go through needsSite(), so the way to the storage locations is there
    // even while no site is known. The section headings stay visible in the same way.
    section(QStringLiteral("Where you keep stock"));
    QWidget* locations = storageLocationsRow();
    column->addWidget(locations);

    section(QStringLiteral("What needs me today"));
    column->addWidget(needsSite(noteLabel(QStringLiteral(
        "The Inventory screen lists what needs doing. These two numbers decide when something lands on it."))));
    column->addWidget(needsSite(lowCover.widget));
    column->addWidget(needsSite(countEvery.widget));
    column->addWidget(needsSite(expiryWarn.widget));

    section(QStringLiteral("Stocktakes"));
    column->addWidget(needsSite(noteLabel(QStringLiteral("A stocktake asks you to count something again when it is a long "
                                                         "way off what was expected. Either number on its own is enough "
                                                         "to ask."))));
    column->addWidget(needsSite(flagPct.widget));
    column->addWidget(needsSite(flagValue.widget));
}

// Whether supplier prices are typed with tax in, said by a switch.
QWidget* InventorySetupScreen::includeTaxRow()
{
    auto* switchRow = new QWidget;
    auto* switchLine = new QHBoxLayout(switchRow);
    switchLine->setContentsMargins(0, 0, 0, 0);
    auto* switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    // Both texts start empty because they contain the tax's name, which redraw() puts in once the
    // site is known.
    m_includeTaxTitle = stockScreenText(QString(), TextRole::bodyLarge, TextTone::ink);
    m_includeTaxTitle->setObjectName(QStringLiteral("stock-prices-include-tax-title"));
    m_includeTaxLine = stockScreenText(QString(), TextRole::bodySmall, TextTone::muted);
    m_includeTaxLine->setObjectName(QStringLiteral("stock-prices-include-tax-line"));
    switchTexts->addWidget(m_includeTaxTitle);
    switchTexts->addWidget(m_includeTaxLine);
    switchLine->addLayout(switchTexts, 1);
    m_includeTax = new PosSwitch;
    m_includeTax->setObjectName(QStringLiteral("stock-prices-include-tax"));
    m_includeTax->setMinimumSize(52, 48);
    switchLine->addWidget(m_includeTax, 0, Qt::AlignVCenter);
    connect(m_includeTax, &PosSwitch::clicked, this, [this](bool on) {
        // The site is read at the click, so the message uses the tax name of that moment. With no
        // site there is nothing to save to and the click ends here.
        const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
        if (!site || !*site)
            return;
        flipIncludeTax(on, (*site)->settings.taxLabel);
    });
    return switchRow;
}

// The way to the storage locations.
QWidget* InventorySetupScreen::storageLocationsRow()
{
    // The router is read at the tap, not while the row is being built.
    auto* locations = new TapArea([this] {
        m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::inventoryLocations));
    });
    locations->setObjectName(QStringLiteral("setup-storage-locations"));
    locations->setMinimumHeight(56);
    auto* locationsLine = new QHBoxLayout(locations);
    locationsLine->setContentsMargins(0, 4, 0, 4);
    auto* locationsTexts = new QVBoxLayout;
    locationsTexts->setSpacing(2);
    locationsTexts->addWidget(stockScreenText(QStringLiteral("Storage locations"), TextRole::bodyLarge, TextTone::ink));
    locationsTexts->addWidget(
        stockScreenText(QStringLiteral("Add, rename or remove them. Renaming one moves everything in it."),
                        TextRole::bodySmall, TextTone::muted));
    locationsLine->addLayout(locationsTexts, 1);
    auto* chevron = new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 24);
    chevron->setProperty("decorative", true);
    locationsLine->addWidget(chevron, 0, Qt::AlignVCenter);
    return locations;
}

// Commits here as well as in hideEvent(), since a screen can be destroyed without being hidden
// first, and once this body ends virtual calls no longer reach the override. The boxes are child
// widgets, deleted later by the QWidget destructor, so they are still there for m_saves.
InventorySetupScreen::~InventorySetupScreen()
{
    m_saves->commitAll();
}

// QList::value() gives a null pointer for an index outside the list, so a caller gets null rather
// than a failed access if no box stands at that position.
QLineEdit* InventorySetupScreen::field(SetupField which) const
{
    return m_fields.value(static_cast<int>(which));
}

// Commits as the screen goes out of view, without waiting for a box to lose the focus. The
// destructor may call commitAll() again afterwards.
void InventorySetupScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_saves->commitAll();
}

// Brings the whole screen in line with the providers and can run any number of times. Only the
// filling of the boxes is limited to once.
void InventorySetupScreen::redraw()
{
    // Two things can be missing: the pointer is null when the provider has no value, and the
    // optional is empty when the value is that there is no site. Both count as not known.
    const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
    const bool known = site && site->has_value();
    // m_expiryBox is in this list too, so its own rule has to come after the loop, or the loop
    // would show it again in a shop without batches.
    for (QWidget* widget : std::as_const(m_needsSite))
        widget->setVisible(known);
    // Hidden only once the items are known to record no batch here.
    m_expiryBox->setVisible(known && m_container.read(shopUsesBatchesProvider) != false);
    // m_filled is still false if no site has been known yet, so the first redraw with a site fills
    // the boxes.
    if (!known)
        return;
    const SiteSettings& settings = (*site)->settings;
    // Filled once only. The site changes again after a save, and writing the texts anew would
    // replace what someone is typing in another box at that moment.
    if (!m_filled) {
        m_filled = true;
        for (int i = 0; i < m_fields.size(); ++i)
            m_fields[i]->setText(setupFieldText(static_cast<SetupField>(i), settings));
    }
    // Runs on each redraw with a known site, not just the first, so m_saves gets the newest
    // settings even though the boxes are left alone.
    m_saves->registerFor(settings);
    const QString tax = settings.taxLabel;
    // Set from the stored setting, which is how the switch reaches its new position after
    // flipIncludeTax() has held it back.
    m_includeTax->setChecked(settings.stockPricesIncludeTax);
    m_includeTaxTitle->setText(QStringLiteral("Supplier prices include ") + tax);
    m_includeTaxLine->setText(settings.stockPricesIncludeTax
                                  ? QStringLiteral("Cost fields show and read the same number your supplier prints. Stock "
                                                   "is still valued excluding ")
                                        + tax + QStringLiteral(".")
                                  : QStringLiteral("Cost fields are excluding ") + tax
                                        + QStringLiteral(", which is how most wholesalers quote."));
}

void InventorySetupScreen::flipIncludeTax(bool on, const QString& label)
{
    // The switch shows what is stored: it moves once the site says so.
    const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
    // With tax stored as excluded, a click brings `on` as true: the switch is put back to off
    // here, the save goes out with true, and redraw() turns it on when the changed site arrives.
    // If the setting does not change, the switch already shows the right thing.
    m_includeTax->setChecked(site && *site && (*site)->settings.stockPricesIncludeTax);
    // `on` is captured by value, so the function stays valid if it runs after this method has
    // returned.
    m_saves->save([on](SiteService& sites) { return sites.updateStockPricesIncludeTax(on); },
                  on ? QStringLiteral("Cost fields now include ") + label : QStringLiteral("Cost fields now exclude ") + label);
}

}  // namespace brelvo
