// The product form's "Available at" and "Online listing" sections, and its side of the
// "Ingredients" and "Stock" sections, whose bodies the stock screens draw.

#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"
#include "features/products/services/product_form_shops.h"
#include "features/products/ui/edit/option_web_names_dialog.h"
#include "features/products/ui/edit/product_edit_form_view.h"
#include "features/products/ui/edit/product_edit_section.h"
#include "features/products/ui/options/product_options_hooks.h"
#include "features/products/ui/widgets/product_image_gallery.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>

namespace brelvo {

namespace shopSections {

// Returns a label with no parent, so the caller must put it in a layout, which hands it to a
// parent widget. Wrapping is on because some of these notes run to several sentences.
QLabel* muted(const QString& text, TextRole role = TextRole::bodySmall)
{
    auto* label = new QLabel(text);
    setTextRole(label, role, TextTone::muted);
    label->setWordWrap(true);
    return label;
}

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::titleMedium, TextTone::ink);
    return label;
}

// The other shops' price boxes take only what reads as an amount: digits, one "." or ",", two
// decimals.
void keepAmount(QLineEdit* box)
{
    // The pattern can match nothing at all, so captured(0) is the longest good start of the text:
    // "12.345" is cut to "12.34", "1.2.3" to "1.2", and text that starts with a letter to an empty
    // string. A lone "." or "," is let through. The expression is static, so all boxes share one
    // compiled copy.
    static const QRegularExpression amount(QStringLiteral("^\\d*[.,]?\\d{0,2}"));
    // textEdited fires for the user's edits and not for setText, so putting the cut text back
    // doesn't call this handler again.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const QString kept = amount.match(text).captured(0);
        if (kept != text)
            box->setText(kept);
    });
}

QString availabilitySummary(AvailabilityChoice choice, qsizetype chosen)
{
    switch (choice) {
    case AvailabilityChoice::thisShopOnly: return QStringLiteral("This shop only");
    case AvailabilityChoice::allShops: return QStringLiteral("All shops");
    case AvailabilityChoice::chooseShops: break;
    }
    // The chosen ids leave out the shop the form is open in, so one is added for it: two ticked
    // shops are counted as 3, and none ticked as 1.
    return countOf(chosen + 1, QStringLiteral("shop"));
}

// "Listed" or "Not listed", then the photos: "1 photo", "3 photos".
QString onlineSummary(bool listed, qsizetype photos)
{
    // With no photos neither branch below adds anything, and the summary is just the listed state.
    QString text = listed ? QStringLiteral("Listed") : QStringLiteral("Not listed");
    if (photos == 1)
        text += QStringLiteral(" \u00b7 1 photo");
    else if (photos > 1)
        text += QStringLiteral(" \u00b7 %1 photos").arg(photos);
    return text;
}

// Works on its own copy of the list and returns it, so the caller's groups stay as they were until
// the result is handed to setOptions. Groups with another id pass through unchanged, order is
// kept, and an id that isn't found gives back an equal list.
QList<ProductOption> replaced(QList<ProductOption> groups, const QString& id,
                              const std::function<ProductOption(const ProductOption&)>& change)
{
    for (ProductOption& group : groups)
        if (group.id == id)
            group = change(group);
    return groups;
}

}  // namespace shopSections

// Available at ------------------------------------------------------------------------------------

QWidget* ProductEditFormView::availabilityBody()
{
    // This is an empty holder; redrawAvailability fills it. The holder and m_availabilityShown are
    // both set before the watch and the redraw callback are registered, because redrawAvailability
    // returns early without the first and draws through the second.
    m_availability = new QWidget;
    m_availability->setObjectName(QStringLiteral("availability-body"));
    auto* column = new QVBoxLayout(m_availability);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_availabilityShown = std::make_unique<KeyedWidgets<QWidget>>(column);
    m_consumer.watch(productFormShopsProvider, [this](const ProductFormShops&) { redrawAvailability(); });
    m_onRedraw.append([this] { redrawAvailability(); });
    return m_availability;
}

