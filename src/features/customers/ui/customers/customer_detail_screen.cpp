/*
 * Draws one customer's page from four watched reads: the customer, the loyalty programmes, the
 * customer's enrolments and the activity. The customer's read picks the body in a stack of
 * spinner, message or sections; the other reads only refresh parts of the sections, which do not
 * exist until a customer has loaded. The sections are set up once. After that each refresh turns
 * the current reads into plain look values and hands them to keyed lists, which remake a widget
 * only when its look changed. Other pages are reached through open(), while paying and statements
 * run as coroutines in a task scope tied to the screen.
 */
#include "features/customers/ui/customers/customer_detail_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/copyable_id.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/text_buttons.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/services/customers/customer_detail_view.h"
#include "features/customers/services/record_page_view.h"
#include "features/customers/ui/customer_print_hooks.h"
#include "features/customers/ui/customers/customer_edit_account_screen.h"
#include "features/customers/ui/customers/customer_profile_form.h"
#include "features/customers/ui/loyalty/loyalty_icons.h"
#include "features/customers/ui/loyalty/loyalty_progress_indicator.h"
#include "features/customers/ui/widgets/activity_row.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace brelvo {

namespace {

// Minimum and maximum both 0 put a QProgressBar in its busy state, an endless movement without a
// percentage, since a pending read gives no fraction to show.
QProgressBar* thinProgress()
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    return bar;
}

// A card with a bold title, an optional action at the title row's end, and its body below.
struct SectionCard {
    // Only pointers are held, so a SectionCard may go out of scope once the caller has kept or
    // returned the frame. The frame starts without a parent: the caller must put it in a layout,
    // which then settles who deletes it.
    QFrame* frame;
    QVBoxLayout* body;

    SectionCard(const QString& title, const QString& name, QPushButton* action = nullptr)
        : frame(new QFrame), body(new QVBoxLayout)
    {
        frame->setObjectName(name);
        frame->setProperty("card", true);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(8);
        auto* top = new QHBoxLayout;
        // The title alone stretches, so an action keeps its own width at the end.
        top->addWidget(customerText(title, TextRole::titleMedium, TextTone::ink, {}, QFont::Bold), 1);
        if (action)
            top->addWidget(action);
        // From here on the frame owns the title and the action, and below it the body too, so
        // deleting the frame takes everything along.
        column->addLayout(top);
        body->setSpacing(8);
        column->addLayout(body);
    }
};

// Without an icon the text may be empty at first, as for the button under the activity rows, whose
// text showActivity fills in later. The button has no parent until its caller adds it to a layout.
QPushButton* textButton(const QString& text, std::optional<PosIcon> icon = std::nullopt)
{
    auto* button = icon ? new QPushButton(posIcon(*icon, TextTone::accent), text) : new QPushButton(text);
    button->setProperty("variant", QStringLiteral("text"));
    button->setMinimumHeight(48);
    return button;
}

// A small caption, the amount bold in the column's colour, and a note in the same colour.
QWidget* amountColumn(const QString& caption, const QString& amount, TextTone tone, const QString& note,
                      const QString& name)
{
    auto* column = new QWidget;
    column->setObjectName(name);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(customerText(caption, TextRole::labelMedium, TextTone::muted));
    // The inner names derive from the column's: customer-detail-balance gives
    // customer-detail-balance-amount and customer-detail-balance-note, so the balance and the
    // limit columns can be told apart.
    lines->addWidget(customerText(amount, TextRole::titleLarge, tone, name + QStringLiteral("-amount"), QFont::Bold));
    auto* noteLabel = customerText(note, TextRole::bodySmall, tone, name + QStringLiteral("-note"));
    noteLabel->setVisible(!note.isEmpty());
    lines->addWidget(noteLabel);
    return column;
}

// An icon and a muted text, for the contact line.
QWidget* contactItem(PosIcon icon, const QString& text, const QString& name)
{
    auto* item = new QWidget;
    item->setObjectName(name);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IconView(posIcon(icon, TextTone::muted), 18));
    auto* label = customerText(text, TextRole::bodyMedium, TextTone::muted, name + QStringLiteral("-text"));
    // Unwrapped, so the flow layout moves a whole item to the next line instead of breaking a
    // number or an address in two.
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label);
    return item;
}

}  // namespace

