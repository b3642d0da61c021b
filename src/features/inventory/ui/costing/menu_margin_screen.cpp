/*
 * Draws the margins screen, with a list of products and their margins on one page and a what-if
 * page that tries a new ingredient cost against the products' margins. On the what-if page a typed
 * cost, a chosen ingredient or a changed provider leads to redrawWhatIf(), which brings the rows
 * up to date through runWhatIf() and then draws them through showWhatIf(). The rows come from a
 * basis read asynchronously for one ingredient; once it is held, each new cost is worked out from
 * it without another read. dropBasis() raises a generation number so that a read begun before a
 * change is not kept. Saving prices or the cost runs as tasks in m_tasks, which check a token
 * after waiting before they touch the widgets.
 */
#include "features/inventory/ui/costing/menu_margin_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/permissions/permission_guard.h"
#include "core/permissions/permission_providers.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/costing/freight_rate_service.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/widgets/cost_inputs.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/products/data/products_cached_repository.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>

#include <cmath>

namespace brelvo {

namespace {

// Rounds to the nearest whole number, halves away from zero, so 49.5 reads "50". The percent sign
// is left to the caller, and a missing value gives a dash. Use it for text, not for comparisons,
// since the rounded figure can land on the other side of a limit.
QString wholePercent(std::optional<double> percent)
{
    return percent ? QString::number(std::llround(*percent)) : QStringLiteral("—");
}

// Shared by whatIfRowLook(), which builds a row's key from it, and placePriceButtons(), which
// finds the row again by that key. If the two differed, no row would be found and no button
// placed.
const QString kWhatIfRowPrefix = QStringLiteral("whatif-row-");

}  // namespace

// Builds the look of one product in the margin list. A product without a cost still gets a row,
// with "No cost" below its name. The tone is taken from the raw margin and the text from the
// rounded one, so a margin of 49.6 shows "50%" in the danger colour.
StockRowLook marginRowLook(const MarginLine& line, const FreightRate& rate, const TaxRates& rates,
                           const CurrencyFormatter& money)
{
    const Product& product = line.product;
    QStringList below{line.cost ? QStringLiteral("Cost ") + money.format(*line.cost) : QStringLiteral("No cost")};
    const std::optional<QString> landed = landedLine(line.cost, rate, money);
    if (landed)
        below.append(*landed);
    // Muted without a price; below 50 % in the danger colour, judged on the unrounded margin.
    RowTone tone = RowTone::ink;
    if (!product.price)
        tone = RowTone::muted;
    else if (line.marginPct && *line.marginPct < 50)
        tone = RowTone::danger;
    // subtitleLines has to match the lines joined into the subtitle: one for the cost alone, two
    // when a landed line was added.
    StockRowLook row{.key = QStringLiteral("margin-row-") + product.id,
                     .title = product.name,
                     .subtitle = below.join(QLatin1Char('\n')),
                     .subtitleLines = int(below.size()),
                     .figures = {RowText{product.price ? money.format(*product.price) : QStringLiteral("No price"),
                                         product.price ? RowTone::ink : RowTone::muted},
                                 RowText{QStringLiteral("  ") + (line.marginPct ? wholePercent(line.marginPct) + QStringLiteral("%")
                                                                                : QStringLiteral("—")),
                                         tone, true}},
                     .tappable = false};
    // The second line of figures exists just when the landed cost line does, so both sides of the
    // row grow together. If the landed margin can't be worked out, the line is there but empty.
    if (landed)
        row.figuresBelow = {RowText{landedMargin(line, rate, rates).value_or(QString()), RowTone::muted}};
    return row;
}

// Builds the look of one product at the cost being tried. Costs pass through money.show() before
// they are formatted, while the suggested price and the current price are formatted as they are.
StockRowLook whatIfRowLook(const WhatIfRow& row, const FreightRate& rate, const StockMoney& money,
                           const CurrencyFormatter& currency)
{
    // A missing margin counts as 0 here. A fall from 62 to 58 is worse, and so is 62 to none; none
    // to none is not, and stays in the ordinary ink.
    const bool worse = row.marginAfter.value_or(0) < row.marginNow.value_or(0);
    const QString first = currency.format(money.show(row.costNow)) + QStringLiteral(" -> ") + currency.format(money.show(row.costAfter))
                          + QStringLiteral("   ") + wholePercent(row.marginNow) + QStringLiteral("% -> ")
                          + wholePercent(row.marginAfter) + QStringLiteral("%");
    QStringList below;
    if (const std::optional<double> suggested = suggestedPrice(row))
        below.append(QStringLiteral("Keep the old margin at ") + currency.format(*suggested) + QStringLiteral(" (now ")
                     + currency.format(row.product.price.value_or(0)) + QStringLiteral(")"));
    if (const std::optional<QString> landed = landedLine(row.costAfter, rate, currency))
        below.append(*landed);
    // The lines below can both be absent, so the count is held at one or more. The blank figure is
    // added on the same test that placePriceButtons() uses for the button, suggestedPrice(row);
    // change one and the other has to follow, or the button and its room no longer match.
    return StockRowLook{.key = kWhatIfRowPrefix + row.product.id,
                        .title = row.product.name,
                        .subtitle = below.join(QLatin1Char('\n')),
                        .subtitleLines = std::max(1, int(below.size())),
                        .figures = {RowText{first, worse ? RowTone::danger : RowTone::ink}},
                        // Room for the row's "Update price" button.
                        .figuresBelow = suggestedPrice(row) ? QList<RowText>{RowText{QStringLiteral(" ")}} : QList<RowText>{},
                        .tappable = false};
}

// The empty note and the row list share the column with the same stretch. setData() shows one and
// hides the other, so whichever is visible fills the space.
MarginList::MarginList(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_empty = new QLabel(QStringLiteral("No products have a recipe yet."));
    m_empty->setObjectName(QStringLiteral("margins-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    setTextRole(m_empty, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(m_empty, 1);
    m_rows = new StockRowList({});
    m_rows->setObjectName(QStringLiteral("margins-list"));
    column->addWidget(m_rows, 1);
}

// Replaces all the rows. The freight rate, tax rates and currency format are read anew on each
// call and used for the whole batch, so the rows of one drawing agree with each other.
void MarginList::setData(const QList<MarginLine>& lines)
{
    const FreightRate& rate = m_container.read(freightOverlayRateProvider);
    const TaxRates& rates = m_container.read(taxRatesProvider);
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    QList<StockRowLook> rows;
    for (const MarginLine& line : lines)
        rows.append(marginRowLook(line, rate, rates, money));
    m_rows->setRows(rows);
    m_rows->setVisible(!lines.isEmpty());
    m_empty->setVisible(lines.isEmpty());
}

// An initial item opens the screen on what if; without one it opens on the list. The order
// matters: the watchers and setWhatIf() reach widgets that setupBar() and setupViews() create, so
// those two run first. setWhatIf() then does the first drawing.
MenuMarginScreen::MenuMarginScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                   std::optional<QString> initialItemId, QWidget* parent)
    : QWidget(parent), m_container(container), m_whatIf(initialItemId.has_value()), m_selectedItemId(initialItemId),
      m_consumer(container), m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "MenuMarginScreen"); })
{
    setObjectName(screens::menuMarginScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setupBar(outer, leading);
    setupViews(outer);
    watchCosts();
    setWhatIf(m_whatIf);
    if (const std::optional<StockItem> item = selectedItem())
        m_ingredient->setText(item->name);
}

// The bar: the list or what if, and the door to freight.
void MenuMarginScreen::setupBar(QVBoxLayout* outer, const std::function<QWidget*(QWidget*)>& leading)
{
    auto* bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Margins"), this);
    auto* modes = new QWidget;
    modes->setObjectName(QStringLiteral("menu-margin-mode"));
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(2);
    // A QButtonGroup is exclusive by default, so checking one segment unchecks the other, and
    // clicking the checked one leaves it checked.
    auto* group = new QButtonGroup(modes);
    const auto segment = [&](const QString& text, bool whatIf) {
        auto* button = new QPushButton(text);
        button->setObjectName(whatIf ? QStringLiteral("menu-margin-mode-whatif") : QStringLiteral("menu-margin-mode-list"));
        button->setCheckable(true);
        button->setProperty("segment", true);
        button->setMinimumHeight(48);
        group->addButton(button);
        // Connected to clicked rather than toggled: setWhatIf() sets the checked state itself, and
        // setChecked() does not emit clicked, so the call doesn't come back round to itself.
        connect(button, &QPushButton::clicked, this, [this, whatIf] { setWhatIf(whatIf); });
        modeRow->addWidget(button);
        return button;
    };
    m_listMode = segment(QStringLiteral("List"), false);
    m_whatIfMode = segment(QStringLiteral("What if"), true);
    bar->addTrailing(modes);
    QToolButton* freight = iconButton(PosIcon::localShipping, QStringLiteral("Freight"), QStringLiteral("margins-freight"),
                                      TextTone::barInk);
    connect(freight, &QToolButton::clicked, this,
            [this] { m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::inventoryFreight)); });
    bar->addTrailing(freight);
    outer->addWidget(bar);
}