// Brings the section in line with the form and the current shops. The summary is refreshed on each
// pass that gets beyond the two early returns, while the body is rebuilt only if its shape string
// differs from the last one drawn.
void ProductEditFormView::redrawAvailability()
{
    if (!m_availability)
        return;
    const ProductFormShops shops = m_container.read(productFormShopsProvider);
    if (!shops.multipleSites)
        return;
    ProductEditForm& form = *m_form;
    // Runs before the effective choice, the chosen ids and the carried shops are read, so
    // everything below works from the resolved state.
    form.resolveAvailability(shops);
    // The effective choice takes the catalogue mode into account and can differ from what the form
    // stores. The summary and the price rows follow the effective one; the radio buttons below
    // show the stored one.
    const AvailabilityChoice effective = form.effectiveAvailability(shops.mode);
    if (ProductEditSection* frame = m_sections.value(ProductSection::availability))
        frame->setSummary(shopSections::availabilitySummary(effective, form.chosenSiteIds().size()),
                          effective != AvailabilityChoice::thisShopOnly);
    const QList<Site> carried = form.carriedOtherSites(effective, shops.siblingSites);

    // Built again only when what it lists changes, so a price being typed keeps its box.
    QStringList shape{QString::number(static_cast<int>(shops.mode)), QString::number(static_cast<int>(form.availability())),
                      shops.siteName.value_or(QString())};
    for (const Site& other : shops.siblingSites)
        shape << other.id + QLatin1Char('=') + other.name + (form.chosenSiteIds().contains(other.id) ? "+" : "-");
    for (const Site& other : carried)
        shape << QStringLiteral("price:") + other.id;
    const QString joined = shape.join(QLatin1Char('|'));
    if (joined == m_availabilityShape)
        return;
    m_availabilityShape = joined;

    // The error labels registered for these shops belong to the body drawn before. They are taken
    // out for all siblings, not just the carried ones, so a shop that has lost its price row
    // leaves no entry behind; the row loop below registers the new labels.
    for (const Site& other : shops.siblingSites)
        m_errorLabels.remove(ProductFieldKeys::otherShopPrice(other.id));
    // The shape string doubles as the widget's key, so a new shape means a new key and a freshly
    // built body.
    m_availabilityShown->set({joined}, [&](const QString&) {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const bool readOnly = form.readOnly();
        // In this mode there is nothing to choose, so a sentence takes the place of the radio
        // buttons. The price rows further down don't depend on this branch and still appear if any
        // shops are carried.
        if (shops.mode == CatalogueMode::sharedOnly) {
            column->addWidget(
                shopSections::muted(QStringLiteral("Every product is shared, so this one is available at all shops."),
                                    TextRole::bodyMedium));
        } else {
            auto* radios = new QWidget;
            auto* radioColumn = new QVBoxLayout(radios);
            radioColumn->setContentsMargins(0, 0, 0, 0);
            radioColumn->setSpacing(0);
            column->addWidget(radios);
            // The group makes the buttons exclusive. Its parent is the widget that holds them, so
            // it is destroyed together with them on a rebuild.
            auto* group = new QButtonGroup(radios);
            const QList<std::pair<AvailabilityChoice, QString>> choices{
                {AvailabilityChoice::thisShopOnly, QStringLiteral("This shop only")},
                {AvailabilityChoice::allShops, QStringLiteral("All shops")},
                {AvailabilityChoice::chooseShops, QStringLiteral("Choose shops")}};
            for (const auto& [choice, label] : choices) {
                auto* radio = new QRadioButton(label);
                radio->setObjectName(QStringLiteral("availability-%1").arg(static_cast<int>(choice)));
                radio->setChecked(form.availability() == choice);
                radio->setEnabled(!readOnly);
                radio->setMinimumHeight(48);
                group->addButton(radio);
                // A click on the button that is already selected also emits clicked, so the
                // handler compares first and leaves the form alone when nothing changes.
                connect(radio, &QRadioButton::clicked, this, [this, choice] {
                    if (m_form->availability() != choice)
                        m_form->setAvailability(choice);
                });
                radioColumn->addWidget(radio);
            }
            // The list of shops hangs on the stored choice, which is part of the shape, so picking
            // "Choose shops" or leaving it rebuilds the body with or without the list.
            if (form.availability() == AvailabilityChoice::chooseShops) {
                auto* list = new QWidget;
                list->setObjectName(QStringLiteral("availability-shops"));
                auto* rows = new QVBoxLayout(list);
                rows->setContentsMargins(12, 4, 0, 0);
                rows->setSpacing(0);
                // The current shop is shown ticked and can't be unticked. It isn't connected to
                // the form, which holds just the other shops' ids.
                auto* here = new QCheckBox(shops.siteName.value_or(QString()));
                here->setObjectName(QStringLiteral("availability-shop-this"));
                here->setChecked(true);
                here->setEnabled(false);
                here->setMinimumHeight(48);
                rows->addWidget(here);
                for (const Site& other : shops.siblingSites) {
                    auto* tick = new QCheckBox(other.name);
                    tick->setObjectName(QStringLiteral("availability-shop-") + other.id);
                    // The tick is set before toggled is connected, so drawing the list doesn't
                    // write back to the form.
                    tick->setChecked(form.chosenSiteIds().contains(other.id));
                    tick->setEnabled(!readOnly);
                    tick->setMinimumHeight(48);
                    // The id is captured by value because "other" refers into a local list that is
                    // gone by the time the user ticks the box.
                    connect(tick, &QCheckBox::toggled, this,
                            [this, id = other.id](bool on) { m_form->setSiteChosen(id, on); });
                    rows->addWidget(tick);
                }
                column->addWidget(list);
            }
        }
        if (!carried.isEmpty()) {
            column->addSpacing(12);
            column->addWidget(shopSections::heading(QStringLiteral("Price at other shops")));
            column->addSpacing(8);
            for (const Site& other : carried) {
                auto* row = new QHBoxLayout;
                row->setSpacing(8);
                auto* name = new QLabel(other.name);
                name->setObjectName(QStringLiteral("other-shop-name-") + other.id);
                name->setWordWrap(true);
                setTextRole(name, TextRole::bodyMedium, TextTone::ink);
                row->addWidget(name, 1);
                // The text comes from the form, so an amount typed earlier survives a rebuild of
                // the body.
                auto* price = new QLineEdit(form.otherShopPriceText(other.id));
                price->setObjectName(ProductFieldKeys::otherShopPrice(other.id));
                price->setFixedWidth(120);
                price->setReadOnly(readOnly);
                price->setEnabled(!readOnly);
                price->setPlaceholderText(QStringLiteral("$ "));
                price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                // The dollar sign is a label laid over the box and not part of its text, so the
                // form receives the bare amount. Clicks pass through it to the box, and the left
                // text margin below, as wide as the label, shifts the typed digits to the right.
                auto* dollar = new QLabel(QStringLiteral("$ "), price);
                dollar->setAttribute(Qt::WA_TransparentForMouseEvents);
                dollar->move(12, 0);
                dollar->setFixedHeight(price->sizeHint().height());
                price->setTextMargins(dollar->sizeHint().width(), 0, 0, 0);
                // Must be connected before the handler below. Qt runs slots in the order they were
                // connected, so the box is already cut back when the form reads it.
                shopSections::keepAmount(price);
                // Reads price->text() and not the signal's argument, which still holds the uncut
                // text: after typing "12.345" the argument is "12.345" but the box, and so the
                // form, has "12.34".
                connect(price, &QLineEdit::textEdited, this,
                        [this, price, id = other.id] { m_form->setOtherShopPriceText(id, price->text()); });
                row->addWidget(price);
                column->addLayout(row);
                // The label starts empty and hidden and is registered under the same key that
                // names the price box, which is how an error for that field finds its place.
                auto* error = new QLabel;
                setTextRole(error, TextRole::bodySmall, TextTone::danger);
                error->hide();
                m_errorLabels.insert(ProductFieldKeys::otherShopPrice(other.id), error);
                column->addWidget(error);
                column->addWidget(shopSections::muted(QStringLiteral("Department and online visibility are set at that shop."),
                                                      TextRole::labelSmall));
                column->addSpacing(8);
            }
        }
        return body;
    });
    // The labels just built are blank, so errors the form already has must be shown again after a
    // rebuild.
    showFieldErrors();
}

