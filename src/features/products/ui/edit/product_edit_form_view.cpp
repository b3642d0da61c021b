/*
 * Builds the widgets of the product form in the constructor and afterwards brings them up to date
 * from the shared `ProductEditForm`. Typing goes into that form, whose signals lead to redraw():
 * it refreshes the bar, header, sections and preview, then runs the steps the section builders
 * left in m_onRedraw. Flows that wait for a dialog or a store run as coroutines in m_tasks and
 * check a cancellation token after waiting, since the view may be gone by then. Save, delete,
 * "Cancel" and "Discard" end in closeScreen(), which sets m_closing and leaves the route in a
 * later turn of the event loop.
 */
#include "features/products/ui/edit/product_edit_form_view.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/product_image.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/text_buttons.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/products/model/system_products.h"
#include "features/products/services/product_edit_controller.h"
#include "features/products/services/product_form_hooks.h"
#include "features/products/services/product_form_save.h"
#include "features/products/ui/edit/copy_options_dialog.h"
#include "features/products/ui/edit/product_edit_hooks.h"
#include "features/products/ui/edit/product_edit_section.h"
#include "features/products/ui/edit/product_options_preview_panel.h"
#include "features/products/ui/edit/variants_section.h"
#include "features/products/ui/options/product_options_hooks.h"
#include "features/products/ui/widgets/product_image_gallery.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/area_go_from.h"
#include "utils/error_handlers.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

// "None", "1 group", "2 groups".
std::optional<QString> optionsSummaryOf(const QList<ProductOption>& groups)
{
    const qsizetype n = groups.size();
    if (n == 0)
        return QStringLiteral("None");
    return n == 1 ? QStringLiteral("1 group") : QString::number(n) + QStringLiteral(" groups");
}

// The sold rows: "None", "1 size", "2 sizes".
std::optional<QString> sizesSummaryOf(const QList<ProductVariant>& rows)
{
    // Rows that are not sold stay out of the count: three rows with one of them sold read "1
    // size", and rows without a sold one read "None".
    const int n = VariantEditing::soldCount(rows);
    if (n == 0)
        return QStringLiteral("None");
    return n == 1 ? QStringLiteral("1 size") : QString::number(n) + QStringLiteral(" sizes");
}

