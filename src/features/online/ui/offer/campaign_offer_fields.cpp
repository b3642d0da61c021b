/*
 * Builds the discount form over one OfferDraft, and the search dialog that picks its products.
 * Clicks and typing go into the draft through OfferDraft::update; its changed signal runs redraw,
 * which takes a fresh OfferFieldsView from view and puts it on the widgets, so the widgets follow
 * the draft. News of the site or of the product list redraws just the chips concerned. The day and
 * product pickers run as coroutines in m_tasks and write to the draft once their dialog has
 * answered. The setup methods must run before any redraw, since they create the widgets and chip
 * holders it uses.
 */
#include "features/online/ui/offer/campaign_offer_fields.h"

#include "base/clock_provider.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/site_categories.h"
#include "core/theme/text_role.h"
#include "features/online/ui/online_text.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/model/product.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace brelvo {

namespace {

// A button group is exclusive by default, so checking one chip of a row unchecks the others. The
// chip gets its parent later, when the row is added to a layout that sits on a widget.
QAbstractButton* offerChoice(const QString& text, const QString& name, QButtonGroup* group, QHBoxLayout* row)
{
    auto* chip = new PosChip(text);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setShowsTick(false);
    group->addButton(chip);
    row->addWidget(chip);
    return chip;
}

// The hints only advise an on-screen keyboard. The field itself takes any text, and the draft
// keeps that text as typed rather than as a number.
QLineEdit* offerNumberField(const QString& name, Qt::InputMethodHints hints)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setInputMethodHints(hints);
    field->setMinimumHeight(44);
    return field;
}

// A field with its label above and an optional sign before or after the number.
QWidget* offerLabelledField(const QString& label, QLineEdit* field, QLabel* before, QLabel* after = nullptr)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(setupFieldLabel(label));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // Null means no sign on that side, as for the use limit, which is a plain count. The value
    // field passes both signs, and redraw shows the one that fits the kind.
    if (before)
        row->addWidget(before);
    row->addWidget(field, 1);
    if (after)
        row->addWidget(after);
    column->addLayout(row);
    return box;
}

}  // namespace

// The draft and the container are held by reference, so both must outlive this widget. The setup
// calls come before the connection and the watches because those callbacks reach into widgets and
// chip holders that do not exist until then.
CampaignOfferFields::CampaignOfferFields(OfferDraft& draft, ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_draft(draft),
      m_container(container),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "CampaignOfferFields"))
{
    setObjectName(QStringLiteral("campaign-offer-fields"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    setupAmount(column);
    setupScope(column);
    setupLimits(column);
    connect(&m_draft, &OfferDraft::changed, this, &CampaignOfferFields::redraw);
    // The site feeds nothing but the category chips, so the text fields and the product chips are
    // left alone here.
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redrawCategories(view()); });
    // With no value to show, the offered list becomes empty. The chosen ids live in the draft and
    // are not touched, so they are still there when the products arrive.
    m_consumer.watch(productsListFutureProvider, [this](const AsyncValue<QList<Product>>& products) {
        const QList<Product>* loaded = products.valueOrNull();
        m_products = loaded ? offerProductChoices(*loaded) : QList<OfferProductChoice>{};
        redrawProducts(view());
    });
    // Draws the starting draft. The setup methods fill in the three number fields but set no
    // ticks, no last day text and no visibility.
    redraw();
}

void CampaignOfferFields::setupAmount(QVBoxLayout* column)
{
    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(8);
    auto* kinds = new QButtonGroup(this);
    m_percent = offerChoice(QStringLiteral("% off"), QStringLiteral("offer-kind-percent"), kinds, kindRow);
    m_amount = offerChoice(QStringLiteral("$ off"), QStringLiteral("offer-kind-amount"), kinds, kindRow);
    // The click signal comes from a press, not from setChecked, so redraw can check these chips
    // without writing to the draft again. The same holds for the other clicked connections in this
    // form.
    connect(m_percent, &QAbstractButton::clicked, this,
            [this] { m_draft.update([](OfferDraft& d) { d.kind = OfferKind::percent; }); });
    connect(m_amount, &QAbstractButton::clicked, this,
            [this] { m_draft.update([](OfferDraft& d) { d.kind = OfferKind::amount; }); });
    m_value = offerNumberField(QStringLiteral("offer-value"), Qt::ImhFormattedNumbersOnly);
    m_value->setText(m_draft.valueText);
    // textEdited reports typing and stays silent on setText, which keeps redraw from looping back
    // into the draft. The inner lambda borrows the text, so it is valid only while this call to
    // update runs.
    connect(m_value, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_draft.update([&text](OfferDraft& d) { d.valueText = text; }); });
    m_dollar = onlineText(QStringLiteral("$"), TextRole::bodyLarge);
    m_percentSign = onlineText(QStringLiteral("%"), TextRole::bodyLarge);
    kindRow->addSpacing(8);
    kindRow->addWidget(offerLabelledField(QStringLiteral("How much"), m_value, m_dollar, m_percentSign), 1);
    column->addLayout(kindRow);
}