// Online listing -----------------------------------------------------------------------------------

QWidget* ProductEditFormView::onlineBody()
{
    const bool readOnly = m_form->readOnly();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* listed = new QCheckBox(QStringLiteral("Show to customers online"));
    listed->setObjectName(QStringLiteral("online-listed-switch"));
    // Set before toggled is connected, so the starting value isn't written back to the form as if
    // the user had changed it.
    listed->setChecked(m_form->visibleToCustomer());
    listed->setEnabled(!readOnly);
    listed->setMinimumHeight(48);
    connect(listed, &QCheckBox::toggled, this, [this](bool on) { m_form->setVisibleToCustomer(on); });
    column->addWidget(listed);
    column->addWidget(shopSections::muted(QStringLiteral("Make this product visible in the online catalogue")));
    column->addSpacing(8);
    column->addWidget(shopSections::heading(QStringLiteral("Photos")));
    column->addSpacing(8);
    // Photos can be changed only when the form is editable and a non-empty site id is known. The
    // id is read once, while the body is being built.
    const std::optional<QString> siteId = m_container.read(productFormShopsProvider).siteId;
    auto* gallery = new ProductImageGallery(m_container, m_form->imageKeys(), m_form->thumbB64(),
                                            !readOnly && siteId && !siteId->isEmpty(),
                                            [this](QStringList keys, std::optional<QString> thumb) {
                                                m_form->setImages(std::move(keys), std::move(thumb));
                                            });
    gallery->setObjectName(QStringLiteral("product-gallery"));
    column->addWidget(gallery);

    column->addSpacing(16);
    column->addWidget(shopSections::muted(QStringLiteral("Web name")));
    auto* webName = new QLineEdit;
    webName->setObjectName(ProductFieldKeys::webName);
    webName->setReadOnly(readOnly);
    bindText(webName, ProductText::webName);
    column->addWidget(webName);
    auto* webNameError = new QLabel;
    setTextRole(webNameError, TextRole::bodySmall, TextTone::danger);
    webNameError->setWordWrap(true);
    webNameError->hide();
    m_errorLabels.insert(ProductFieldKeys::webName, webNameError);
    column->addWidget(webNameError);
    column->addWidget(shopSections::muted(
        QStringLiteral("Shown to customers online. Use this when the till name carries a search shortcut.")));
    column->addSpacing(12);
    column->addWidget(shopSections::muted(QStringLiteral("Web description")));
    auto* description = new QPlainTextEdit;
    description->setObjectName(QStringLiteral("product-webdescription-field"));
    description->setPlaceholderText(QStringLiteral("Customer-facing description shown online"));
    description->setReadOnly(readOnly);
    description->setTabChangesFocus(true);
    // Heights follow the font: at least two lines and at most six, plus 16 pixels, and never under
    // 48. With a line spacing of 18 the range is 52 to 124; with 14, two lines would give 44, so
    // the minimum stays at 48.
    const int line = description->fontMetrics().lineSpacing();
    description->setMinimumHeight(std::max(48, line * 2 + 16));
    description->setMaximumHeight(line * 6 + 16);
    bindText(description, ProductText::webDescription);
    column->addWidget(description);
    auto* groups = new QWidget;
    auto* groupsColumn = new QVBoxLayout(groups);
    groupsColumn->setContentsMargins(0, 0, 0, 0);
    groupsColumn->addWidget(onlineGroups());
    column->addWidget(groups);

    // The hint follows the till name as it is typed.
    const auto hint = [this, webName] {
        // Trimming is for the emptiness test, so a name made of spaces counts as blank. The hint
        // itself quotes the name as typed.
        const QString tillName = m_form->text(ProductText::name).trimmed();
        webName->setPlaceholderText(tillName.isEmpty()
                                        ? QStringLiteral("Same as the till name")
                                        : QStringLiteral("Leave blank to use \"%1\"").arg(m_form->text(ProductText::name)));
    };
    // Sets the first hint, since the signal below arrives only on later changes.
    hint();
    // With webName as the context object the connection ends when the box is destroyed, so the
    // pointer captured in the hint is not used after that.
    connect(m_form.get(), &ProductEditForm::textChanged, webName, [hint](ProductText field) {
        if (field == ProductText::name)
            hint();
    });
    m_onRedraw.append([this, gallery, listed] {
        gallery->setInputs(m_form->imageKeys(), m_form->thumbB64());
        if (listed->isChecked() != m_form->visibleToCustomer()) {
            // Without the blocker, setChecked would emit toggled and send the value straight back
            // into the form that this redraw is reading from.
            const QSignalBlocker quiet(listed);
            listed->setChecked(m_form->visibleToCustomer());
        }
        // The lookup gives null when the section has no frame, in which case there is no summary
        // to set.
        if (ProductEditSection* frame = m_sections.value(ProductSection::online))
            frame->setSummary(shopSections::onlineSummary(m_form->visibleToCustomer(), m_form->imageKeys().size()),
                              m_form->visibleToCustomer());
    });
    return body;
}

