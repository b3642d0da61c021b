/*
 * Links a delivery and its food-safety check through one stored value, the record id in the
 * delivery's checkEntryId. From the delivery's side, a row picks a form, opens its entry page with
 * starting answers and hands the filed record's id to a callback. From the record's side, a tile
 * opens the delivery that carries the record's id, or starts one and saves the id on it. A third
 * widget matches the entered supplier against the supplier list and shows certificate warnings.
 * The widgets build their labels once and fill them in redraw(), which provider watches run.
 */
#include "features/inventory/ui/receiving/receiving_link.h"

#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "utils/error_handlers.h"
#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/supplier_checks.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimeZone>
#include <QPushButton>

#include <algorithm>

namespace brelvo {

namespace {

// Element id of the invoice number in a form. receivingPrefill() looks for it first and
// invoiceIn() reads an answer under this id alone, so the two must keep sharing it.
const QString kDeliveryRef = QStringLiteral("delivery_ref");

// Plain pointers into the row's widgets, which the owner widget holds through Qt parenthood; the
// layout is included so that callers can append what goes at the right end.
struct LinkRow {
    QLabel* icon;
    QLabel* title;
    QLabel* subtitle;
    QHBoxLayout* row;
};

// The labels are created without a parent and become children of the owner once their layouts are
// attached to the one installed on it, so nothing here needs deleting by hand.
LinkRow linkRow(QWidget* owner)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setFixedSize(24, 24);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel;
    title->setWordWrap(true);
    setTextRole(title, TextRole::bodyLarge, TextTone::ink, QFont::Medium);
    auto* subtitle = new QLabel;
    subtitle->setWordWrap(true);
    setTextRole(subtitle, TextRole::bodySmall, TextTone::muted);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // Stretch 1 gives the texts the spare width, which keeps whatever the caller appends at the
    // right edge.
    row->addLayout(texts, 1);
    return {icon, title, subtitle, row};
}

QLabel* chevron()
{
    auto* label = new QLabel;
    label->setPixmap(posIcon(PosIcon::chevronRight, TextTone::muted).pixmap(20, 20));
    return label;
}

// A number, a null, a missing answer or a string of spaces all count as no answer.
bool isTextAnswer(const QJsonValue& value)
{
    return value.isString() && !value.toString().trimmed().isEmpty();
}

}  // namespace