void CampaignOfferFields::setupScope(QVBoxLayout* column)
{
    column->addWidget(onlineText(QStringLiteral("Off what"), TextRole::titleMedium));
    auto* scopeRow = new QHBoxLayout;
    scopeRow->setSpacing(8);
    auto* scopes = new QButtonGroup(this);
    m_wholeOrder = offerChoice(QStringLiteral("The whole order"), QStringLiteral("offer-scope-order"), scopes, scopeRow);
    m_someCategories =
        offerChoice(QStringLiteral("Some categories"), QStringLiteral("offer-scope-categories"), scopes, scopeRow);
    m_someProducts = offerChoice(QStringLiteral("Some products"), QStringLiteral("offer-scope-products"), scopes, scopeRow);
    scopeRow->addStretch(1);
    // A click changes the scope alone: categoryIds and productIds keep what they had. Going from
    // categories to products and back therefore finds the earlier category ticks again.
    for (const auto& [button, scope] : {std::pair{m_wholeOrder, OfferScope::order},
                                        std::pair{m_someCategories, OfferScope::categories},
                                        std::pair{m_someProducts, OfferScope::products}})
        connect(button, &QAbstractButton::clicked, this,
                [this, scope] { m_draft.update([scope](OfferDraft& d) { d.scope = scope; }); });
    column->addLayout(scopeRow);

    m_categoriesBox = new QWidget;
    auto* categoryFlow = new FlowLayout(8, 8, m_categoriesBox);
    categoryFlow->setContentsMargins(0, 0, 0, 0);
    // The holder works on an existing layout, so it can only be made now, which is why the member
    // is optional. redrawCategories uses it without a check and relies on this line having run.
    m_categoryFlow.emplace(categoryFlow);
    column->addWidget(m_categoriesBox);
    m_productsBox = new QWidget;
    auto* productsColumn = new QVBoxLayout(m_productsBox);
    productsColumn->setContentsMargins(0, 0, 0, 0);
    // The chips get a widget and a flow layout of their own, so the holder can add and remove them
    // without touching the button below.
    auto* chips = new QWidget;
    auto* productFlow = new FlowLayout(8, 8, chips);
    productFlow->setContentsMargins(0, 0, 0, 0);
    m_productFlow.emplace(productFlow);
    productsColumn->addWidget(chips);
    m_chooseProducts = new QPushButton(posIcon(PosIcon::add, TextTone::ink), QStringLiteral("Choose products"));
    m_chooseProducts->setObjectName(QStringLiteral("offer-choose-products"));
    m_chooseProducts->setProperty("variant", "outlined");
    m_chooseProducts->setMinimumHeight(40);
    connect(m_chooseProducts, &QPushButton::clicked, this, [this] { m_tasks.start(pickProducts()); });
    productsColumn->addWidget(m_chooseProducts, 0, Qt::AlignLeft);
    column->addWidget(m_productsBox);
}