// Draws the option groups with their online switches. Each switch writes a new option list to the
// form, and the redraw callback then feeds the display from the form, so the form stays the one
// source of the options.
QWidget* ProductEditFormView::onlineGroups()
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("online-groups"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Kept as a function because the display needs a fresh set of fields each time the options
    // change; the redraw callback holds a copy of it.
    const auto fields = [this] {
        ProductOptionsDisplayFields f;
        f.product.id = m_form->loaded().id;
        f.product.name = m_form->loaded().name;
        f.product.categoryId = m_form->loaded().categoryId;
        // Id, name and category come from the product as loaded, but the options are the form's
        // current ones, including edits not yet saved.
        f.product.options = m_form->options();
        // Set even when the form can be edited: what may be changed here goes through the
        // callbacks below. A read-only form returns before they are assigned, leaving them empty.
        f.readOnly = true;
        f.onlineMode = true;
        if (m_form->readOnly())
            return f;
        // Reads the form's options when it is called, not when the fields were built, so an edit
        // to one group keeps earlier edits to the others.
        const auto change = [this](const QString& id, std::function<ProductOption(const ProductOption&)> edit) {
            m_form->setOptions(shopSections::replaced(m_form->options(), id, edit));
        };
        f.onToggleOnline = [change](const ProductOption& group, bool show) {
            change(group.id, [show](const ProductOption& g) { return g.copyWith({.showOnline = show}); });
        };
        f.onToggleChoiceOnline = [change](const ProductOption& group, const ProductOption& choice, bool show) {
            // Capturing the choice by reference is fine here because the edit runs inside change,
            // before the outer callback returns.
            change(group.id, [&choice, show](const ProductOption& g) {
                // The group is const, so its choices are copied, the matching one is swapped, and
                // the copy goes into a new group.
                QList<ProductOption> choices = g.options;
                for (ProductOption& c : choices)
                    if (c.id == choice.id)
                        c = c.copyWith({.showOnline = show});
                return g.copyWith({.options = choices});
            });
        };
        // Sets all choices of the group in one setOptions call, where toggling them one by one
        // would write to the form once per choice.
        f.onSetAllChoicesOnline = [change](const ProductOption& group, bool show) {
            change(group.id, [show](const ProductOption& g) {
                QList<ProductOption> choices = g.options;
                for (ProductOption& c : choices)
                    c = c.copyWith({.showOnline = show});
                return g.copyWith({.options = choices});
            });
        };
        f.onToggleMustChoose = [change](const ProductOption& group, bool must) {
            change(group.id, [must](const ProductOption& g) { return g.copyWith({.mustChoose = must}); });
        };
        f.onEditWebNames = [this](const ProductOption& group) { editWebNames(group); };
        return f;
    };
    auto* title = shopSections::heading(QStringLiteral("Option groups shown online"));
    auto* note = shopSections::muted(
        QStringLiteral("Tick the groups customers should see; untick any that are for till use only. Open a group to "
                       "show or hide its individual choices, or to make customers choose one before they can add the "
                       "item. Use the tag to set the names customers read, when the till name is staff shorthand."),
        TextRole::labelSmall);
    column->addSpacing(16);
    column->addWidget(title);
    column->addSpacing(4);
    column->addWidget(note);
    column->addSpacing(8);
    m_onlineOptions = makeProductOptionsDisplay(m_container, fields());
    m_onlineOptions->setObjectName(QStringLiteral("online-options-display"));
    column->addWidget(m_onlineOptions);
    // With no option groups, the heading and note are hidden along with the display.
    holder->setVisible(!m_form->options().isEmpty());
    // The callback keeps its own copy of the options last shown, hence mutable. When they are
    // unchanged it leaves the display alone, so edits elsewhere in the form don't reset it.
    m_onRedraw.append([this, holder, fields, shown = m_form->options()]() mutable {
        holder->setVisible(!m_form->options().isEmpty());
        if (shown == m_form->options())
            return;
        shown = m_form->options();
        m_onlineOptions->setFields(fields());
    });
    return holder;
}