std::optional<FoodSafetyForm> receivingForm(const QList<FoodSafetyForm>& forms)
{
    QList<FoodSafetyForm> candidates;
    for (const FoodSafetyForm& form : forms) {
        // The form must have a supplier field, since that is the answer receivingPrefill() fills
        // from the delivery.
        if (form.isActive && SupplierChecks::supplierField(form))
            candidates.append(form);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // Compares in lower case, so "deliveries" comes before "Receiving" although capitals sort
    // first in a plain comparison. The stable sort leaves names that differ only in case in their
    // list order, so redraw() and start() get the same form from the same list.
    std::stable_sort(candidates.begin(), candidates.end(), [](const FoodSafetyForm& a, const FoodSafetyForm& b) {
        return a.name.toLower() < b.name.toLower();
    });
    return candidates.first();
}

// The map is keyed by element id. An unknown or blank value gets no key at all, so the form never
// receives an empty string as a starting answer.
QVariantMap receivingPrefill(const FoodSafetyForm& form, const Purchase& delivery)
{
    const QList<FormElement> elements = form.allElements();
    std::optional<FormElement> invoiceField;
    // The exact id is searched through the whole form before labels are tried. A text field
    // labelled "Invoice date" near the top therefore doesn't win over a "delivery_ref" field
    // further down.
    for (const FormElement& element : elements) {
        if (element.id == kDeliveryRef && element.type == FieldType::text) {
            invoiceField = element;
            break;
        }
    }
    if (!invoiceField) {
        for (const FormElement& element : elements) {
            // Fallback for forms without that id: the first text field whose label contains
            // "invoice" in any case, so "Supplier Invoice No" matches.
            if (element.type == FieldType::text && element.label.toLower().contains(QStringLiteral("invoice"))) {
                invoiceField = element;
                break;
            }
        }
    }
    QVariantMap prefill;
    const QString supplier = delivery.supplier.value_or(QString()).trimmed();
    if (const std::optional<FormElement> field = SupplierChecks::supplierField(form); field && !supplier.isEmpty())
        prefill.insert(field->id, supplier);
    // Trimmed before the test, so " A12 " is filled in as "A12" and "  " is left out.
    const QString number = delivery.invoiceNumber.value_or(QString()).trimmed();
    if (invoiceField && !number.isEmpty())
        prefill.insert(invoiceField->id, number);
    return prefill;
}

std::optional<QString> invoiceIn(const FormEntry& record)
{
    const QJsonValue value = record.fieldValues.value(kDeliveryRef);
    // An answer stored as a JSON number, such as 1042, is refused here and not turned into text.
    if (!isTextAnswer(value))
        return std::nullopt;
    return value.toString().trimmed();
}

// The checks go from general to specific, and the first that applies decides. Say supplier A has
// one document and B has none: picking B warns that no certificate is on file, but if A had none
// either, nothing would be shown. The matched pointer may be null, which means the name isn't in
// the list.
std::optional<QString> certificateWarning(const QList<Supplier>& suppliers, const Supplier* matched,
                                          const std::optional<QString>& value, const QDateTime& now)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    // Looks at the whole list, archived suppliers included. As long as no supplier has a document,
    // a missing one is not worth a warning for anyone.
    const bool anyOnFile = std::any_of(suppliers.begin(), suppliers.end(),
                                       [](const Supplier& supplier) { return !supplier.documents.isEmpty(); });
    if (!anyOnFile)
        return std::nullopt;
    const QString name = matched ? matched->name : value->trimmed();
    if (!matched)
        return QStringLiteral("No certificate on file for ") + name + QStringLiteral(" yet.");
    if (matched->documents.isEmpty())
        return QStringLiteral("No certificate on file for ") + name + QStringLiteral(".");
    // Must come after the empty-list test: a supplier without documents has no current ones
    // either, and would be reported as expired.
    if (matched->currentDocuments(now).isEmpty())
        return QStringLiteral("The certificate on file for ") + name + QStringLiteral(" has expired.");
    return std::nullopt;
}

// The record id is taken by value because the coroutine still needs it after the wait. The
// repository is only referenced, so it has to outlive the call.
QCoro::Task<std::optional<Purchase>> deliveryLinkedTo(PurchasesRepository& deliveries, QString recordId)
{
    // Every delivery the site ever started: a check linked to one older than the recent list
    // must not book its goods a second time.
    const QList<Purchase> all = co_await deliveries.since(QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()));
    for (const Purchase& delivery : all) {
        // A delivery without a check has an unset id, which equals no string, not even an empty
        // one. The first match is returned.
        if (delivery.checkEntryId == recordId)
            co_return Purchase(delivery);
    }
    co_return std::nullopt;
}

// ---- the delivery page's row ----

ReceivingCheckRow::ReceivingCheckRow(ProviderContainer& container, Purchase delivery,
                                     std::function<void(const QString&)> onFiled, QWidget* parent)
    : QWidget(parent), m_container(container), m_delivery(std::move(delivery)), m_onFiled(std::move(onFiled)),
      m_consumer(container), m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ReceivingCheckRow"); })
{
    const LinkRow row = linkRow(this);
    m_icon = row.icon;
    m_title = row.title;
    m_subtitle = row.subtitle;
    m_start = new QPushButton(QStringLiteral("Do it now"));
    m_start->setObjectName(QStringLiteral("receiving-check-start"));
    m_start->setProperty("variant", "tonal");
    m_start->setMinimumHeight(40);
    // The button and the chevron share the right end; redraw() shows one and hides the other.
    row.row->addWidget(m_start, 0, Qt::AlignVCenter);
    m_chevron = chevron();
    row.row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    connect(m_start, &QPushButton::clicked, this, [this] { start(); });
    // The labels stay empty until this watch or setDelivery() runs redraw(). The callback ignores
    // its argument because redraw() reads the provider itself, which lets both callers use the
    // same path.
    m_consumer.watch(formsProvider, [this](const auto&) { redraw(); });
}

