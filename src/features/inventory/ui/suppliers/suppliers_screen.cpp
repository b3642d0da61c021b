/*
 * Shows the suppliers as two lists, in use and archived, inside a scrolling screen with a floating
 * add button. The screen's async view watches the supplier provider and builds a SuppliersListBody
 * for the loaded data, which takes its list through setData(). The body passes the full list to
 * the tidy card and splits it into rows in redraw(). Row taps and the add button both end in
 * SuppliersScreen::open(), which chooses the route by the side the screen serves.
 */
#include "features/inventory/ui/suppliers/suppliers_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/responsive_center.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "core/app_tasks.h"
#include "features/inventory/ui/suppliers/supplier_tidy_card.h"
#include "features/inventory/ui/suppliers/supplier_tidy_sheet.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace brelvo {

namespace {

// Put in front of the supplier id to form a row key and cut off again when the row is tapped, so
// both places have to use this same constant.
const QString kSupplierRowPrefix = QStringLiteral("supplier-row-");

}  // namespace

StockRowLook supplierRow(const Supplier& supplier, bool anyDocuments, const QDateTime& now)
{
    QStringList subtitle;
    // Missing and empty parts are skipped, so the join below leaves no stray separator: a supplier
    // with only a phone number shows that number alone.
    for (const std::optional<QString>& part : {supplier.contactName, supplier.phone})
        if (part && !part->isEmpty())
            subtitle.append(*part);
    // When nobody in the list has a document, the certificate text is left out entirely instead of
    // marking every row "No certificate".
    if (anyDocuments) {
        if (supplier.documents.isEmpty())
            subtitle.append(QStringLiteral("No certificate"));
        else if (!supplier.currentDocuments(now).isEmpty())
            subtitle.append(QStringLiteral("Certificate in date"));
        else
            subtitle.append(QStringLiteral("Certificate expired"));
    }
    return StockRowLook{.key = kSupplierRowPrefix + supplier.id,
                        .title = supplier.name,
                        .titleTone = supplier.archived ? RowTone::muted : RowTone::ink,
                        .subtitle = subtitle.join(QStringLiteral(" · ")),
                        .chevron = true};
}