// Without an openTill callback the till is opened through the router. The bar, the menu and the
// stack are built before the first watch, so a report that arrives during construction finds them
// ready.
CustomerDetailScreen::CustomerDetailScreen(ProviderContainer& container, QString customerId,
                                           std::function<QWidget*(QWidget*)> leading, Go go,
                                           std::function<void(const CartItem& line)> openTill, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_customerId(std::move(customerId)),
      m_go(std::move(go)),
      m_openTill(openTill ? std::move(openTill) : openTillWithAccountLine(container)),
      m_bodies(new QStackedWidget),
      m_spinner(new QWidget),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "CustomerDetailScreen"))
{
    setObjectName(screens::customerDetailScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Customer"), this);
    m_menuButton = new QToolButton;
    m_menuButton->setObjectName(QStringLiteral("customer-detail-menu"));
    m_menuButton->setIcon(posIcon(PosIcon::moreVert, TextTone::barInk));
    m_menuButton->setToolTip(QStringLiteral("More"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setMinimumSize(48, 48);
    // Shown by showCustomer only: without a customer the menu has no entries.
    m_menuButton->hide();
    // The button owns the menu, so both go together. It pops up from the button's lower left
    // corner.
    m_menu = new QMenu(m_menuButton);
    m_menu->setProperty("rows", "touch");
    connect(m_menuButton, &QToolButton::clicked, m_menu,
            [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
    m_bar->addTrailing(m_menuButton);
    column->addWidget(m_bar);
    column->addWidget(m_bodies, 1);
    auto* ring = new QVBoxLayout(m_spinner);
    ring->addWidget(new ProgressSpinner(36, container.read(clockProvider)), 0, Qt::AlignCenter);
    // QStackedWidget makes its first page current, so the spinner shows until a watch picks
    // another body.
    m_bodies->addWidget(m_spinner);

    // The order of the tests matters. Missing comes ahead of the check for a shown customer, so a
    // customer that is gone replaces the page, while an error or a reload of one already on screen
    // changes nothing. Only with no customer held do the error page and the spinner get their
    // turn.
    m_consumer.watch(customerFutureProvider(m_customerId), [this](const AsyncValue<std::optional<Customer>>& value) {
        using Body = RecordPageView<Customer>::Body;
        const auto view = RecordPageView<Customer>::of(value, QStringLiteral("Couldn't load the customer."),
                                                       QStringLiteral("Customer not found"));
        if (view.body == Body::record) {
            m_customer = view.record;
            showCustomer();
        } else if (view.body == Body::missing) {
            // Cleared so that later reports from the other reads find no customer and leave the
            // sections alone, and so that a later failure gets its own page.
            m_customer.reset();
            showMessage(customerText(view.message, TextRole::bodyLarge, TextTone::ink), QStringLiteral("missing"),
                        QStringLiteral("Customer"));
        } else if (m_customer) {
            // A customer shown stays while it is fetched again, and when that fetch fails.
        } else if (view.body == Body::error) {
            showMessage(new ErrorMessageWidget(view.message), QStringLiteral("error"), QStringLiteral("Customer"));
        } else {
            m_bodies->setCurrentWidget(m_spinner);
        }
    });
    // The value is ignored because showMenu and showLoyalty read the providers themselves, which
    // lets redraw call them as well. The menu is refreshed with the card since its entries depend
    // on the same read.
    m_consumer.watch(loyaltyProgramsFutureProvider(true), [this](const auto&) {
        showMenu();
        showLoyalty();
    });
    // Enrolments change the stamp rows but not whether the card shows, so the menu is left out.
    m_consumer.watch(customerLoyaltyEnrollmentsFutureProvider(m_customerId), [this](const auto&) { showLoyalty(); });
    m_consumer.watch(customerActivityProvider(m_customerId), [this](const auto&) { showActivity(); });
}

CustomerDetailScreen::~CustomerDetailScreen() = default;

// The spinner and the sections are known by pointer; a message page carries its name in the "body"
// property set by showMessage. The test for a null m_page keeps it from matching an empty stack,
// which gives an empty string.
QString CustomerDetailScreen::shownBody() const
{
    const QWidget* shown = m_bodies->currentWidget();
    if (shown == m_spinner)
        return QStringLiteral("loading");
    if (m_page && shown == m_page)
        return QStringLiteral("customer");
    return shown ? shown->property("body").toString() : QString();
}

// Both showMenu and showLoyalty ask here, so the menu entries and the card follow one rule.
bool CustomerDetailScreen::shopHasLoyalty() const
{
    return customerDetailShowsLoyalty(m_container.read(loyaltyProgramsFutureProvider(true)));
}

// Null until setupSections has run; after that value(0) gives null for an empty list. Don't keep
// the pointer across a redraw, as a changed look replaces the widget.
QWidget* CustomerDetailScreen::header() const
{
    return m_header ? m_header->widgets().value(0) : nullptr;
}

// Either the account card or the row with the enable button, whichever redraw last set. The limits
// of header() hold here too.
QWidget* CustomerDetailScreen::accountSection() const
{
    return m_account ? m_account->widgets().value(0) : nullptr;
}

// isHidden() tells whether the card itself was hidden. isVisible() would also be false while the
// window has not been shown, and would report no loyalty section there.
QWidget* CustomerDetailScreen::loyaltySection() const
{
    return m_loyalty && !m_loyalty->isHidden() ? m_loyalty : nullptr;
}

// Takes the body over: the page becomes its parent and the stack owns the page. The name is what
// shownBody() returns while the page is current. The menu button goes because there is no customer
// to act on.
void CustomerDetailScreen::showMessage(QWidget* body, const QString& name, const QString& title)
{
    auto* page = new QWidget;
    auto* centred = new QVBoxLayout(page);
    centred->addWidget(body, 0, Qt::AlignCenter);
    page->setProperty("body", name);
    m_bodies->addWidget(page);
    // setCurrentWidget accepts only a page already in the stack, hence the add first.
    m_bodies->setCurrentWidget(page);
    m_bar->setTitle(title);
    m_menuButton->hide();
}

// m_customer must be set. The first customer builds the sections and a later load reuses them, so
// a refetch keeps the scroll area and every unchanged widget.
void CustomerDetailScreen::showCustomer()
{
    m_bar->setTitle(m_customer->name);
    if (!m_page)
        setupSections();
    m_bodies->setCurrentWidget(m_page);
    m_menuButton->show();
    // Must follow setupSections, as redraw returns early while m_sections is null.
    redraw();
}

// Runs once. The order of adding is the order on the page: header, account, loyalty, activity.
void CustomerDetailScreen::setupSections()
{
    auto* content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(16);
    // The header and the account each get a layout as a fixed place, because their widgets are
    // remade while the page lives. Each new widget thus lands in its own slot, above the loyalty
    // and activity cards.
    for (auto* slot : {new QVBoxLayout, new QVBoxLayout}) {
        slot->setContentsMargins(0, 0, 0, 0);
        m_sections->addLayout(slot);
    }
    // Items 0 and 1 are the two slots just added, so nothing may be put into m_sections ahead of
    // them.
    m_header = std::make_unique<KeyedLooks<QWidget, CustomerDetailHeader>>(m_sections->itemAt(0)->layout());
    m_account = std::make_unique<KeyedLooks<QWidget, CustomerDetailAccount>>(m_sections->itemAt(1)->layout());
    setupLoyalty();
    setupActivity();
    m_sections->addSpacing(80);
    m_page = customerPageScroll(content, QStringLiteral("customer-detail-scroll"));
    m_bodies->addWidget(m_page);
}

// The frame lives as long as the page and starts hidden. showLoyalty shows or hides it whole and
// otherwise changes only the parts in its body.
void CustomerDetailScreen::setupLoyalty()
{
    QPushButton* adjust = textButton(kCustomerAdjustLoyalty);
    adjust->setObjectName(QStringLiteral("customer-detail-adjust-loyalty"));
    connect(adjust, &QPushButton::clicked, this, [this] { open(QStringLiteral("customerAdjustLoyalty")); });
    SectionCard card(QStringLiteral("Loyalty"), QStringLiteral("customer-detail-loyalty"), adjust);
    m_loyalty = card.frame;
    m_loyalty->hide();
    // The card is a local, but its body belongs to the frame, so the keyed list can go on filling
    // it.
    m_loyaltyParts = std::make_unique<KeyedLooks<QWidget, CustomerLoyaltyPart>>(card.body);
    m_sections->addWidget(m_loyalty);
}

// The note and the rows get a layout each, so the note stays above the rows and the button below
// them, whichever is filled at the moment.
void CustomerDetailScreen::setupActivity()
{
    SectionCard card(QStringLiteral("Activity"), QStringLiteral("customer-detail-activity"));
    auto* notes = new QVBoxLayout;
    card.body->addLayout(notes);
    m_activityNote = std::make_unique<KeyedLooks<QWidget, CustomerActivityNote>>(notes);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    card.body->addLayout(rows);
    m_activityRows = std::make_unique<KeyedLooks<ActivityRow, CustomerActivityLine>>(rows);
    // Blank and hidden until showActivity has entries to lead on from.
    m_allActivity = textButton(QString());
    m_allActivity->setObjectName(QStringLiteral("customer-detail-all-activity"));
    m_allActivity->hide();
    connect(m_allActivity, &QPushButton::clicked, this, [this] { open(QStringLiteral("customerActivity")); });
    card.body->addWidget(m_allActivity, 0, Qt::AlignHCenter);
    m_activity = card.frame;
    m_sections->addWidget(m_activity);
}

// Each route gets the customer's id as its path parameter; the query adds to that, such as
// add=true when an account is to be enabled. Without a go callback the call does nothing.
void CustomerDetailScreen::open(const QString& routeName, const QMap<QString, QString>& query)
{
    if (m_go)
        m_go(routeName, {{QStringLiteral("id"), m_customerId}}, query);
}

void CustomerDetailScreen::redraw()
{
    if (!m_customer || !m_sections)
        return;
    const CustomerDetailHeader header = CustomerDetailHeader::of(*m_customer);
    // The constant key makes this a list of one: a changed name, contact or note remakes the
    // header in its slot, and an equal look keeps it.
    m_header->set(
        {header}, [](const CustomerDetailHeader&) { return QStringLiteral("header"); },
        [this](const CustomerDetailHeader& look) { return makeHeader(look); });
    // The formatter turns the amounts into the look's texts here, so two looks are compared by
    // what staff would see and makeAccount formats nothing.
    const CustomerDetailAccount account =
        CustomerDetailAccount::of(*m_customer, m_container.read(currencyFormatterProvider));
    m_account->set(
        {account},
        [](const CustomerDetailAccount& look) {
            // Two keys, since the card and the enable button are different widgets: enabling an
            // account drops the one and makes the other.
            return look.enabled ? QStringLiteral("account") : QStringLiteral("enable");
        },
        [this](const CustomerDetailAccount& look) { return makeAccount(look); });
    showMenu();
    showLoyalty();
    showActivity();
}

// Entries that come out the same return before clear(), so a refetch does not empty a menu that
// staff have open. Without a customer the list is empty.
void CustomerDetailScreen::showMenu()
{
    const QStringList entries = m_customer ? customerDetailMenuEntries(*m_customer, shopHasLoyalty()) : QStringList{};
    if (entries == m_menuEntries)
        return;
    m_menuEntries = entries;
    // clear() deletes the actions the menu owns, and their connections with them, so rebuilding
    // leaves no old entry behind.
    m_menu->clear();
    for (const QString& entry : entries) {
        QAction* action = m_menu->addAction(entry);
        // The label decides the route: two entries have pages of their own and any other one leads
        // to the profile page. A new entry with its own page needs a branch here.
        QString route;
        if (entry == kCustomerEditAccount)
            route = QStringLiteral("customerEditAccount");
        else if (entry == kCustomerAdjustLoyalty)
            route = QStringLiteral("customerAdjustLoyalty");
        else
            route = QStringLiteral("customerEditProfile");   // the delete and its checks are there
        connect(action, &QAction::triggered, this, [this, route] { open(route); });
    }
}

// Built from the look, apart from the clock. Whatever else is to appear here must become part of
// CustomerDetailHeader, or a change to it would not remake the widget.
QWidget* CustomerDetailScreen::makeHeader(const CustomerDetailHeader& look)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("customer-detail-header"));
    auto* lines = new QVBoxLayout(header);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(customerText(look.name, TextRole::headlineSmall, TextTone::ink,
                                    QStringLiteral("customer-detail-name"), QFont::Bold),
                       1);
    auto* edit = new QToolButton;
    edit->setObjectName(QStringLiteral("customer-detail-edit"));
    edit->setIcon(posIcon(PosIcon::edit));
    edit->setToolTip(kCustomerEditProfile);
    edit->setAutoRaise(true);
    edit->setMinimumSize(48, 48);
    connect(edit, &QToolButton::clicked, this, [this] { open(QStringLiteral("customerEditProfile")); });
    nameRow->addWidget(edit, 0, Qt::AlignTop);
    lines->addLayout(nameRow);

    auto* contacts = new QWidget;
    // Phone and email are left out when empty; the id is added in every case, so the flow holds at
    // least one item.
    auto* flow = new FlowLayout(16, 8, contacts);
    if (!look.phone.isEmpty())
        flow->addWidget(contactItem(PosIcon::phoneIphone, look.phone, QStringLiteral("customer-detail-phone")));
    if (!look.email.isEmpty())
        flow->addWidget(contactItem(PosIcon::email, look.email, QStringLiteral("customer-detail-email")));
    auto* id = new CopyableId(look.id, QStringLiteral("Customer ID"), nullptr, m_container.read(clockProvider));
    id->setMinimumSize(48, 48);   // a thumb's target; the flow gives it at least this
    flow->addWidget(id);
    lines->addWidget(contacts);
    if (!look.notes.isEmpty()) {
        auto* notesRow = new QHBoxLayout;
        notesRow->setSpacing(6);
        notesRow->addWidget(new IconView(posIcon(PosIcon::notes, TextTone::muted), 18), 0, Qt::AlignTop);
        notesRow->addWidget(customerText(look.notes, TextRole::bodyMedium, TextTone::ink,
                                         QStringLiteral("customer-detail-notes")),
                            1);
        lines->addLayout(notesRow);
    }
    return header;
}

// An account that is off gives just a button, whose route carries add=true to mark a first set-up.
// One that is on gives the full card. As with the header, what is shown must come from the look,
// or a change would go unnoticed.
QWidget* CustomerDetailScreen::makeAccount(const CustomerDetailAccount& look)
{
    if (!look.enabled) {
        auto* enable = new QWidget;
        enable->setObjectName(QStringLiteral("customer-detail-enable-account"));
        auto* row = new QHBoxLayout(enable);
        row->setContentsMargins(0, 0, 0, 0);
        QPushButton* button = textButton(QStringLiteral("Enable charge account"), PosIcon::wallet);
        connect(button, &QPushButton::clicked, this,
                [this] { open(QStringLiteral("customerEditAccount"), {{QStringLiteral("add"), QStringLiteral("true")}}); });
        row->addWidget(button);
        row->addStretch(1);
        return enable;
    }
    QPushButton* editAccount = textButton(kCustomerEditAccount);
    editAccount->setObjectName(QStringLiteral("customer-detail-edit-account"));
    connect(editAccount, &QPushButton::clicked, this, [this] { open(QStringLiteral("customerEditAccount")); });
    SectionCard card(QStringLiteral("Account"), QStringLiteral("customer-detail-account"), editAccount);
    using Sign = CustomerDetailAccount::Sign;
    // Owing takes the fail tone, credit the pass tone, and a balance that is neither stays muted.
    // The note shares the tone of its amount.
    const TextTone balanceTone = look.sign == Sign::owes     ? TextTone::statusFail
                                 : look.sign == Sign::credit ? TextTone::statusPass
                                                             : TextTone::muted;
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(16);
    amounts->addWidget(amountColumn(QStringLiteral("Balance"), look.balance, balanceTone, look.balanceNote,
                                    QStringLiteral("customer-detail-balance")),
                       1);
    amounts->addWidget(amountColumn(QStringLiteral("Credit limit"), look.limit, TextTone::muted, look.limitNote,
                                    QStringLiteral("customer-detail-limit")),
                       1);
    card.body->addLayout(amounts);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* pay = new QPushButton(posIcon(PosIcon::payments, TextTone::onAccent), QStringLiteral("Pay account"));
    pay->setObjectName(QStringLiteral("customer-detail-pay"));
    pay->setMinimumHeight(48);
    // The scope holds the running coroutine, logs a failure that escapes it, and is destroyed
    // ahead of the other members.
    connect(pay, &QPushButton::clicked, this, [this] { m_tasks.start(payAccount()); });
    actions->addWidget(pay, 1);
    auto* statement = new QPushButton(posIcon(PosIcon::description, TextTone::accent), QStringLiteral("Statement"));
    statement->setObjectName(QStringLiteral("customer-detail-statement"));
    statement->setProperty("variant", QStringLiteral("outlined"));
    statement->setToolTip(QStringLiteral("Statement"));
    statement->setMinimumHeight(48);
    // A child of the button, so when a changed balance remakes the card, the menu goes with it.
    auto* statementMenu = new QMenu(statement);
    statementMenu->setProperty("rows", "touch");
    // A lone & in a menu text marks a shortcut letter and is not drawn; literalAmpersands keeps it
    // readable.
    QAction* preview =
        statementMenu->addAction(posIcon(PosIcon::visibility), literalAmpersands(QStringLiteral("Preview & Email")));
    connect(preview, &QAction::triggered, this, [this] { m_tasks.start(previewStatement()); });
    QAction* print = statementMenu->addAction(posIcon(PosIcon::print), QStringLiteral("Print"));
    connect(print, &QAction::triggered, this, [this] { m_tasks.start(printStatement()); });
    // The menu is the connection's context and the button is its parent, so both captured pointers
    // hold whenever this runs.
    connect(statement, &QPushButton::clicked, statementMenu, [statement, statementMenu] {
        statementMenu->popup(statement->mapToGlobal(QPoint(0, statement->height())));
    });
    actions->addWidget(statement);
    card.body->addLayout(actions);
    return card.frame;
}

// Called from two watches and from redraw, in whatever order the reads arrive. Without a programme
// the list is empty, so old rows are dropped as the card is hidden; otherwise a pending or failed
// read comes back as a part of its own kind.
void CustomerDetailScreen::showLoyalty()
{
    if (!m_customer || !m_sections)
        return;
    const bool shown = shopHasLoyalty();
    m_loyalty->setVisible(shown);
    const QList<CustomerLoyaltyPart> parts =
        shown ? customerLoyaltyParts(m_customerId, m_container.read(loyaltyProgramsFutureProvider(true)),
                                     m_container.read(customerLoyaltyEnrollmentsFutureProvider(m_customerId)))
              : QList<CustomerLoyaltyPart>{};
    m_loyaltyParts->set(parts, &CustomerLoyaltyPart::key,
                        [this](const CustomerLoyaltyPart& part) { return makeLoyaltyPart(part); });
}

// One widget for one part. The programme and the enrolment are used only past the two early
// returns, for a part that is neither loading nor an error.
QWidget* CustomerDetailScreen::makeLoyaltyPart(const CustomerLoyaltyPart& part)
{
    if (part.kind == CustomerLoyaltyPart::Kind::loading)
        return thinProgress();
    if (part.kind == CustomerLoyaltyPart::Kind::error)
        return customerText(part.message, TextRole::bodyMedium, TextTone::danger,
                            QStringLiteral("customer-detail-loyalty-error"));
    const LoyaltyProgram& program = part.program;
    const LoyaltyEnrollment& enrollment = part.enrollment;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("customer-detail-program"));
    row->setAccessibleName(program.name);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    // An opted-out customer keeps the row, muted and marked as such, so the stamps collected so
    // far can still be seen.
    const TextTone tone = enrollment.enrolled ? TextTone::ink : TextTone::muted;
    top->addWidget(new IconView(posIcon(loyaltyIconOrDefault(program.icon),
                                        enrollment.enrolled ? TextTone::accent : TextTone::muted),
                                18));
    auto* name = customerText(program.name, TextRole::bodyLarge, tone);
    name->setWordWrap(false);
    name->setMinimumWidth(0);
    // Ignored takes the name's text width out of the row's size hint. With no wrapping and a
    // minimum width of 0, a long name is clipped to the spare width instead of widening the page
    // or squeezing the status.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    auto* status = customerText(enrollment.enrolled ? QStringLiteral("enrolled") : QStringLiteral("opted out"),
                                TextRole::bodySmall, TextTone::muted, QStringLiteral("customer-detail-program-status"));
    status->setWordWrap(false);
    top->addWidget(status);
    lines->addLayout(top);
    // With 3 stamps and a threshold of 10 the indicator is given 3 and 10; the last argument tells
    // it whether the customer takes part.
    auto* stamps = new LoyaltyProgressIndicator(enrollment.stamps, program.threshold, enrollment.enrolled);
    stamps->setObjectName(QStringLiteral("customer-detail-stamps"));
    lines->addWidget(stamps);
    return row;
}

// Fills all three places of the card from one read, so the note, the rows and the button cannot
// show different states.
void CustomerDetailScreen::showActivity()
{
    if (!m_customer || !m_sections)
        return;
    using Body = CustomerDetailActivity::Body;
    const CustomerDetailActivity view =
        CustomerDetailActivity::of(m_container.read(customerActivityProvider(m_customerId)));
    QList<CustomerActivityNote> notes;
    // One note or none. With entries the list is empty, which takes away an earlier progress bar
    // or message.
    if (view.body != Body::entries)
        notes.append(CustomerActivityNote{view.body, view.message});
    m_activityNote->set(
        notes, [](const CustomerActivityNote&) { return QStringLiteral("note"); },
        [this](const CustomerActivityNote& note) { return makeActivityNote(note); });
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    QStringList keys;
    for (const ActivityEvent& event : view.entries)
        keys.append(customerActivityKey(event));
    // Two events can yield the same key, as in a, a, b, and the list needs a key of its own for
    // each row. The result must keep length and order, since the loop below pairs keys[i] with
    // entries[i].
    keys = distinctKeys(keys);
    QList<CustomerActivityLine> lines;
    for (qsizetype i = 0; i < view.entries.size(); ++i)
        lines.append(CustomerActivityLine{keys[i], ActivityRowData::of(view.entries[i], money)});
    m_activityRows->set(lines, &CustomerActivityLine::key,
                        [](const CustomerActivityLine& line) { return new ActivityRow(line.data); });
    m_allActivity->setText(view.seeAll);
    m_allActivity->setVisible(view.body == Body::entries);
}

// showActivity makes no note for entries, so that case only completes the switch. Loading breaks
// out to the progress bar at the end.
QWidget* CustomerDetailScreen::makeActivityNote(const CustomerActivityNote& note)
{
    switch (note.body) {
    case CustomerDetailActivity::Body::error:
        return customerText(note.message, TextRole::bodyMedium, TextTone::danger,
                            QStringLiteral("customer-detail-activity-error"));
    case CustomerDetailActivity::Body::empty:
        return customerText(note.message, TextRole::bodyMedium, TextTone::muted,
                            QStringLiteral("customer-detail-no-activity"));
    case CustomerDetailActivity::Body::loading:
    case CustomerDetailActivity::Body::entries: break;
    }
    return thinProgress();
}

// Does nothing before a customer has loaded. The customer and m_openTill are passed by value, so a
// refetch during the wait does not change what is being paid.
QCoro::Task<void> CustomerDetailScreen::payAccount()
{
    if (!m_customer)
        co_return;
    co_await payCustomerAccount(m_container, this, *m_customer, m_openTill, m_tasks.token());
}

// The hooks are a local copy, which the coroutine keeps while the preview is awaited. Nothing is
// caught here: a failure goes to whoever awaits or, when started from the menu, to the handler
// given to m_tasks.
QCoro::Task<void> CustomerDetailScreen::previewStatement()
{
    if (!m_customer)
        co_return;
    const CustomerPrintHooks hooks = m_container.read(customerPrintHooksProvider);
    co_await hooks.showStatementPreview(this, *m_customer);
}

QCoro::Task<void> CustomerDetailScreen::printStatement()
{
    if (!m_customer)
        co_return;
    const CustomerPrintHooks hooks = m_container.read(customerPrintHooksProvider);
    // Taken before the wait, since the page may close while printing runs. The QPointer turns null
    // if the window is destroyed, and the message is then dropped. Success shows the text the hook
    // returns, failure the reason behind "Print error: ".
    const QPointer<QWidget> window(this->window());
    try {
        const QString said = co_await hooks.printStatement(*m_customer);
        if (window)
            SnackBar::showOn(window, said);
    } catch (...) {
        if (window)
            SnackBar::showOn(window, failureAfterLead(QStringLiteral("Print error: "), std::current_exception()),
                             SnackBar::Tone::danger);
    }
}

}  // namespace brelvo