// The row doesn't write checkEntryId itself: runStart() only reports the new id, and the row turns
// to "done" when its owner passes in the updated delivery here.
void ReceivingCheckRow::setDelivery(Purchase delivery)
{
    m_delivery = std::move(delivery);
    redraw();
}

void ReceivingCheckRow::redraw()
{
    // Decided before the forms are looked at, so a finished check stays visible while the forms
    // are loading or after the site's receiving form has been switched off.
    if (m_delivery.checkEntryId) {
        setObjectName(QStringLiteral("receiving-check-done"));
        m_icon->setPixmap(posIcon(PosIcon::verified, TextTone::statusPass).pixmap(24, 24));
        m_title->setText(QStringLiteral("Receiving check done"));
        m_subtitle->hide();
        m_start->hide();
        m_chevron->show();
        setVisible(true);
        return;
    }
    // A null pointer means the forms have no value yet. The row is then hidden, just as when no
    // form fits.
    const QList<FoodSafetyForm>* forms = m_container.read(formsProvider).valueOrNull();
    const std::optional<FoodSafetyForm> form = forms ? receivingForm(*forms) : std::nullopt;
    setVisible(form.has_value());
    if (!form)
        return;
    setObjectName(QStringLiteral("receiving-check-todo"));
    m_icon->setPixmap(posIcon(PosIcon::notes, TextTone::accent).pixmap(24, 24));
    m_title->setText(QStringLiteral("Receiving check"));
    m_subtitle->setText(QStringLiteral("Temperature and condition, for your food safety records."));
    m_subtitle->show();
    m_start->show();
    m_chevron->hide();
}

void ReceivingCheckRow::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a linked row reacts to a click on its surface, opening the filed record. Before that
    // the button is the one way in.
    if (m_delivery.checkEntryId)
        m_container.read(appRouterProvider)
            .pushNamed(routeName(AppRoute::foodSafetyFormEntryDetail), {{QStringLiteral("entryId"), *m_delivery.checkEntryId}});
}

// Chooses the form again instead of keeping the one redraw() found, as the list may have changed
// since. Being public, it also has to cope with no form and with a check already linked.
void ReceivingCheckRow::start()
{
    const QList<FoodSafetyForm>* forms = m_container.read(formsProvider).valueOrNull();
    const std::optional<FoodSafetyForm> form = forms ? receivingForm(*forms) : std::nullopt;
    if (!form || m_delivery.checkEntryId)
        return;
    m_tasks.start(runStart(*form, receivingPrefill(*form, m_delivery)));
}

// Form and answers are taken by value, since start() returns and its locals end while the entry
// page is still open.
QCoro::Task<void> ReceivingCheckRow::runStart(FoodSafetyForm form, QVariantMap prefill)
{
    // Taken before the wait, because the row may be destroyed while the page is open. After the
    // wait the token must be tested before any member is touched.
    const CancellationToken alive = m_tasks.token();
    const std::optional<QVariant> filed = co_await m_container.read(appRouterProvider)
                                              .pushNamedForResult(routeName(AppRoute::foodSafetyFormEntry),
                                                                  {{QStringLiteral("formId"), form.id}}, {}, prefill);
    // A page closed without a result, or with an empty id, reports nothing and leaves the row as
    // it was.
    if (!alive || !filed || filed->toString().isEmpty())
        co_return;
    if (m_onFiled)
        m_onFiled(filed->toString());
}

// ---- the record page's tile ----