// One page for the list and one for what if.
void MenuMarginScreen::setupViews(QVBoxLayout* outer)
{
    // The order of the pages is relied on by setWhatIf(): index 0 is the list, index 1 is what if.
    m_views = new QStackedWidget;
    m_list = new AsyncDataView<QList<MarginLine>>([this] { return new MarginList(m_container); },
                                                  &m_container.read(debugLoggerProvider));
    m_list->setObjectName(QStringLiteral("margins-view"));
    m_views->addWidget(new ResponsiveCenter(m_list, 900, QMargins(16, 8, 16, 8)));

    auto* whatIfPage = new QWidget;
    auto* whatIfColumn = new QVBoxLayout(whatIfPage);
    whatIfColumn->setContentsMargins(0, 0, 0, 0);
    whatIfColumn->setSpacing(12);
    // The note sits beside m_form, not inside it, because showWhatIf() shows it in the form's
    // place when the form is hidden.
    m_itemsNote = new QLabel;
    m_itemsNote->setAlignment(Qt::AlignCenter);
    setTextRole(m_itemsNote, TextRole::bodyMedium, TextTone::muted);
    whatIfColumn->addWidget(m_itemsNote);
    m_form = new QWidget;
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    setupWhatIfCost(form);
    setupWhatIfResults(form);
    whatIfColumn->addWidget(m_form, 1);
    m_views->addWidget(new ResponsiveCenter(whatIfPage, 900, QMargins(16, 16, 16, 16)));
    outer->addWidget(m_views, 1);
}