void ProductEditFormView::editWebNames(const ProductOption& group)
{
    if (m_form->readOnly())
        return;
    m_tasks.start(runEditWebNames(group));
}

// The group is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle while the dialog is open.
QCoro::Task<void> ProductEditFormView::runEditWebNames(ProductOption group)
{
    // Taken before the wait and held in the coroutine, so it can be checked afterwards without
    // touching the view, which may be gone by then. Nothing after co_await may use a member until
    // this check has passed.
    const CancellationToken alive = m_tasks.token();
    const std::optional<ProductOption> named = co_await showOptionWebNamesDialog(this, std::move(group));
    // An empty result means there are no names to store, so the form is not touched.
    if (!alive || !named)
        co_return;
    // The group may have been removed from the form while the dialog was open. Then the result is
    // dropped, and setOptions isn't called with a list that hasn't changed.
    bool found = false;
    for (const ProductOption& existing : m_form->options())
        found = found || existing.id == named->id;
    if (found)
        m_form->setOptions(shopSections::replaced(m_form->options(), named->id, [&](const ProductOption&) { return *named; }));
}

// Ingredients and stock ------------------------------------------------------------------------------

IngredientsSectionInputs ProductEditFormView::ingredientsInputs()
{
    // A snapshot of the form plus callbacks that write back to it. The section holds no link to
    // the form itself, so it must be given new inputs after each change, which ingredientsBody
    // arranges through m_onRedraw.
    return IngredientsSectionInputs{
        .product = m_form->previewProduct(),
        .consumes = m_form->consumes(),
        .options = m_form->options(),
        .readOnly = m_form->readOnly(),
        .onConsumesChanged = [this](QList<Consumption> lines) { m_form->setConsumes(std::move(lines)); },
        .onOptionsChanged = [this](QList<ProductOption> groups) { m_form->setOptions(std::move(groups)); },
        .onSummary =
            [this](const SectionSummary& summary) {
                if (ProductEditSection* frame = m_sections.value(ProductSection::ingredients))
                    frame->setSummary(summary.text, summary.active);
            },
    };
}