BookIntoStockTile::BookIntoStockTile(ProviderContainer& container, FormEntry record, QWidget* parent)
    : QWidget(parent), m_container(container), m_record(std::move(record)), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "BookIntoStockTile"); })
{
    const LinkRow row = linkRow(this);
    m_icon = row.icon;
    m_title = row.title;
    m_subtitle = row.subtitle;
    row.row->addWidget(chevron(), 0, Qt::AlignVCenter);
    // An unfinished record, or one without a supplier name, leaves this unset. The constructor
    // then returns before the watch, so redraw() never runs and the tile stays hidden. That is why
    // redraw() can dereference m_supplier without a test.
    m_supplier = m_record.isComplete ? SupplierChecks::supplierNameIn(m_record) : std::nullopt;
    setVisible(false);
    if (!m_supplier)
        return;
    m_consumer.watch(recentPurchasesFutureProvider, [this](const auto&) { redraw(); });
}

// Searches the recent purchases only. A record linked to an older delivery still shows "Book into
// stock", but book() searches the full list before it starts anything.
void BookIntoStockTile::redraw()
{
    const QList<Purchase>* recent = m_container.read(recentPurchasesFutureProvider).valueOrNull();
    if (!recent) {
        setVisible(false);
        return;
    }
    // Cleared first, so a link that is no longer in the list doesn't survive from the last run.
    // The delivery is copied because the list belongs to the provider and may be replaced.
    m_linked.reset();
    for (const Purchase& delivery : *recent) {
        if (delivery.checkEntryId == m_record.id) {
            m_linked = delivery;
            break;
        }
    }
    setVisible(true);
    if (m_linked) {
        setObjectName(QStringLiteral("book-into-stock-done"));
        m_icon->setPixmap(posIcon(PosIcon::inventory, TextTone::statusPass).pixmap(24, 24));
        m_title->setText(m_linked->isReceived() ? QStringLiteral("In stock") : QStringLiteral("Delivery started"));
        m_subtitle->hide();
        return;
    }
    setObjectName(QStringLiteral("book-into-stock"));
    m_icon->setPixmap(posIcon(PosIcon::inventory, TextTone::accent).pixmap(24, 24));
    m_title->setText(QStringLiteral("Book into stock"));
    m_subtitle->setText(QStringLiteral("Start a delivery from ") + *m_supplier);
    m_subtitle->show();
}

void BookIntoStockTile::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    tap();
}

void BookIntoStockTile::tap()
{
    if (!isVisible() && !m_linked && !m_supplier)
        return;
    // A known link goes straight to its delivery, without asking the repositories.
    if (m_linked) {
        m_container.read(appRouterProvider)
            .pushNamed(routeName(AppRoute::inventoryReceiveSession), {{QStringLiteral("id"), m_linked->id}});
        return;
    }
    if (m_supplier)
        m_tasks.start(book(*m_supplier));
}