// A change to any cost, product or stock draws what if again; most drop its basis first.
void MenuMarginScreen::watchCosts()
{
    m_list->watch(m_consumer, productMarginsFutureProvider);
    // These three redraw and keep the basis. The money and the freight rate are applied while the
    // typed cost is parsed and the rows are drawn, so redrawing is enough to bring them up to
    // date.
    m_consumer.watch(stockItemsListFutureProvider, [this](const auto&) { redrawWhatIf(); });
    m_consumer.watch(stockMoneyProvider, [this](const auto&) { redrawWhatIf(); });
    m_consumer.watch(freightOverlayRateProvider, [this](const auto&) { redrawWhatIf(); });
    // Drops the basis before redrawing. The other way round, runWhatIf() would find the old basis
    // still there and show rows worked out from it. The bump at the end of runApplyCost() comes
    // through here as well.
    const auto changed = [this](const auto&) {
        dropBasis();
        redrawWhatIf();
    };
    m_consumer.watch(productsCacheUpdateNotifierProvider, changed);
    m_consumer.watch(stockItemsCacheUpdateNotifierProvider, changed);
    m_consumer.watch(stockSummariesUpdateNotifierProvider, changed);
    m_consumer.watch(taxRatesProvider, changed);
    m_consumer.watch(currentSiteIdProvider, changed);
}