QWidget* ProductEditFormView::ingredientsBody()
{
    m_ingredients = m_container.read(ingredientsSectionProvider)(ingredientsInputs());
    m_ingredients->setObjectName(QStringLiteral("ingredients-section"));
    m_onRedraw.append([this] { m_ingredients->setInputs(ingredientsInputs()); });
    return m_ingredients;
}

StockSectionInputs ProductEditFormView::stockInputs()
{
    // Starts from the loaded product but swaps in the name now in the form, trimmed, so the stock
    // section shows a rename before it is saved.
    Product product = m_form->loaded();
    product.name = m_form->text(ProductText::name).trimmed();
    // The two consumption callbacks differ in one argument: the silent one passes false to
    // setConsumes, while the other leaves the default. The site id is read again each time the
    // inputs are built.
    return StockSectionInputs{
        .product = std::move(product),
        .siteId = m_container.read(productFormShopsProvider).siteId,
        .consumes = m_form->consumes(),
        .readOnly = m_form->readOnly(),
        .hasSizes = m_form->hasSoldSizes(),
        .onStockItem = [this](std::optional<ProductStockItem> item,
                              bool changed) { m_form->setStockItem(std::move(item), changed); },
        .onConsumesChanged = [this](QList<Consumption> lines) { m_form->setConsumes(std::move(lines)); },
        .onConsumesSilent = [this](QList<Consumption> lines) { m_form->setConsumes(std::move(lines), false); },
        .onExpand = [this] { m_form->expand(ProductSection::stock); },
        .onOpeningQty = [this](std::optional<double> quantity) { m_form->setOpeningQty(quantity); },
        .onCostPriceText =
            [this](const QString& text) {
                // The comparison stops a section that reports the same cost text again from
                // causing another write to the form.
                if (m_form->text(ProductText::costPrice) != text)
                    m_form->setText(ProductText::costPrice, text);
            },
        .onSummary =
            [this](const SectionSummary& summary) {
                if (ProductEditSection* frame = m_sections.value(ProductSection::stock))
                    frame->setSummary(summary.text, summary.active);
            },
    };
}