SuppliersListBody::SuppliersListBody(ProviderContainer& container, std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("suppliers-body"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tidySlot = new QWidget;
    m_tidySlot->setObjectName(QStringLiteral("suppliers-tidy-slot"));
    auto* tidy = new QVBoxLayout(m_tidySlot);
    tidy->setContentsMargins(0, 0, 0, 0);
    m_tidyCard = new SupplierTidyCard(m_container, [this](const QList<NameGroup>& groups) {
        // Started on the app's tasks and not on one owned by this body, so the sheet's coroutine
        // does not depend on the list staying on screen. The groups are copied into that
        // coroutine, because the card replaces its own list on each redraw.
        m_container.read(appTasksProvider).start(showSupplierTidySheet(m_container, this, groups));
    });
    tidy->addWidget(m_tidyCard);
    column->addWidget(m_tidySlot);
    // Turns a row key back into an id: "supplier-row-42" opens "42". Both lists share this
    // handler, so archived suppliers open in the same way.
    const auto opened = [open](const QString& key) { open(key.mid(kSupplierRowPrefix.size())); };
    m_empty = new QLabel(QStringLiteral("No suppliers yet. Add one here, or type a new name on a delivery or a receiving check."));
    m_empty->setObjectName(QStringLiteral("suppliers-empty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(96);
    setTextRole(m_empty, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(m_empty);
    m_active = new StockRowList(opened);
    m_active->setObjectName(QStringLiteral("suppliers-list"));
    m_active->setFitsRows(true);
    column->addWidget(m_active);
    column->addSpacing(16);
    m_showArchived = new QPushButton;
    m_showArchived->setObjectName(QStringLiteral("suppliers-show-archived"));
    m_showArchived->setProperty("variant", "text");
    m_showArchived->setMinimumHeight(48);
    connect(m_showArchived, &QPushButton::clicked, this, [this] {
        // Only flips the flag; redraw() then sets the button's text and fills or empties the
        // archived list to match. The flag is kept when new data arrives, so an opened archive
        // stays open.
        m_showingArchived = !m_showingArchived;
        redraw();
    });
    column->addWidget(m_showArchived, 0, Qt::AlignLeft);
    m_archived = new StockRowList(opened);
    m_archived->setObjectName(QStringLiteral("suppliers-archived-list"));
    m_archived->setFitsRows(true);
    column->addWidget(m_archived);
    column->addSpacing(64);
    column->addStretch(1);
}

// The constructor leaves the lists empty and the archive button without text, so the body shows
// its real state only after this call. The card gets the list unsplit, archived suppliers
// included.
void SuppliersListBody::setData(const QList<Supplier>& suppliers)
{
    m_suppliers = suppliers;
    m_tidyCard->setSuppliers(suppliers);
    redraw();
}

void SuppliersListBody::redraw()
{
    // Read once, so that every row judges its certificates against the same moment.
    const QDateTime now = m_container.read(clockProvider).now();
    // Looks at archived suppliers too: a single document held by one of them makes the certificate
    // state appear on the active rows as well.
    const bool anyDocuments = std::any_of(m_suppliers.begin(), m_suppliers.end(),
                                          [](const Supplier& supplier) { return !supplier.documents.isEmpty(); });
    QList<StockRowLook> active;
    QList<StockRowLook> archived;
    for (const Supplier& supplier : std::as_const(m_suppliers))
        (supplier.archived ? archived : active).append(supplierRow(supplier, anyDocuments, now));
    m_active->setRows(active);
    m_active->setVisible(!active.isEmpty());
    // Follows the active rows only, so the note also appears when every supplier is archived; the
    // button for showing those is then still offered below it.
    m_empty->setVisible(active.isEmpty());
    m_showArchived->setVisible(!archived.isEmpty());
    // With 5 suppliers of which 2 are archived, the closed button reads "Show 2 you no longer
    // use".
    m_showArchived->setText(m_showingArchived ? QStringLiteral("Hide ones you no longer use")
                                              : QStringLiteral("Show %1 you no longer use").arg(archived.size()));
    // A closed archive is given no rows at all, and is hidden on the next line as well.
    m_archived->setRows(m_showingArchived ? archived : QList<StockRowLook>{});
    m_archived->setVisible(m_showingArchived && !archived.isEmpty());
    m_active->updateGeometry();
    m_archived->updateGeometry();
}

SuppliersScreen::SuppliersScreen(ProviderContainer& container, bool foodSafety, std::function<QWidget*(QWidget*)> leading,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_foodSafety(foodSafety), m_consumer(container)
{
    setObjectName(screens::suppliersScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Suppliers"), this));
    m_view = new AsyncDataView<QList<Supplier>>(
        [this] { return new SuppliersListBody(m_container, [this](const QString& id) { open(id); }); },
        &container.read(debugLoggerProvider), {}, [this](std::exception_ptr) -> QWidget* {
            // m_failure is a QPointer, so failure() gives null again once this label has been
            // destroyed.
            m_failure = new QLabel(QStringLiteral("Could not load suppliers"));
            m_failure->setObjectName(QStringLiteral("suppliers-failure"));
            m_failure->setAlignment(Qt::AlignCenter);
            setTextRole(m_failure, TextRole::bodyMedium, TextTone::muted);
            return m_failure;
        });
    m_view->setObjectName(QStringLiteral("suppliers-view"));
    auto* scroll = clearScrollArea(QString(), Qt::Vertical);
    scroll->setWidget(new ResponsiveCenter(m_view, 720, QMargins(16, 16, 16, 16)));
    outer->addWidget(scroll, 1);

    // Kept out of the layout so that it floats over the scrolling list; resizeEvent() gives it its
    // place.
    auto* fab = new FloatingActionButton(QStringLiteral("Add supplier"), this);
    fab->setObjectName(QStringLiteral("suppliers-add"));
    fab->setIcon(posIcon(PosIcon::add, TextTone::onAccent));
    connect(fab, &QAbstractButton::clicked, this, [this] { open(QStringLiteral("new")); });
    m_fab = fab;
    // Watching starts last, when the view already has its builders and its place in the screen.
    m_view->watch(m_consumer, suppliersListFutureProvider);
}

SuppliersListBody* SuppliersScreen::body() const
{
    // Null unless the view's present content is the list body, for instance while the failure
    // label is shown, so callers have to check the result.
    return qobject_cast<SuppliersListBody*>(static_cast<AsyncDataViewBase*>(m_view)->content());
}

void SuppliersScreen::open(const QString& id)
{
    // The id goes into the route as it stands, including the "new" that the add button sends.
    m_container.read(appRouterProvider)
        .pushNamed(routeName(m_foodSafety ? AppRoute::foodSafetySupplier : AppRoute::inventorySupplier), {{"id", id}});
}

void SuppliersScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_fab->sizeHint();
    // Pins the button 16 pixels from the right and bottom edges: on a screen 400 wide, a button
    // 120 wide starts at 400 - 120 - 16 = 264. raise() then keeps it above the scroll area.
    m_fab->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
    m_fab->raise();
}

}  // namespace brelvo