// What if: the ingredient, its new cost and "Apply cost".
void MenuMarginScreen::setupWhatIfCost(QVBoxLayout* form)
{
    m_ingredient = new QLineEdit;
    m_ingredient->setObjectName(QStringLiteral("whatif-ingredient-field"));
    m_ingredient->setPlaceholderText(QStringLiteral("Ingredient"));
    m_ingredient->setMinimumHeight(48);
    addFieldIcon(m_ingredient, posIcon(PosIcon::search), QLineEdit::LeadingPosition);
    // Suggestions match anywhere in the name and ignore case, so "oil" finds "Olive Oil". The
    // model starts empty; redrawWhatIf() fills it from the stock list.
    auto* completer = new QCompleter(new QStringListModel(m_ingredient), m_ingredient);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_ingredient->setCompleter(completer);
    // The completer hands back a name, not an id, so the first stock item with exactly that name
    // is selected. Typing without picking a suggestion leaves the selected item as it was.
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& name) {
        const QList<StockItem>* items = m_container.read(stockItemsListFutureProvider).latestValue();
        if (!items)
            return;
        for (const StockItem& item : *items)
            if (item.name == name)
                return selectItem(item.id);
    });
    form->addWidget(labelledStockField(QStringLiteral("Ingredient"), m_ingredient));
    m_costRow = new QWidget;
    auto* costRow = new QHBoxLayout(m_costRow);
    costRow->setContentsMargins(0, 0, 0, 0);
    costRow->setSpacing(8);
    auto* costColumn = new QVBoxLayout;
    costColumn->setSpacing(2);
    m_costLabel = noteLabel(QString());
    costColumn->addWidget(m_costLabel);
    auto* costBox = new QHBoxLayout;
    costBox->setSpacing(6);
    costBox->addWidget(new QLabel(QStringLiteral("$ ")));
    m_cost = new QLineEdit;
    m_cost->setObjectName(QStringLiteral("whatif-cost-field"));
    m_cost->setMinimumHeight(48);
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_cost->setValidator(decimalInput(6, m_cost));
    // Runs on each change of the text. That is cheap once the basis is held, since the rows are
    // then computed in place by rowsAt().
    connect(m_cost, &QLineEdit::textChanged, this, [this] { redrawWhatIf(); });
    costBox->addWidget(m_cost, 1);
    m_costSuffix = noteLabel(QString());
    costBox->addWidget(m_costSuffix);
    costColumn->addLayout(costBox);
    costRow->addLayout(costColumn, 1);
    m_apply = new QPushButton(QStringLiteral("Apply cost"));
    m_apply->setObjectName(QStringLiteral("whatif-apply-button"));
    m_apply->setMinimumHeight(48);
    connect(m_apply, &QPushButton::clicked, this, [this] { applyCost(); });
    costRow->addWidget(m_apply, 0, Qt::AlignBottom);
    form->addWidget(m_costRow);
}

// What the new cost does to each product's margin, and "Update all prices".
void MenuMarginScreen::setupWhatIfResults(QVBoxLayout* form)
{
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("whatif-note"));
    m_note->setAlignment(Qt::AlignCenter);
    setTextRole(m_note, TextRole::bodyMedium, TextTone::muted);
    form->addWidget(m_note);
    m_spinner = new ProgressSpinner;
    form->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_updateAll = new QPushButton;
    m_updateAll->setObjectName(QStringLiteral("whatif-update-all"));
    m_updateAll->setProperty("variant", "text");
    m_updateAll->setIcon(posIcon(PosIcon::sell, TextTone::accent));
    m_updateAll->setMinimumHeight(48);
    connect(m_updateAll, &QPushButton::clicked, this, [this] { updateAllPrices(); });
    form->addWidget(m_updateAll, 0, Qt::AlignLeft);
    m_results = new StockRowList({});
    m_results->setObjectName(QStringLiteral("whatif-results"));
    form->addWidget(m_results, 1);
}

// Null when the view's current content is not a MarginList, so callers have to check the result.
MarginList* MenuMarginScreen::marginList() const
{
    return qobject_cast<MarginList*>(static_cast<AsyncDataViewBase*>(m_list)->content());
}