void CampaignOfferFields::setupLimits(QVBoxLayout* column)
{
    auto* limits = new QHBoxLayout;
    limits->setSpacing(12);
    m_minSpend = offerNumberField(QStringLiteral("offer-min-spend"), Qt::ImhFormattedNumbersOnly);
    m_minSpend->setText(m_draft.minSpendText);
    // Emptying the field writes an empty string to the draft, which is how an optional limit is
    // left out. The use limit works the same way.
    connect(m_minSpend, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_draft.update([&text](OfferDraft& d) { d.minSpendText = text; }); });
    m_maxUses = offerNumberField(QStringLiteral("offer-max-uses"), Qt::ImhDigitsOnly);
    m_maxUses->setText(m_draft.maxUsesText);
    connect(m_maxUses, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_draft.update([&text](OfferDraft& d) { d.maxUsesText = text; }); });
    limits->addWidget(offerLabelledField(QStringLiteral("Only on orders over (optional)"), m_minSpend,
                                         onlineText(QStringLiteral("$"), TextRole::bodyLarge)),
                      1);
    limits->addWidget(offerLabelledField(QStringLiteral("Stops after this many uses (optional)"), m_maxUses, nullptr), 1);
    column->addLayout(limits);

    auto* dayRow = new QHBoxLayout;
    dayRow->setSpacing(4);
    m_lastDay = new QPushButton;
    m_lastDay->setObjectName(QStringLiteral("offer-last-day"));
    m_lastDay->setProperty("variant", "outlined");
    m_lastDay->setMinimumHeight(40);
    // The button has no text yet: redraw sets it from the view, for a chosen day as well as for
    // none.
    connect(m_lastDay, &QPushButton::clicked, this, [this] { m_tasks.start(pickLastDay()); });
    m_clearLastDay = new QToolButton;
    m_clearLastDay->setObjectName(QStringLiteral("offer-clear-last-day"));
    m_clearLastDay->setIcon(posIcon(PosIcon::close, TextTone::muted));
    m_clearLastDay->setToolTip(QStringLiteral("No end date"));
    m_clearLastDay->setAutoRaise(true);
    m_clearLastDay->setMinimumSize(40, 40);
    connect(m_clearLastDay, &QToolButton::clicked, this,
            [this] { m_draft.update([](OfferDraft& d) { d.lastDay.reset(); }); });
    dayRow->addWidget(m_lastDay);
    dayRow->addWidget(m_clearLastDay);
    dayRow->addStretch(1);
    column->addLayout(dayRow);

    m_onePer = new QCheckBox(QStringLiteral("Each customer can use it once"));
    m_onePer->setObjectName(QStringLiteral("offer-one-per"));
    // The signal carries the state after the click, so it can be stored as it is.
    connect(m_onePer, &QCheckBox::clicked, this,
            [this](bool ticked) { m_draft.update([ticked](OfferDraft& d) { d.onePer = ticked; }); });
    column->addWidget(m_onePer);
    column->addWidget(onlineText(QStringLiteral("Online, we go by the phone number or email they give at checkout."),
                                 TextRole::bodySmall, TextTone::muted));
}

// Members go in reverse order: m_tasks first, then m_consumer, then the chip holders. The child
// widgets go last, in the QWidget destructor, so they are still there while the tasks and watches
// end.
CampaignOfferFields::~CampaignOfferFields() = default;

QAbstractButton* CampaignOfferFields::kindButton(OfferKind kind) const
{
    return kind == OfferKind::percent ? m_percent : m_amount;
}

QAbstractButton* CampaignOfferFields::scopeButton(OfferScope scope) const
{
    switch (scope) {
    case OfferScope::order:
        return m_wholeOrder;
    case OfferScope::categories:
        return m_someCategories;
    case OfferScope::products:
        return m_someProducts;
    }
    // Reached by a value the switch does not list; such a scope counts as the whole order, so
    // callers get a button and not null.
    return m_wholeOrder;
}

// Put together afresh on each call from the draft, the site and the offered products, so there is
// no stored copy to keep in step. Without a site that yields categories the list is empty. Reading
// the provider does not subscribe to it; the watch in the constructor does that.
OfferFieldsView CampaignOfferFields::view() const
{
    return OfferFieldsView::of(m_draft,
                               siteCategories(m_container.read(currentSiteProvider)).value_or(QList<Category>{}),
                               m_products);
}