// The text wraps, so a long hint grows downwards instead of widening its column. Without a parent
// the label belongs to nobody until a layout takes it into a widget.
QLabel* smallText(const QString& text, TextTone tone, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    setTextRole(label, TextRole::bodySmall, tone);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The order in here matters: widgets first, then the signals and watches, then one full redraw().
// An exception that escapes a task ends in reportInterfaceError() under this class's name.
ProductEditFormView::ProductEditFormView(ProviderContainer& container, Product product, std::optional<QString> productId,
                                         Leading leading, QWidget* parent)
    : QWidget(parent), m_container(container),
      m_form(std::make_shared<ProductEditForm>(std::move(product), std::move(productId))),
      m_leading(std::move(leading)), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ProductEditFormView"); })
{
    setObjectName(QStringLiteral("product-edit-form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bar comes first because buildBody() hands m_bar to the page.
    column->addWidget(buildBar());
    column->addWidget(buildBody(), 1);

    // Connected once the widgets stand: redraw() uses m_headerImage, m_favorite and m_preview
    // without a null check, so a signal during building would meet null pointers.
    connect(m_form.get(), &ProductEditForm::changed, this, &ProductEditFormView::redraw);
    connect(m_form.get(), &ProductEditForm::previewChanged, this, &ProductEditFormView::redraw);
    // Copy and delete run through this controller. Its busy state swaps the form for the spinner,
    // and its failures are reported here, so runCopy() and runDelete() simply stop when they get
    // no result.
    m_consumer.watch(productEditControllerProvider, [this](const ProductEditState& state) {
        redrawBusy(state.isBusy());
        if (state.isFailed())
            m_tasks.start(showExceptionAlertDialog(this, QStringLiteral("Error"), state.error));
    });
    // The favourites load and change outside the form, so none of the form's signals would bring
    // the chip up to date.
    m_consumer.watch(productFavoritesProvider, [this](const AsyncValue<QStringList>&) { redraw(); });
    // The builders leave the "Unsaved" word, the error labels, the picture and the chip's state to
    // this first draw.
    redraw();
}

ProductEditFormView::~ProductEditFormView() = default;

void ProductEditFormView::setLoaded(Product product)
{
    m_form->setLoaded(std::move(product));
}

// A new product starts with the cursor in the name box. The event comes again when the view is
// shown after being hidden, and the focus then returns to the name.
void ProductEditFormView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_form->editing() && m_name && !m_form->readOnly())
        m_name->setFocus();
}

bool ProductEditFormView::eventFilter(QObject* watched, QEvent* event)
{
    // Without photos the picture takes no taps.
    if (watched == m_headerImage && !m_form->imageKeys().isEmpty()) {
        // Taking the press keeps it from the picture and from the widgets behind it; the viewer
        // opens on the release. The check for keys above also makes first() valid.
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            m_tasks.start(showProductImageViewer(m_container, this, m_form->imageKeys().first(), m_form->thumbB64()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// App bar ------------------------------------------------------------------------------------

QWidget* ProductEditFormView::buildBar()
{
    // Which buttons exist is settled here, and redraw() merely hides or disables them. A new
    // product gets "Cancel" and "Save"; an existing one that can be edited gets "Save" and the
    // full menu; an existing read-only one gets the menu with "Log wastage" alone.
    const bool editing = m_form->editing();
    // Without a `Leading` function the bar gets a null leading widget.
    m_bar = new AppBarFrame(m_leading ? m_leading(this) : nullptr,
                            editing ? QStringLiteral("Edit product") : QStringLiteral("New product"), this);
    m_unsaved = new QLabel(QStringLiteral("Unsaved"));
    m_unsaved->setObjectName(QStringLiteral("product-unsaved"));
    m_unsaved->setProperty("barNote", "warn");
    setTextRole(m_unsaved, TextRole::labelSmall);
    // A bar's own widgets show and hide by their actions: the word sits in a holder of its own.
    auto* unsavedHolder = new QWidget;
    auto* unsavedRow = new QHBoxLayout(unsavedHolder);
    unsavedRow->setContentsMargins(0, 0, 0, 0);
    unsavedRow->addWidget(m_unsaved);
    m_bar->addTrailing(unsavedHolder);
    if (!editing) {
        // A new product is left as Back leaves it, with the question when something was typed.
        auto* cancel = new ActionTextButton(QStringLiteral("Cancel"), [this] {
            // For a changed form mayClose() returns false and opens the question; "Discard" then
            // closes the screen from runDiscard().
            if (mayClose())
                closeScreen();
        });
        cancel->setObjectName(QStringLiteral("product-cancel"));
        m_bar->addTrailing(cancel);
    }
    // m_save stays null for a read-only product, which redraw() allows for.
    if (!m_form->readOnly()) {
        m_save = new ActionTextButton(QStringLiteral("Save"), [this] { submit(); });
        m_save->setObjectName(QStringLiteral("product-save"));
        m_bar->addTrailing(m_save);
    }
    if (editing) {
        m_more = new QToolButton;
        m_more->setObjectName(QStringLiteral("product-more"));
        m_more->setIcon(posIcon(PosIcon::moreVert, TextTone::barInk));
        m_more->setToolTip(QStringLiteral("More actions"));
        m_more->setPopupMode(QToolButton::InstantPopup);
        m_more->setAutoRaise(true);
        m_more->setProperty("menuArrow", false);
        auto* menu = new QMenu(m_more);
        // Labels and deletion are left out for a read-only product. m_deleteAction then stays
        // null, and redraw() checks for that.
        const bool system = m_form->readOnly();
        if (!system) {
            QAction* labels = menu->addAction(posIcon(PosIcon::sell, TextTone::ink), QStringLiteral("Print labels"));
            labels->setObjectName(QStringLiteral("product-labels"));
            connect(labels, &QAction::triggered, this, [this] { printLabels(); });
        }
        QAction* wastage = menu->addAction(posIcon(PosIcon::deleteSweep, TextTone::ink), QStringLiteral("Log wastage"));
        wastage->setObjectName(QStringLiteral("product-log-wastage"));
        connect(wastage, &QAction::triggered, this, [this] { logWastage(); });
        if (!system) {
            menu->addSeparator();
            m_deleteAction = menu->addAction(posIcon(PosIcon::trash, TextTone::danger), QStringLiteral("Delete"));
            m_deleteAction->setObjectName(QStringLiteral("product-delete"));
            connect(m_deleteAction, &QAction::triggered, this, [this] { deleteProduct(); });
        }
        m_more->setMenu(menu);
        m_bar->addTrailing(m_more);
    }
    return m_bar;
}

// Body -----------------------------------------------------------------------------------------

QWidget* ProductEditFormView::buildBody()
{
    m_stack = new QStackedWidget;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("product-form-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    if (m_form->readOnly()) {
        column->addSpacing(16);
        column->addWidget(buildSystemBanner());
    }
    column->addSpacing(16);
    // Created before buildSections(), which fills it through setSections().
    m_columns = new ProductSectionColumns;
    buildSections();
    column->addWidget(m_columns);
    // A copy is made from the loaded product, so a product still being created has no such button.
    if (m_form->editing() && !m_form->readOnly()) {
        column->addSpacing(16);
        auto* copy = new QPushButton(posIcon(PosIcon::copy, TextTone::accent), QStringLiteral("Copy product"));
        copy->setObjectName(QStringLiteral("product-copy-button"));
        copy->setProperty("variant", "outlined");
        connect(copy, &QPushButton::clicked, this, [this] { copyProduct(); });
        column->addWidget(copy, 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so short content stays at the top.
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("product-form-scroll"));
    // The page's canvas shows through, as behind every route.
    m_scroll->setProperty("clear", true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(new ResponsiveCenter(content, 1100, QMargins(16, 16, 16, 16)));

    // The options preview stands in the side panel, open from the start.
    m_preview = new ProductOptionsPreviewPanel(m_container, m_form->previewProduct(), m_form->visibleToCustomer());

    // Needs the scroll area, the preview and the bar, so it is made after all three.
    m_page = new MasterDetailPage({.master = m_scroll, .panel = m_preview, .appBar = m_bar});
    // The form is index 0 and the spinner added below is index 1. redrawBusy() switches by these
    // numbers, so the order of the two calls has to stay.
    m_stack->addWidget(m_page);
    auto* busy = new QWidget;
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    m_stack->addWidget(busy);
    return m_stack;
}

// Sets up the picture, the name box and the chip. What the picture shows and whether the chip is
// on or enabled follow from redraw().
QWidget* ProductEditFormView::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("product-identity-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_headerImage = new ProductImage(m_container, {.width = 64, .height = 64});
    m_headerImage->setObjectName(QStringLiteral("product-header-image"));
    // Taps on the picture arrive in eventFilter(), which recognises it by the m_headerImage
    // pointer.
    m_headerImage->installEventFilter(this);
    row->addWidget(m_headerImage, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* label = smallText(QStringLiteral("Name"), TextTone::muted);
    column->addWidget(label);
    m_name = new QLineEdit;
    m_name->setObjectName(ProductFieldKeys::name);
    m_name->setReadOnly(m_form->readOnly());
    // Qt runs handlers in the order they were connected, so this goes before bindText(). When
    // "flat white" is typed, the box reads "Flat White" by the time the form takes its text; the
    // other way round the form would take the text without its capitals.
    capitaliseWords(m_name);
    bindText(m_name, ProductText::name);
    column->addWidget(m_name);
    column->addWidget(smallText(QStringLiteral("What staff see on the till."), TextTone::muted));
    auto* nameError = smallText(QString(), TextTone::danger);
    nameError->hide();
    // showFieldErrors() looks up the message under this same key, so a label with its key in the
    // map needs no further wiring.
    m_errorLabels.insert(ProductFieldKeys::name, nameError);
    column->addWidget(nameError);
    column->addSpacing(8);

    m_favorite = new PosChip(QStringLiteral("Favourite"));
    m_favorite->setObjectName(QStringLiteral("product-favourite"));
    m_favorite->setShowsTick(false);
    m_favorite->setCheckable(true);
    m_favorite->setToolTip(QStringLiteral("Give this product a quick-access tile on the till"));
    // `clicked` rather than `toggled`: the setChecked() in redraw() emits `toggled` as well, and
    // that would store a change nobody asked for.
    connect(m_favorite, &QAbstractButton::clicked, this, [this] { toggleFavorite(); });
    column->addWidget(m_favorite, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    return header;
}

QWidget* ProductEditFormView::buildSystemBanner()
{
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("product-system-banner"));
    banner->setProperty("banner", "accent");
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new IconView(posIcon(PosIcon::infoOutline, TextTone::accent), 20), 0, Qt::AlignTop);
    auto* text = new QLabel(QLatin1Char('"') + m_form->loaded().name
                            + QStringLiteral("\" is managed by the app and cannot be edited or deleted."));
    text->setWordWrap(true);
    setTextRole(text, TextRole::bodyMedium, TextTone::accent);
    row->addWidget(text, 1);
    return banner;
}

void ProductEditFormView::buildSections()
{
    // `selfOrder` decides here whether the online section is built. `multipleSites` decides on
    // "Available at", and is watched further down if it is still false.
    const ProductFormShops shops = m_container.read(productFormShopsProvider);
    // The returned function outlives this method, so it holds the section by value. `make` may
    // capture by reference because it is used just within this method.
    const auto toggler = [this](ProductSection section) { return [this, section] { m_form->toggle(section); }; };
    const auto make = [&](ProductSection section, ProductEditSection::Inputs inputs, QWidget* body) {
        auto* frame = new ProductEditSection(std::move(inputs), body);
        // The name carries the number of the enum value, so reordering `ProductSection` changes
        // the object names.
        frame->setObjectName(QStringLiteral("product-section-%1").arg(static_cast<int>(section)));
        // redraw() finds a section through this map; a frame left out of it would get neither its
        // open state nor its error mark.
        m_sections.insert(section, frame);
        return frame;
    };
    QList<QWidget*> first;
    QList<QWidget*> second;
    // Without an onToggle the section cannot be folded from here, and redraw() keeps it open.
    first.append(make(ProductSection::essentials,
                      {.title = QStringLiteral("Essentials"), .expanded = true, .icon = PosIcon::sell}, essentialsBody()));
    if (shops.multipleSites)
        first.append(availabilitySection());
    first.append(make(ProductSection::options,
                      {.title = QStringLiteral("Options"), .onToggle = toggler(ProductSection::options),
                       .icon = PosIcon::tune, .summary = optionsSummaryOf(m_form->options())},
                      optionsBody()));
    // Kept in a variable because setSections() gets this section twice: as a member of the first
    // column and as the one that may stand across the full width.
    auto* sizes = make(ProductSection::sizes,
                       {.title = QStringLiteral("Sizes and colours"), .onToggle = toggler(ProductSection::sizes),
                        .icon = PosIcon::straighten, .summary = sizesSummaryOf(m_form->variants())},
                       sizesBody());
    first.append(sizes);
    first.append(make(ProductSection::ingredients,
                      {.title = QStringLiteral("Ingredients"), .onToggle = toggler(ProductSection::ingredients),
                       .icon = PosIcon::restaurantMenu, .summary = QStringLiteral("None")},
                      ingredientsBody()));
    if (shops.selfOrder)
        second.append(make(ProductSection::online,
                           {.title = QStringLiteral("Online listing"), .onToggle = toggler(ProductSection::online),
                            .icon = PosIcon::globe, .summary = QStringLiteral("Not listed")},
                           onlineBody()));
    second.append(make(ProductSection::stock,
                       {.title = QStringLiteral("Stock"), .onToggle = toggler(ProductSection::stock),
                        .icon = PosIcon::inventory2, .summary = QStringLiteral("Not tracked")},
                       stockBody()));
    // Taken from the loaded product while the form is being built. A summary that is present is
    // also marked as active.
    const std::optional<QString> summary = advancedSummaryOf(m_form->loaded());
    second.append(make(ProductSection::advanced,
                       {.title = QStringLiteral("Advanced"), .onToggle = toggler(ProductSection::advanced),
                        .icon = PosIcon::settings, .summary = summary, .summaryActive = summary.has_value()},
                       advancedBody()));
    m_columns->setSections(first, second, sizes);
    if (!shops.multipleSites)
        // The account's shops may arrive after the form opened: the section joins then.
        m_consumer.watch(productFormShopsProvider, [this](const ProductFormShops& now) {
            // The provider may report more than once. The check of the map keeps a second
            // "Available at" from being added.
            if (!now.multipleSites || m_sections.contains(ProductSection::availability))
                return;
            // Index 1 puts it right after "Essentials", where it stands when the shops are known
            // from the start. The redraw then sets its open state and error mark.
            m_columns->insertFirst(1, availabilitySection());
            redraw();
        });
}

// Called from buildSections() and from the later watch, so it makes and registers its frame itself
// instead of using the local `make`. Like "Essentials" it has no onToggle and stays open.
ProductEditSection* ProductEditFormView::availabilitySection()
{
    auto* frame = new ProductEditSection({.title = QStringLiteral("Available at"), .expanded = true,
                                          .icon = PosIcon::store, .summary = QStringLiteral("This shop only")},
                                         availabilityBody());
    frame->setObjectName(QStringLiteral("product-section-%1").arg(static_cast<int>(ProductSection::availability)));
    m_sections.insert(ProductSection::availability, frame);
    return frame;
}

// Options and sizes --------------------------------------------------------------------------------

Product ProductEditFormView::optionsProduct() const
{
    // Carries the groups of the working copy, unsaved ones included, with the id, name and
    // category of the loaded product. The other fields keep their defaults.
    Product shown;
    shown.id = m_form->loaded().id;
    shown.name = m_form->loaded().name;
    shown.categoryId = m_form->loaded().categoryId;
    shown.options = m_form->options();
    return shown;
}

QWidget* ProductEditFormView::optionsBody()
{
    const bool readOnly = m_form->readOnly();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!readOnly) {
        auto* copy = new QPushButton(posIcon(PosIcon::copy, TextTone::accent), QStringLiteral("Copy from..."));
        copy->setObjectName(QStringLiteral("options-copy-from"));
        copy->setProperty("variant", "outlined");
        copy->setIconSize(QSize(18, 18));
        connect(copy, &QPushButton::clicked, this, [this] { copyOptions(); });
        column->addWidget(copy, 0, Qt::AlignRight);
        column->addSpacing(8);
    }
    // Called once now and again when the groups change, so the display gets the current groups
    // each time.
    const auto fields = [this, readOnly] {
        ProductOptionsDisplayFields f;
        f.product = optionsProduct();
        f.readOnly = true;  // shown as at the till, picking nothing
        f.editable = !readOnly;
        f.amountFieldWidth = 200;
        f.allowDelete = true;
        // An edit travels in a circle: the display calls setOptions(), the form reports the
        // change, and redraw() runs the step below, which hands the new groups back to the
        // display.
        if (!readOnly)
            f.onOptionsChanged = [this](const QList<ProductOption>& groups) { m_form->setOptions(groups); };
        return f;
    };
    m_optionsDisplay = makeProductOptionsDisplay(m_container, fields());
    m_optionsDisplay->setObjectName(QStringLiteral("product-options-display"));
    column->addWidget(m_optionsDisplay);
    // `shown` lives on inside the step and holds the groups last handed over. A redraw for another
    // reason, such as a change in the favourites, finds them equal and leaves the display alone.
    m_onRedraw.append([this, fields, shown = m_form->options()]() mutable {
        if (shown == m_form->options())
            return;
        shown = m_form->options();
        m_optionsDisplay->setFields(fields());
    });
    return body;
}

void ProductEditFormView::copyOptions()
{
    // The method is public, so it checks for itself; the missing button alone would not stop a
    // caller.
    if (m_form->readOnly())
        return;
    m_tasks.start(runCopyOptions());
}

QCoro::Task<void> ProductEditFormView::runCopyOptions()
{
    // Taken before the wait. When the dialog returns, the view may be gone, and nothing of it may
    // be touched until the token has been checked.
    const CancellationToken alive = m_tasks.token();
    const std::optional<QList<ProductOption>> copies = co_await showCopyOptionsDialog(m_container, this);
    if (!alive || !copies)
        co_return;
    // The form's groups are read after the wait, so the copies are added to the groups as they are
    // now and not as they were when the dialog opened.
    m_form->setOptions(withCopiesLast(m_form->options(), *copies));
}

QWidget* ProductEditFormView::sizesBody()
{
    // The ids of the rows the product was loaded with. They are collected once and copied into the
    // closure, so edits of the working copy do not change the set.
    QSet<QString> storedIds;
    for (const ProductVariant& row : m_form->loaded().variants)
        storedIds.insert(row.id);
    const auto inputs = [this, storedIds] {
        return VariantsSectionInputs{
            .dims = m_form->variantDims(),
            .rows = m_form->variants(),
            .options = m_form->options(),
            .onChanged = [this](const QList<VariantDim>& dims,
                                const QList<ProductVariant>& rows) { m_form->setVariants(dims, rows); },
            .storedIds = storedIds,
            .readOnly = m_form->readOnly()};
    };
    m_variants = new VariantsSection(m_container, inputs());
    // Unlike the options step this one compares nothing: setInputs() runs on each redraw with the
    // current dimensions, rows and groups.
    m_onRedraw.append([this, inputs] { m_variants->setInputs(inputs()); });
    return m_variants;
}

// Text boxes -------------------------------------------------------------------------------------

void ProductEditFormView::bindText(QLineEdit* box, ProductText field)
{
    // `textEdited` comes from the user's typing and not from setText(), so text the form sends to
    // the box is not written back as an edit.
    box->setText(m_form->text(field));
    // The box's own text: an input filter connected before may have mended what was typed.
    connect(box, &QLineEdit::textEdited, this, [this, box, field] { m_form->setText(field, box->text()); });
    // The comparison matters while typing: setText() moves the cursor to the end, which would make
    // it jump during an edit in the middle of a word. With `box` as context the connection ends
    // with the box.
    connect(m_form.get(), &ProductEditForm::textChanged, box, [this, box, field](ProductText changed) {
        if (changed == field && box->text() != m_form->text(field))
            box->setText(m_form->text(field));
    });
}

void ProductEditFormView::bindText(QPlainTextEdit* box, ProductText field)
{
    // Filled before the handler is connected. This box also emits `textChanged` for
    // setPlainText(), so the first fill would otherwise reach the form like typed text.
    box->setPlainText(m_form->text(field));
    connect(box, &QPlainTextEdit::textChanged, this,
            [this, box, field] { m_form->setText(field, box->toPlainText()); });
    // Text set by the form goes into the box, whose `textChanged` sends the same text back to the
    // form. Box and form then agree, so the comparison ends the round. It also spares the cursor
    // and the undo history, which setPlainText() resets.
    connect(m_form.get(), &ProductEditForm::textChanged, box, [this, box, field](ProductText changed) {
        if (changed == field && box->toPlainText() != m_form->text(field))
            box->setPlainText(m_form->text(field));
    });
}

// Drawing ------------------------------------------------------------------------------------------

void ProductEditFormView::redraw()
{
    // Needs the widgets built in the constructor; those that depend on the kind of product or on
    // its sections are checked for null first.
    const ProductEditForm& form = *m_form;
    m_unsaved->setVisible(form.dirty());
    // The same three conditions that submit() checks, so the button is disabled whenever a press
    // would do nothing.
    if (m_save)
        m_save->setEnabled(!m_controllerBusy && !form.saving() && !m_closing);
    if (m_deleteAction)
        m_deleteAction->setEnabled(!m_controllerBusy);
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        // These two sections have no toggle, so isExpanded() is not asked about them.
        const bool fixed = it.key() == ProductSection::essentials || it.key() == ProductSection::availability;
        it.value()->setState(fixed || form.isExpanded(it.key()), form.sectionErrors().contains(it.key()));
    }
    const QStringList& keys = form.imageKeys();
    const std::optional<QString> first = keys.isEmpty() ? std::nullopt : std::optional<QString>(keys.first());
    // A thumbnail held by the form wins over the stored picture. With a thumbnail nothing is
    // fetched; without one but with two keys the first key's picture is fetched; with neither
    // there is nothing to fetch.
    m_headerImage->setInputs({.thumbB64 = form.thumbB64(),
                              .imageKey = first,
                              .width = 64,
                              .height = 64,
                              .fit = ImageFit::cover,
                              .fetchStored = !form.thumbB64() && !keys.isEmpty()});
    // The hand appears under the same condition as the tap in eventFilter().
    m_headerImage->setCursor(keys.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);

    const AsyncValue<QStringList> favorites = m_container.read(productFavoritesProvider);
    // Points into `favorites`, so that local has to live as long as `ids` is used.
    const QStringList* ids = favorites.valueOrNull();
    // Counts as loading just while there is no list yet. During a reload the old list is still
    // there and the chip stays usable.
    const bool loading = favorites.isLoading() && !ids;
    const bool selected = ids && ids->contains(form.loaded().id);
    // Also overrides the state a click has just given the chip, so it shows the stored list.
    m_favorite->setChecked(selected);
    m_favorite->setEnabled(!loading && !form.readOnly());
    m_favorite->setIcon(posIcon(selected ? PosIcon::star : PosIcon::starOutline,
                                selected ? TextTone::statusActionRequired : TextTone::muted));

    // A barcode of spaces counts as blank, so the button is offered for it too.
    if (m_makeBarcode)
        m_makeBarcode->setVisible(form.text(ProductText::barcode).trimmed().isEmpty());
    m_preview->setInputs(form.previewProduct(), form.visibleToCustomer());
    // Both summary functions return a text in every branch, so the optional can be read without a
    // check.
    if (ProductEditSection* options = m_sections.value(ProductSection::options))
        options->setSummary(*optionsSummaryOf(form.options()), !form.options().isEmpty());
    if (ProductEditSection* sizes = m_sections.value(ProductSection::sizes))
        sizes->setSummary(*sizesSummaryOf(form.variants()), form.hasSoldSizes());
    showFieldErrors();
    // Steps added by the section builders while the form was being built. They run on each redraw
    // in the order they were added, so a costly one should first check whether its data changed.
    for (const auto& step : m_onRedraw)
        step();
}

void ProductEditFormView::showFieldErrors()
{
    // Without an error the label is emptied and hidden, so it takes no room under its box.
    for (auto it = m_errorLabels.begin(); it != m_errorLabels.end(); ++it) {
        const std::optional<QString> error = m_form->fieldError(it.key());
        it.value()->setText(error.value_or(QString()));
        it.value()->setVisible(error.has_value());
    }
}

void ProductEditFormView::redrawBusy(bool busy)
{
    // Set before redraw(), which reads it for "Save" and "Delete".
    m_controllerBusy = busy;
    m_stack->setCurrentIndex(busy ? 1 : 0);
    redraw();
}

// Leaving -----------------------------------------------------------------------------------------

bool ProductEditFormView::mayClose()
{
    // Once the screen is closing it may go without a question, even if the form still counts as
    // changed.
    if (m_closing || !m_form->dirty())
        return true;
    // A second attempt to leave while the question is open starts no second dialog; the answer to
    // the first one decides.
    if (!m_asking)
        m_tasks.start(runDiscard());
    return false;
}

QCoro::Task<void> ProductEditFormView::runDiscard()
{
    const CancellationToken alive = m_tasks.token();
    m_asking = true;
    const std::optional<bool> answer =
        co_await showAlertDialog(this, QStringLiteral("Discard changes?"), QStringLiteral("This product has unsaved changes."),
                                 QStringLiteral("Keep editing"), QStringLiteral("Discard"));
    // The flag below is a member, so it may be cleared just while the view lives.
    if (!alive)
        co_return;
    m_asking = false;
    // Both "Keep editing" and a dialog closed without an answer leave the form as it is.
    if (answer != true)
        co_return;
    // From here on mayClose() lets the screen go without asking again.
    m_form->resetDirty();
    closeScreen();
}

void ProductEditFormView::closeScreen()
{
    if (m_closing)
        return;
    // Nothing in this class sets it back: a second call returns above, and submit() refuses from
    // now on.
    m_closing = true;
    redraw();
    // Out of the running step: the pop takes this screen down.
    QTimer::singleShot(0, &m_container.read(appRouterProvider), [&container = m_container] {
        Router& router = container.read(appRouterProvider);
        // With no route beneath this one there is nothing to pop to, so the product list is opened
        // instead.
        if (router.canPop())
            router.pop();
        else
            router.goNamed(routeName(AppRoute::products));
    });
}

void ProductEditFormView::say(const QString& text)
{
    // If the app's messenger cannot show the text, the window of this view shows it itself.
    if (appMessengerKey.showSnackBar(text))
        return;
    SnackBar::showOn(window(), text);
}

// Save -------------------------------------------------------------------------------------------

void ProductEditFormView::submit()
{
    // The method is public and can be called without the button, so a second save is refused here
    // too.
    if (m_form->saving() || m_controllerBusy || m_closing)
        return;
    m_tasks.start(runSubmit());
}

QCoro::Task<void> ProductEditFormView::runSubmit()
{
    const CancellationToken alive = m_tasks.token();
    // The save may call these hooks after the view has gone, so they check the token before
    // touching a member. This one puts sizes still being typed into the rows.
    ProductSaveHooks hooks{.commitTypedSizes = [this, alive] {
                               if (alive && m_variants)
                                   m_variants->commitTyped();
                           },
                           .ingredientsHaveError = [this, alive]() -> std::optional<bool> {
                               // No value means there is no section to ask, which is different
                               // from `false`, an ingredients section without errors.
                               if (!alive || !m_ingredients)
                                   return std::nullopt;
                               return m_ingredients->hasError();
                           },
                           .say = [this, alive](const QString& text) {
                               if (alive)
                                   say(text);
                           }};
    const ProductSaveOutcome outcome = co_await saveProductForm(m_container, m_form, std::move(hooks), alive);
    if (!alive)
        co_return;
    // The save has changed what saving() and the field errors report. With an outcome other than
    // `saved` the screen stays open with what was typed.
    redraw();
    if (outcome == ProductSaveOutcome::saved)
        closeScreen();
}

// The overflow menu and the copy ---------------------------------------------------------------------

void ProductEditFormView::printLabels()
{
    if (m_form->dirty()) {
        say(QStringLiteral("Save first, so the label shows what you changed."));
        return;
    }
    // Labels are made from the loaded product, which lacks unsaved edits; that is why a changed
    // form is turned away above.
    m_container.read(openProductLabelsProvider)(QList<Product>{m_form->loaded()});
}

void ProductEditFormView::logWastage()
{
    // Works from the loaded product, so unsaved changes do not stand in its way.
    m_container.read(logWastageDialogProvider)(this, m_form->stockItem(), m_form->loaded());
}

void ProductEditFormView::copyProduct()
{
    m_tasks.start(runCopy());
}

QCoro::Task<void> ProductEditFormView::runCopy()
{
    const CancellationToken alive = m_tasks.token();
    // The wording is settled before the question opens. Either way the copy is made from loaded(),
    // and the warning names what that leaves out.
    const QString content = m_form->dirty()
                                ? QStringLiteral("This copies the saved version of this product, with all its options. "
                                                 "Changes you have not saved yet will be lost.")
                                : QStringLiteral("This creates a copy of this product, with all its options.");
    const std::optional<bool> answer = co_await showAlertDialog(this, QStringLiteral("Copy product?"), content,
                                                                QStringLiteral("Cancel"), QStringLiteral("Copy"));
    if (!alive || answer != true)
        co_return;
    const std::optional<QString> id =
        co_await m_container.read(productEditControllerProvider.notifier()).copyProduct(m_form->loaded());
    // No id means no copy was made, so this screen stays.
    if (!alive || !id)
        co_return;
    // The copy's screen takes this one's place; what is not saved here goes without a question.
    m_container.read(areaGoFromProvider)(this, routeName(AppRoute::productEdit), {{QStringLiteral("id"), *id}}, {});
}

void ProductEditFormView::deleteProduct()
{
    if (m_controllerBusy)
        return;
    m_tasks.start(runDelete());
}

QCoro::Task<void> ProductEditFormView::runDelete()
{
    const CancellationToken alive = m_tasks.token();
    // The question uses the name as it stands in the box, saved or not, and falls back to "this
    // product" when the box is empty.
    const QString typed = m_form->text(ProductText::name);
    const QString label = typed.isEmpty() ? QStringLiteral("this product") : typed;
    // Read once, so the shop the checkbox speaks of is the one whose tracking is stopped, even if
    // the current shop changes while the dialog is open.
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    ProductStock& stock = m_container.read(productStockProvider);
    std::optional<ProductStockItem> item;
    if (siteId)
        item = co_await stock.fetchOne(m_form->loaded().id);
    if (!alive)
        co_return;
    // The order counts: `item` and `siteId` are known to hold values before they are read. Further
    // down `tracked` stands for both checks.
    const bool tracked = siteId && item && stock.trackedAt(*item, *siteId);

    // The dialog is a child of this view and dies with it, so it is held by a pointer that turns
    // null when that happens.
    QPointer<AlertDialog> dialog = new AlertDialog(
        QStringLiteral("Delete Product?"),
        QStringLiteral("Are you sure you want to permanently delete \"%1\"? This action cannot be undone.").arg(label),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), this);
    dialog->setObjectName(QStringLiteral("product-delete-dialog"));
    QPointer<QCheckBox> untrack;
    if (tracked) {
        untrack = new QCheckBox(QStringLiteral("Also stop tracking its stock here"));
        untrack->setObjectName(QStringLiteral("delete-untrack-stock"));
        untrack->setChecked(true);
        auto* layout = qobject_cast<QVBoxLayout*>(dialog->card()->layout());
        // Goes in ahead of the layout's last item: with three items the box is inserted at index 2
        // and the former last one moves to index 3.
        layout->insertWidget(layout->count() - 1, untrack);
    }
    const int outcome = co_await awaitDialog(dialog);
    // Read before the dialog that owns the box is let go. If the box is already gone, the answer
    // is no.
    const bool stopTracking = untrack && untrack->isChecked();
    // Comes before the check of the answer, so the dialog is also cleared away after "Cancel".
    if (dialog)
        dialog->deleteLater();
    if (!alive || outcome != AlertDialog::yes)
        co_return;
    // Tracking is stopped before the product is deleted, so "Delete" with the box unticked skips
    // this step and leaves the stock record as it is.
    if (tracked && stopTracking) {
        // A failure here stops the delete and goes to the handler of uncaught failures.
        co_await stock.save(stock.untrackedAt(*item, *siteId));
        if (!alive)
            co_return;
    }
    // If the delete is not confirmed, the screen stays open and the product can still be edited.
    const bool deleted = co_await m_container.read(productEditControllerProvider.notifier()).deleteProduct(m_form->loaded());
    if (alive && deleted)
        closeScreen();
}

void ProductEditFormView::toggleFavorite()
{
    // Stored at once, not with the save, and not a change of the form.
    m_tasks.start(m_container.read(toggleFavoriteProductProvider)(m_form->loaded().id));
    // The click has already flipped the chip. This puts it back to what the favourites hold now,
    // and the watch on the favourites redraws it once they change.
    redraw();
}

}  // namespace brelvo