// The one place that switches mode: it keeps the flag, both segments and the visible page in step,
// then redraws. With the list showing, redrawWhatIf() skips the calculation, so no basis is read
// until what if is opened.
void MenuMarginScreen::setWhatIf(bool whatIf)
{
    m_whatIf = whatIf;
    m_listMode->setChecked(!whatIf);
    m_whatIfMode->setChecked(whatIf);
    m_views->setCurrentIndex(whatIf ? 1 : 0);
    redrawWhatIf();
}

// Looks the item up by id in the latest stock list on each call, so edits to the item are picked
// up. None when no list has been read, nothing is selected, or the item is no longer in the list.
std::optional<StockItem> MenuMarginScreen::selectedItem() const
{
    const QList<StockItem>* items = m_container.read(stockItemsListFutureProvider).latestValue();
    if (!items || !m_selectedItemId)
        return std::nullopt;
    for (const StockItem& item : *items)
        if (item.id == *m_selectedItemId)
            return item;
    return std::nullopt;
}

// The basis belongs to one item, so it is dropped before the redraw. The typed cost stays in its
// field and is tried against the new item.
void MenuMarginScreen::selectItem(const QString& itemId)
{
    m_selectedItemId = itemId;
    dropBasis();
    if (const std::optional<StockItem> item = selectedItem())
        m_ingredient->setText(item->name);
    redrawWhatIf();
}

// The cost as typed, turned by parse() into the form the rest of the screen calculates with;
// money.show() is used where such a cost is displayed. The item is needed for its tax rate, so
// there is no result without one, nor when the text doesn't parse as a number.
std::optional<double> MenuMarginScreen::newUnitCost() const
{
    const std::optional<StockItem> item = selectedItem();
    const std::optional<double> typed = parseDecimal(m_cost->text());
    if (!item || !typed)
        return std::nullopt;
    return m_container.read(stockMoneyProvider).forItem(item->taxRate).parse(*typed);
}

// Entry point for every what-if change. The calculation needs a known stock list, what if showing
// and a selected item; showWhatIf() runs regardless, so the page can also say that the items are
// still missing.
void MenuMarginScreen::redrawWhatIf()
{
    if (const QList<StockItem>* known = m_container.read(stockItemsListFutureProvider).latestValue()) {
        QStringList names;
        for (const StockItem& item : *known)
            names.append(item.name);
        names.sort(Qt::CaseInsensitive);
        // The cast relies on setupWhatIfCost() giving the completer a QStringListModel. The list
        // is set only when the names differ, because setStringList() resets the model, and this
        // method runs on each keystroke in the cost field.
        auto* model = static_cast<QStringListModel*>(m_ingredient->completer()->model());
        if (model->stringList() != names)
            model->setStringList(names);
        if (m_whatIf && selectedItem())
            runWhatIf();
    }
    showWhatIf();
}

// Leaves the page in one of three states: no usable cost and no rows, rows worked out from the
// basis, or waiting for a basis. It reads m_selectedItemId without a check when there is a cost,
// so an item must be selected before the call.
void MenuMarginScreen::runWhatIf()
{
    const std::optional<double> cost = newUnitCost();
    ++m_runs;
    // m_rows may still hold the rows of an earlier cost while a basis is awaited. This flag is
    // what tells showWhatIf() whether they belong to the present one.
    m_rowsShown = false;
    if (!cost) {
        m_rows.clear();
        m_running = false;
        // Read ahead, so the first cost typed shows at once.
        if (!m_basis && !m_readingBasis && m_selectedItemId)
            m_tasks.start(readBasis(m_basisGeneration, *m_selectedItemId));
        return;
    }
    if (m_basis && m_basis->itemId == *m_selectedItemId) {
        m_running = false;
        m_rows = m_basis->rowsAt(*cost);
        m_rowsShown = true;
        return;
    }
    // The costs wait for the basis; the text typed last is the one worked out when it comes.
    m_running = true;
    // One read runs at a time; if one is under way, its end picks up the waiting cost. m_running
    // is set before the read starts, so a read that finishes at once still finds the cost waiting.
    if (!m_readingBasis)
        m_tasks.start(readBasis(m_basisGeneration, *m_selectedItemId));
}