// Runs on each change of the draft, including those made by this form's own controls. One view
// serves the whole pass, so the visible boxes and both sets of chips agree with each other.
void CampaignOfferFields::redraw()
{
    const OfferFieldsView shown = view();
    // An exclusive group refuses to uncheck its checked button. Going from percent to amount, the
    // first line therefore does nothing, and the second checks m_amount, which unchecks m_percent.
    // Both lines are needed to cover both directions.
    m_percent->setChecked(shown.percent);
    m_amount->setChecked(!shown.percent);
    m_dollar->setVisible(!shown.percent);
    m_percentSign->setVisible(shown.percent);
    scopeButton(m_draft.scope)->setChecked(true);
    m_categoriesBox->setVisible(shown.showsCategories);
    m_productsBox->setVisible(shown.showsProducts);
    // The text fields hold their own text; only a change from elsewhere is written back.
    if (m_value->text() != m_draft.valueText)
        m_value->setText(m_draft.valueText);
    // Setting equal text would still move the cursor to the end. Type 5 after the 2 in "20": the
    // draft already holds "250" when redraw comes, so the field is left alone and the cursor stays
    // between 5 and 0.
    if (m_minSpend->text() != m_draft.minSpendText)
        m_minSpend->setText(m_draft.minSpendText);
    if (m_maxUses->text() != m_draft.maxUsesText)
        m_maxUses->setText(m_draft.maxUsesText);
    m_lastDay->setText(shown.lastDayText);
    m_clearLastDay->setVisible(shown.showsClearLastDay);
    m_onePer->setChecked(m_draft.onePer);
    redrawCategories(shown);
    redrawProducts(shown);
}

// The holder is given the ids in view order and calls the lambda to build a chip for an id. That
// chip starts without a name or a tick, since the loop below sets both on kept and new chips
// alike.
void CampaignOfferFields::redrawCategories(const OfferFieldsView& view)
{
    QStringList ids;
    for (const OfferChipLook& category : view.categories)
        ids.append(category.id);
    m_categoryChips = m_categoryFlow->set(ids, [this](const QString& id) -> QAbstractButton* {
        auto* chip = new PosChip(QString());
        chip->setObjectName(QStringLiteral("offer-category-") + id);
        chip->setCheckable(true);
        // The id is copied into the handler because the reference passed in need not last as long
        // as the chip. Removing before adding keeps an id from standing twice: with a and b
        // chosen, ticking c gives a, b, c, and unticking a then gives b, c.
        connect(chip, &QAbstractButton::clicked, this, [this, id](bool chosen) {
            m_draft.update([&](OfferDraft& d) {
                d.categoryIds.removeAll(id);
                if (chosen)
                    d.categoryIds.append(id);
            });
        });
        return chip;
    });
    // Pairs chips and categories by position, so it depends on the holder giving back one chip per
    // id, in the order of ids.
    for (qsizetype i = 0; i < view.categories.size(); ++i) {
        m_categoryChips[i]->setText(view.categories[i].name);
        m_categoryChips[i]->setChecked(view.categories[i].chosen);
    }
}

// These chips stand for products already chosen, so they cannot be checked: a click takes the id
// out of the draft, and the redraw that follows passes a list without it. The name map is borrowed
// by the building lambda and needs to last only for the call to set.
void CampaignOfferFields::redrawProducts(const OfferFieldsView& view)
{
    QStringList ids;
    QHash<QString, QString> names;
    for (const OfferChipLook& product : view.products) {
        ids.append(product.id);
        names.insert(product.id, product.name);
    }
    // A chip's own click takes it away: it goes once that click has run.
    m_productChips = m_productFlow->set(ids, [this, &names](const QString& id) -> QAbstractButton* {
        auto* chip = new QPushButton(posIcon(PosIcon::close, TextTone::muted), names.value(id));
        chip->setObjectName(QStringLiteral("offer-product-") + id);
        chip->setProperty("variant", "tonal");
        chip->setLayoutDirection(Qt::RightToLeft);   // the remove mark after the name
        chip->setToolTip(QStringLiteral("Remove"));
        connect(chip, &QPushButton::clicked, this,
                [this, id] { m_draft.update([&id](OfferDraft& d) { d.productIds.removeAll(id); }); });
        return chip;
    });
}