QWidget* ProductEditFormView::stockBody()
{
    m_stock = m_container.read(stockSectionProvider)(stockInputs());
    m_stock->setObjectName(QStringLiteral("stock-section"));
    // Each redraw builds the inputs anew, so form changes such as a new name or different sizes
    // reach the stock section.
    m_onRedraw.append([this] { m_stock->setInputs(stockInputs()); });
    return m_stock;
}

// Without the stock screens: the sections say where stock is kept. ------------------------------------

namespace {

// Fills the ingredients section with one fixed sentence. It ignores its inputs, so it calls none
// of their callbacks and sets no summary, and it reports no error because there is nothing to fill
// in.
class StandInIngredients : public IngredientsSectionBody {
public:
    StandInIngredients()
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(shopSections::muted(QStringLiteral("Recipes are kept with the stock.")));
    }
    void setInputs(IngredientsSectionInputs) override {}
    bool hasError() override { return false; }
};

// The stock counterpart: a fixed sentence, with inputs accepted and dropped.
class StandInStock : public StockSectionBody {
public:
    StandInStock()
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(shopSections::muted(QStringLiteral("Stock is not kept on this till.")));
    }
    void setInputs(StockSectionInputs) override {}
};

}  // namespace

// Takes the inputs to match the way ingredientsBody calls its factory, though it has no use for
// them. The widget comes back without a parent, so the caller has to place it.
IngredientsSectionBody* makeStandInIngredients(IngredientsSectionInputs)
{
    return new StandInIngredients;
}

StockSectionBody* makeStandInStock(StockSectionInputs)
{
    return new StandInStock;
}

}  // namespace brelvo