// Raising the generation is what makes a read already under way worthless; clearing m_basis alone
// would let its late result move back in.
void MenuMarginScreen::dropBasis()
{
    m_basis.reset();
    ++m_basisGeneration;
}

// The item id is taken by value because the coroutine outlives the call that starts it. Say item A
// is being read at generation 4 and B is picked: the generation becomes 5, and no second read
// starts yet. When A arrives, 4 no longer equals 5, so it is discarded, and if a cost is waiting
// runWhatIf() starts the read for B.
QCoro::Task<void> MenuMarginScreen::readBasis(int generation, QString itemId)
{
    const CancellationToken alive = m_tasks.token();
    m_readingBasis = true;
    std::optional<WhatIfBasis> basis;
    std::exception_ptr failure;
    // The failure is held until m_readingBasis is cleared, then thrown on. Left to escape here, it
    // would leave the flag set, and runWhatIf() would start no further read.
    try {
        basis = co_await m_container.read(costWhatIfServiceProvider).basisFor(itemId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The screen may have gone during the wait, so no member may be touched before this check. The
    // token was taken before the wait for the same reason.
    if (!alive)
        co_return;
    m_readingBasis = false;
    if (failure)
        std::rethrow_exception(failure);
    if (generation == m_basisGeneration)
        m_basis = std::move(*basis);
    // A change while it was read, or a cost typed meanwhile: the latest text is worked out now.
    if (m_running) {
        runWhatIf();
        showWhatIf();
    }
}

// Gathers the state, lets marginWhatIfViewOf() decide what appears, and copies the answer to the
// widgets. Texts are set only for parts that are shown, so a hidden part keeps its earlier text.
void MenuMarginScreen::showWhatIf()
{
    const AsyncValue<QList<StockItem>>& items = m_container.read(stockItemsListFutureProvider);
    const StockMoney& money = m_container.read(stockMoneyProvider);
    const MarginWhatIfView view = marginWhatIfViewOf({.itemsRead = items.latestValue() != nullptr,
                                                      .itemsFailed = items.hasError(),
                                                      .item = selectedItem(),
                                                      .newUnitCost = newUnitCost(),
                                                      .shown = m_whatIf,
                                                      .waiting = m_running,
                                                      .rows = m_rowsShown ? std::optional(m_rows) : std::nullopt,
                                                      .money = money});
    m_itemsNote->setVisible(!view.formShown);
    m_form->setVisible(view.formShown);
    if (!view.formShown)
        m_itemsNote->setText(view.itemsNote);
    m_costRow->setVisible(view.costShown);
    if (view.costShown) {
        m_costLabel->setText(view.costLabel);
        m_costSuffix->setText(view.costSuffix);
        m_apply->setEnabled(view.applyEnabled);
    }
    m_spinner->setVisible(view.spinnerShown);
    m_note->setVisible(view.note.has_value());
    if (view.note)
        m_note->setText(*view.note);
    m_updateAll->setVisible(view.updateAllShown);
    if (view.updateAllShown)
        m_updateAll->setText(view.updateAllText);
    m_results->setVisible(view.resultsShown);
    if (!view.resultsShown)
        return;
    const FreightRate& rate = m_container.read(freightOverlayRateProvider);
    const CurrencyFormatter& currency = m_container.read(currencyFormatterProvider);
    QList<StockRowLook> looks;
    for (const WhatIfRow& row : std::as_const(m_rows))
        looks.append(whatIfRowLook(row, rate, money, currency));
    // The rows go in before the buttons, since placePriceButtons() looks up each row's index by
    // key in the list just set.
    m_results->setRows(looks);
    placePriceButtons();
}

// Can run again and again over the same rows: a button already in place is kept, a missing one is
// added, and one whose row no longer has a suggested price is removed.
void MenuMarginScreen::placePriceButtons()
{
    for (const WhatIfRow& row : std::as_const(m_rows)) {
        const QModelIndex index = m_results->rows().indexOf(kWhatIfRowPrefix + row.product.id);
        if (!index.isValid())
            continue;
        QWidget* shown = m_results->indexWidget(index);
        const bool wanted = suggestedPrice(row).has_value();
        if (!wanted) {
            if (shown)
                m_results->setIndexWidget(index, nullptr);
            continue;
        }
        if (shown)
            continue;
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 16, 6);
        line->addStretch(1);
        auto* button = new QPushButton(QStringLiteral("Update price"));
        button->setObjectName(QStringLiteral("whatif-apply-price-") + row.product.id);
        button->setProperty("variant", "text");
        button->setMinimumHeight(36);
        // The button keeps the product's id, not the row, and finds the row when clicked. A button
        // made while the cost was 2.00 can remain after 2.50 is typed, and the click then saves
        // the price suggested for 2.50.
        const QString productId = row.product.id;
        connect(button, &QPushButton::clicked, this, [this, productId] {
            for (const WhatIfRow& shownRow : std::as_const(m_rows))
                if (shownRow.product.id == productId)
                    return updatePrices({shownRow}, false);
        });
        line->addWidget(button, 0, Qt::AlignBottom);
        // The holder lies over the row, so its background is see-through to keep the row's own
        // text visible. The stretch and the bottom alignment put the button over the blank figure
        // line.
        holder->setAttribute(Qt::WA_TranslucentBackground);
        m_results->setIndexWidget(index, holder);
    }
}

void MenuMarginScreen::updatePrices(const QList<WhatIfRow>& rows, bool all)
{
    m_tasks.start(runUpdatePrices(rows, all));
}

void MenuMarginScreen::updateAllPrices()
{
    QList<WhatIfRow> withPrice;
    for (const WhatIfRow& row : std::as_const(m_rows))
        if (row.priceToKeepMargin)
            withPrice.append(row);
    m_tasks.start(runUpdateAllPrices(withPrice));
}

void MenuMarginScreen::applyCost()
{
    const std::optional<StockItem> item = selectedItem();
    const std::optional<double> cost = newUnitCost();
    if (item && cost)
        m_tasks.start(runApplyCost(*item, *cost));
}

// Saves the suggested price of each row that has one, once the guard allows changing prices. The
// rows are a copy, because m_rows can be rewritten while the saves run. Pass a single row when all
// is false: the message then names the first row's product.
QCoro::Task<void> MenuMarginScreen::runUpdatePrices(QList<WhatIfRow> rows, bool all)
{
    const CancellationToken alive = m_tasks.token();
    int saved = 0;
    std::optional<double> last;
    // The saves hold the container, not the screen: they finish even when the screen goes.
    ProviderContainer& container = m_container;
    const bool allowed = co_await container.read(permissionGuardProvider)
                             .guard(Capability::changePrice, [&container, &rows, &saved, &last]() -> QCoro::Task<void> {
                                 // The rows are saved one after another, so a save that throws
                                 // leaves the earlier ones saved and the later ones untouched. The
                                 // counters captured by reference live in the coroutine's frame,
                                 // which is still there while the guard is awaited.
                                 for (const WhatIfRow& row : rows) {
                                     const std::optional<double> suggested = suggestedPrice(row);
                                     if (!suggested)
                                         continue;
                                     Product priced = row.product;
                                     priced.price = *suggested;
                                     co_await container.read(productsCachedRepositoryProvider).updateProduct(priced);
                                     ++saved;
                                     last = suggested;
                                 }
                             });
    if (!alive || !allowed || saved == 0)
        co_return;
    const CurrencyFormatter& currency = m_container.read(currencyFormatterProvider);
    SnackBar::showOn(this, !all && saved == 1 ? rows.front().product.name + QStringLiteral(" is now ") + currency.format(*last)
                                              : QStringLiteral("%1 prices updated").arg(saved));
    // The basis was read before these saves, so it is dropped and the rows are worked out from a
    // new one.
    dropBasis();
    redrawWhatIf();
}

// Asks once for the whole batch, then hands over exactly the rows counted in the question. The
// permission is asked for after the confirmation, inside runUpdatePrices().
QCoro::Task<void> MenuMarginScreen::runUpdateAllPrices(QList<WhatIfRow> rows)
{
    const CancellationToken alive = m_tasks.token();
    QList<WhatIfRow> paired;
    QStringList lines;
    const CurrencyFormatter& currency = m_container.read(currencyFormatterProvider);
    for (const WhatIfRow& row : rows) {
        const std::optional<double> suggested = suggestedPrice(row);
        if (!suggested)
            continue;
        paired.append(row);
        // Keeps the dialog to 12 products: with 15 to change, 12 are listed and the text ends with
        // "...and 3 more".
        if (lines.size() < 12)
            lines.append(row.product.name + QStringLiteral(": ") + currency.format(row.product.price.value_or(0))
                         + QStringLiteral(" -> ") + currency.format(*suggested));
    }
    if (paired.isEmpty()) {
        SnackBar::showOn(this, QStringLiteral("Every price is already where it should be"));
        co_return;
    }
    QString content = lines.join(QLatin1Char('\n'));
    if (paired.size() > 12)
        content += QStringLiteral("\n...and %1 more").arg(paired.size() - 12);
    const QString title = paired.size() == 1 ? QStringLiteral("Update 1 price?") : QStringLiteral("Update %1 prices?").arg(paired.size());
    const std::optional<bool> confirmed =
        co_await showAlertDialog(this, title, content, QStringLiteral("Cancel"), QStringLiteral("Update"),
                                 [](AlertDialog& dialog) { dialog.setObjectName(QStringLiteral("whatif-update-all-dialog")); });
    // The answer is optional, so a dialog that closes without one stops here just as "Cancel"
    // does.
    if (!alive || confirmed != true)
        co_return;
    co_await runUpdatePrices(paired, true);
}

// Asks for the permission, then for confirmation, then saves the item with its new cost. Products'
// prices are not changed here.
QCoro::Task<void> MenuMarginScreen::runApplyCost(StockItem item, double unitCost)
{
    const CancellationToken alive = m_tasks.token();
    // The guarded action is empty on purpose: the guard serves as a yes or no before the dialog
    // opens, and the save waits for the confirmation.
    const bool allowed = co_await m_container.read(permissionGuardProvider).guard(Capability::editCost, []() -> QCoro::Task<void> {
        co_return;
    });
    if (!alive || !allowed)
        co_return;
    const std::optional<StockPack> buy = item.buyPack();
    const StockMoney money = m_container.read(stockMoneyProvider).forItem(item.taxRate);
    QString content = QStringLiteral("This changes the ingredient's cost only -- prices are untouched.");
    // The pack's cost follows from the unit cost: at 0.004 per base unit, a pack of 1000 comes to
    // 4, which money.show() then turns into the displayed amount.
    if (buy)
        content += QStringLiteral("\n\n") + buy->name + QStringLiteral(" becomes $")
                   + QString::number(money.show(unitCost * buy->qtyBase), 'f', 2) + QLatin1Char(' ') + money.suffix()
                   + QLatin1Char('.');
    const std::optional<bool> confirmed = co_await showAlertDialog(
        this,
        QStringLiteral("Set ") + item.name + QStringLiteral("'s cost to $") + formatUnitCost(money.show(unitCost))
            + QStringLiteral(" per ") + label(item.baseUnit) + QStringLiteral(" (") + money.suffix() + QStringLiteral(")?"),
        content, QStringLiteral("Cancel"), QStringLiteral("Apply"),
        [](AlertDialog& dialog) { dialog.setObjectName(QStringLiteral("whatif-apply-dialog")); });
    if (!alive || confirmed != true)
        co_return;
    // Works on a copy of the packs. The pack equal to the buying pack takes the cost quoted in the
    // dialog, so its cost and the unit cost agree; the others keep theirs. Without a buying pack
    // the list is saved as it was.
    QList<StockPack> packs = item.packs;
    if (buy)
        for (StockPack& pack : packs)
            if (pack == *buy)
                pack = pack.copyWith({}, {}, [cost = unitCost * buy->qtyBase] { return std::optional(cost); });
    StockItem updated = item;
    updated.typedCost = unitCost;
    updated.packs = packs;
    co_await m_container.read(stockItemsCachedRepositoryProvider).save(updated);
    m_container.read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    if (alive)
        SnackBar::showOn(this, QStringLiteral("Cost updated"));
}

}  // namespace brelvo