QCoro::Task<void> CampaignOfferFields::pickLastDay()
{
    // The token is copied into the coroutine before the wait, so it can be asked afterwards even
    // if this widget has gone.
    const CancellationToken shown = m_tasks.token();
    const QDate today = m_container.read(clockProvider).now().date();
    // Opens on the day already set, or on today if there is none. The furthest day passed is 1
    // January two calendar years on: any today in 2030 gives 1 January 2032.
    const std::optional<QDate> picked = co_await pickDay(this, m_draft.lastDay.value_or(today), today,
                                                         QDate(today.year() + 2, 1, 1), QStringLiteral("offer-last-day-picker"));
    // The token is checked before any member is touched. If no day came back, the draft keeps the
    // one it had.
    if (shown.isCancelled() || !picked)
        co_return;
    m_draft.update([&picked](OfferDraft& d) { d.lastDay = *picked; });
}

QCoro::Task<void> CampaignOfferFields::pickProducts()
{
    const CancellationToken shown = m_tasks.token();
    // The dialog works on its own copies of the products and ids, so its ticks reach the draft
    // only through Done. It deletes itself on closing and can also go with the window, so a
    // guarded pointer is held.
    QPointer<OfferProductPicker> picker = new OfferProductPicker(m_products, m_draft.productIds, window());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(picker, shown);
    // Cancelling or closing the dialog leaves the draft as it was. The pointer is tested too,
    // because the choice is read from the dialog itself.
    if (shown.isCancelled() || answer != QDialog::Accepted || !picker)
        co_return;
    const QStringList chosen = picker->chosen();
    m_draft.update([&chosen](OfferDraft& d) { d.productIds = chosen; });
}

OfferProductPicker::OfferProductPicker(const QList<OfferProductChoice>& products, const QStringList& chosen,
                                       QWidget* parent)
    : QDialog(parent), m_products(products), m_chosen(chosen)
{
    setObjectName(QStringLiteral("offer-product-picker"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Which products?"), 360);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("offer-product-search"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    addFieldIcon(m_search, posIcon(PosIcon::search, TextTone::muted), QLineEdit::LeadingPosition);
    // textChanged also fires for text set by code, so the rows follow the search field however it
    // is changed.
    connect(m_search, &QLineEdit::textChanged, this, &OfferProductPicker::fill);
    frame.content->addWidget(m_search);
    frame.content->addWidget(onlineText(QStringLiteral("Only products shown online."), TextRole::bodySmall,
                                             TextTone::muted));
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The boxes sit in an inner layout, apart from the stretch that keeps a short list at the top,
    // so the holder and rows() deal with boxes alone.
    m_list = new QVBoxLayout;
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    m_boxes.emplace(m_list);
    column->addLayout(m_list);
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);
    // A fixed size keeps the dialog from jumping as the search shortens or lengthens the list.
    scroll->setFixedSize(360, 300);
    frame.content->addWidget(scroll);
    QPushButton* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("offer-picker-cancel"),
                                            SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_done = setupDialogButton(QStringLiteral("Done"), QStringLiteral("offer-picker-done"), SetupButtonLook::filled);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(m_done);
    fill();
}

// Read from the layout on each call, so the result follows the last fill and is in display order.
// Items that hold no check box are skipped.
QList<QCheckBox*> OfferProductPicker::rows() const
{
    QList<QCheckBox*> boxes;
    for (int i = 0; i < m_list->count(); ++i)
        if (auto* box = qobject_cast<QCheckBox*>(m_list->itemAt(i)->widget()))
            boxes.append(box);
    return boxes;
}

// The ticks live in m_chosen, not in the boxes. Tick a product, search for something that hides
// it, then clear the search: its box is ticked again because the id never left m_chosen.
void OfferProductPicker::fill()
{
    QStringList shown;
    QHash<QString, QString> names;
    for (const OfferProductChoice& product : offerPickerRows(m_products, m_search->text())) {
        shown.append(product.id);
        names.insert(product.id, product.name);
    }
    m_boxes->set(shown, [this, &names](const QString& id) {
        auto* box = new QCheckBox(names.value(id));
        box->setObjectName(QStringLiteral("offer-pick-") + id);
        // Set before the handler is connected. Otherwise building a ticked box would run the
        // handler and move its id to the end of m_chosen.
        box->setChecked(m_chosen.contains(id));
        connect(box, &QCheckBox::toggled, this, [this, id](bool ticked) {
            // Keeps each ticked id once, in the order of ticking: from a, b, unticking a and
            // ticking it again gives b, a.
            m_chosen.removeAll(id);
            if (ticked)
                m_chosen.append(id);
        });
        return box;
    });
}

}  // namespace brelvo