// Runs on through the container, not the tile: the page may close meanwhile, and the delivery
// still opens. The router is read afresh at the end, as a new session makes a new one.
QCoro::Task<void> BookIntoStockTile::book(QString supplierName)
{
    // What is needed after the first wait is copied into locals here, since the tile and its
    // members may be gone by then.
    ProviderContainer& container = m_container;
    const QString recordId = m_record.id;
    const std::optional<QString> invoice = invoiceIn(m_record);
    // This token comes from the app's tasks, not from m_tasks, so closing the page doesn't stop
    // the booking. It is tested after each wait before the container is used again.
    const CancellationToken session = container.read(appTasksProvider).token();
    PurchasesRepository& deliveries = container.read(purchasesRepositoryProvider);
    // Searched before anything is created, so a record that already has a delivery leads to that
    // one.
    std::optional<Purchase> opened = co_await deliveryLinkedTo(deliveries, recordId);
    if (!session)
        co_return;
    if (!opened) {
        const Supplier supplier = co_await container.read(suppliersRepositoryProvider).findOrCreate(supplierName);
        if (!session)
            co_return;
        Purchase started = co_await container.read(purchasesRepositoryProvider).start(supplier);
        if (!session)
            co_return;
        // Fields are passed as functions so that "not given" (an empty function) differs from "set
        // to none" (a function returning no value). Without an invoice number the empty function
        // is passed. The lambdas capture copies.
        started = started.copyWith({.checkEntryId = [recordId] { return std::optional<QString>(recordId); },
                                    .invoiceNumber = invoice ? std::function<std::optional<QString>()>(
                                                                   [invoice] { return invoice; })
                                                             : std::function<std::optional<QString>()>()});
        // The saved delivery is the one that carries the record id, which later searches by
        // deliveryLinkedTo() rely on.
        opened = co_await container.read(purchasesRepositoryProvider).save(std::move(started));
        if (!session)
            co_return;
    }
    container.read(appRouterProvider)
        .pushNamed(routeName(AppRoute::inventoryReceiveSession), {{QStringLiteral("id"), opened->id}});
}

// ---- the supplier field ----

SupplierPickField::SupplierPickField(ProviderContainer& container, SupplierPickFieldInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(container), m_inputs(std::move(inputs)), m_consumer(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Keeps the pick field's place above the error and the warning, because redraw() replaces the
    // field with a new one each time.
    m_holder = new QWidget;
    auto* holder = new QVBoxLayout(m_holder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_holder);
    m_error = new QLabel;
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::bodySmall, TextTone::danger);
    column->addWidget(m_error);
    m_warning = new QLabel;
    m_warning->setObjectName(QStringLiteral("supplier-no-certificate"));
    m_warning->setWordWrap(true);
    setTextRole(m_warning, TextRole::bodySmall, TextTone::statusActionRequired);
    column->addWidget(m_warning);
    m_consumer.watch(suppliersListFutureProvider, [this](const auto&) { redraw(); });
}

void SupplierPickField::redraw()
{
    const QList<Supplier>* loaded = m_container.read(suppliersListFutureProvider).valueOrNull();
    // While the list is loading the field is still built, with no options. An empty list also
    // yields no certificate warning.
    const QList<Supplier> suppliers = loaded ? *loaded : QList<Supplier>{};
    // Points into the local list above, so it must not be kept beyond this call.
    const Supplier* matched = nullptr;
    QStringList names;
    for (const Supplier& supplier : suppliers) {
        // The first supplier that answers to the value wins. Archived ones can match, so an old
        // answer still gets its name and certificate check, but they aren't offered as options
        // below.
        if (!matched && supplier.answersTo(m_inputs.value))
            matched = &supplier;
        if (!supplier.archived)
            names.append(supplier.name);
    }
    // Deleted on return to the event loop and not at once, so redraw() can run from one of the
    // field's own handlers without destroying it midway.
    if (m_field)
        m_field->deleteLater();
    // A match shows the supplier's stored name in place of the spelling in the answer; an
    // unmatched value is shown as it is.
    m_field = new PickOrAddField(PickOrAddFieldInputs{.label = m_inputs.label,
                                                      .options = names,
                                                      .value = matched ? std::optional(matched->name) : m_inputs.value,
                                                      .onChanged = m_inputs.onChanged,
                                                      .addDialogTitle = QStringLiteral("New supplier"),
                                                      .enabled = true,
                                                      .key = m_inputs.key});
    m_holder->layout()->addWidget(m_field);
    m_error->setVisible(m_inputs.error.has_value());
    m_error->setText(m_inputs.error.value_or(QString()));
    // Certificates are judged at the moment of this redraw, with the same match the field shows.
    const std::optional<QString> warning =
        certificateWarning(suppliers, matched, m_inputs.value, m_container.read(clockProvider).now());
    m_warning->setVisible(warning.has_value());
    m_warning->setText(warning.value_or(QString()));
}

}  // namespace brelvo
