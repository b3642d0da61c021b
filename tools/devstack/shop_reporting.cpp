/*
 * Keeps a PostgreSQL copy of one account's paid orders and answers report queries from it. The
 * constructor builds the tables and views, opens the query endpoint and starts a timer; a tick
 * leads through refreshSoon to refresh, which reads the account's sites and carts from the cloud
 * table, turns the paid ones into JSON rows and replaces the contents of sale_item and payment.
 * Queries take a separate path, from the endpoint through the reporting service to the views, so
 * they see what the last successful refresh left. JSON keys and table columns share one set of
 * names and have to change together.
 */
#include "shop_reporting.h"

#include "local_cloud.h"

#include "features/pos/data/carts_remote_repository.h"
#include "features/settings/data/site_remote_repository.h"
#include "utils/dynamo_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <stdexcept>

namespace brelvo::devstack {

namespace {

// The four views of the reporting chat's prompt and the stock audit's, over tables of the same
// columns; hours, shifts and the stock ledger are not copied here, so theirs stay empty.
constexpr const char* kViews = R"(
    CREATE TABLE sale_item (site_id text, sold_at_local timestamp, order_id text, line_id text, register_id text,
                            staff_id text, product_id text, product_name text, category_id text, category_name text,
                            product_type text, qty numeric, base_price numeric, line_disc numeric,
                            net_amount numeric, gross_amount numeric);
    CREATE VIEW v_sale_item AS
        SELECT site_id, sold_at_local, sold_at_local::date AS sold_date, order_id, line_id, register_id, staff_id,
               product_id, product_name, category_id, category_name, product_type, qty, base_price, line_disc,
               net_amount, gross_amount
        FROM sale_item WHERE site_id = ANY (reporting.authorized_sites());
    CREATE TABLE payment (site_id text, order_id text, payment_id text, paid_at_local timestamp, register_id text,
                          type text, description text, amount numeric, received numeric, cashout numeric,
                          amount_taken numeric, card_fee numeric, rounding numeric, account_id text,
                          transaction_id text);
    CREATE VIEW v_payment AS
        SELECT order_id, payment_id, paid_at_local, paid_at_local::date AS paid_date, register_id, type, description,
               amount, received, cashout, amount_taken, card_fee, rounding, account_id, transaction_id
        FROM payment WHERE site_id = ANY (reporting.authorized_sites());
    CREATE TABLE staff_hours (site_id text, staff_id text, clock_in_local timestamp, clock_out_local timestamp,
                              worked_minutes numeric, note text);
    CREATE VIEW v_staff_hours AS
        SELECT staff_id, clock_in_local, clock_out_local, clock_in_local::date AS worked_date, worked_minutes, note
        FROM staff_hours WHERE site_id = ANY (reporting.authorized_sites());
    CREATE TABLE shift (site_id text, shift_id text, shift_date date, starts_at text, ends_at text, staff_id text,
                        role text, break_minutes integer, rostered_minutes numeric, status text, source text);
    CREATE VIEW v_shift AS
        SELECT shift_id, shift_date, starts_at, ends_at, staff_id, staff_id IS NULL AS is_open, role, break_minutes,
               rostered_minutes, status, source
        FROM shift WHERE site_id = ANY (reporting.authorized_sites());
    CREATE TABLE sales_vs_ledger (site_id text, product_id text, product_name text, order_id text,
                                  sold_at timestamptz);
    CREATE VIEW v_sales_vs_ledger AS
        SELECT product_id, product_name, order_id, sold_at FROM sales_vs_ledger
        WHERE site_id = ANY (reporting.authorized_sites());
)";

// "2026-03-05T10:00:00.000+13:00" is rung up at 10:00 in the shop.
QJsonValue localTime(const QString& stamp)
{
    // Nineteen characters reach as far as the seconds, so the example becomes
    // "2026-03-05T10:00:00" with the fraction and offset dropped. A shorter stamp, the empty one
    // included, becomes JSON null and so a NULL timestamp.
    return stamp.size() >= 19 ? QJsonValue(stamp.left(19)) : QJsonValue();
}

// An absent value reaches its column as NULL rather than as an empty string or a zero, so a report
// can tell "not recorded" from a real 0.
QJsonValue orNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

QJsonValue orNull(const std::optional<double>& number)
{
    return number ? QJsonValue(*number) : QJsonValue();
}

bool isPaidSale(const Cart& cart)
{
    // Half a cent of slack absorbs floating-point residue: a balance of 0.004 counts as paid, 0.01
    // does not, and a negative balance passes. The check for payments also protects addSale, which
    // reads the first one.
    if (cart.items.isEmpty() || cart.payments.isEmpty() || cart.totalBalance() > 0.005)
        return false;
    // A cart without a status counts as a sale; only the two named statuses rule one out.
    return !cart.status || (*cart.status != OrderStatus::rejected && *cart.status != OrderStatus::cancelled);
}

// Rows gathered across the account's sites before the database is touched. The keys of each object
// must be column names of the target table, because json_populate_recordset matches by name and
// ignores keys it does not know.
struct SiteRows {
    QJsonArray lines;
    QJsonArray payments;
};

// Call it only for a cart that passed isPaidSale. Appends one row per item and one per payment,
// tied together by order_id.
void addSale(SiteRows& rows, const Site& site, const Cart& cart)
{
    QHash<QString, QString> categories;
    for (const Category& category : site.categories)
        categories.insert(category.id, category.name);
    // An item is not tied to a payment, so the lines take the register of the first payment, while
    // each payment row below keeps its own.
    const std::optional<QString> registerId = cart.payments.first().registerId;
    for (const CartItem& item : cart.items) {
        // A missing quantity means one. With a base price of 4.50, a quantity of 3 gives a gross
        // amount of 13.50 and no quantity gives 4.50; without a base price the gross amount is
        // null. The net amount comes from the item's own total instead.
        const double qty = item.quantity.value_or(1);
        rows.lines.push_back(QJsonObject{
            {"site_id", site.id},
            {"sold_at_local", localTime(cart.timestamp)},
            {"order_id", cart.id},
            {"line_id", orNull(item.id)},
            {"register_id", orNull(registerId)},
            {"product_id", orNull(item.productId)},
            {"product_name", orNull(item.name)},
            {"category_id", orNull(item.categoryId)},
            {"category_name", item.categoryId && categories.contains(*item.categoryId)
                                  ? QJsonValue(categories.value(*item.categoryId))
                                  : QJsonValue()},
            {"product_type", item.productType ? QJsonValue(dbName(*item.productType)) : QJsonValue()},
            {"qty", qty},
            {"base_price", orNull(item.basePrice)},
            {"line_disc", orNull(item.discount)},
            {"net_amount", item.totalPrice()},
            {"gross_amount", item.basePrice ? QJsonValue(qty * *item.basePrice) : QJsonValue()},
        });
    }
    for (const CartPayment& payment : cart.payments)
        rows.payments.push_back(QJsonObject{
            {"site_id", site.id},
            {"order_id", cart.id},
            {"payment_id", payment.id},
            {"paid_at_local", localTime(payment.timestamp)},
            {"register_id", orNull(payment.registerId)},
            {"type", payment.type ? QJsonValue(dbName(*payment.type)) : QJsonValue()},
            {"description", orNull(payment.desc)},
            {"amount", orNull(payment.amount)},
            {"received", orNull(payment.received)},
            {"cashout", orNull(payment.cashout)},
            {"amount_taken", orNull(payment.amountTaken())},
            {"card_fee", orNull(payment.cardFee)},
            {"rounding", orNull(payment.rounding)},
            {"account_id", orNull(payment.accountId)},
            {"transaction_id", orNull(payment.transactionId)},
        });
}

}  // namespace

ShopReporting::ShopReporting(ShopCloud cloud, QString accountId, const test::FakeSignInService& signIn)
    : m_cloud(std::move(cloud)), m_accountId(std::move(accountId)), m_tasks([](std::exception_ptr) {})
{
    // CREATE VIEW looks up reporting.authorized_sites() at once, so that function must exist
    // before this runs.
    m_schema.exec(QString::fromUtf8(kViews));
    m_fake.serve(QStringLiteral("/query"));
    m_fake.acceptSessionsOf(signIn);
    // The session's sites travel with the SQL into the service. The callback uses m_service, which
    // is declared before m_fake and therefore outlives it.
    m_fake.runQueriesWith([this](const QString& sql, const QStringList& sites) { return m_service.query(sql, sites); });
    // The first copy starts on the first tick, five seconds after construction; until it is done,
    // the views return no rows.
    m_timer.setInterval(5000);
    connect(&m_timer, &QTimer::timeout, this, &ShopReporting::refreshSoon);
    m_timer.start();
}

QString ShopReporting::address() const
{
    // The path has to stay the same as the one given to serve() in the constructor.
    return m_fake.baseUrl().toString() + QStringLiteral("/query");
}

void ShopReporting::refreshSoon()
{
    // Ticks that arrive during a copy are dropped, not queued. If a copy runs from second 5 to
    // second 17, the ticks at 10 and 15 do nothing and the next copy starts at 20.
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        try {
            co_await refresh();
        } catch (const std::exception& error) {
            // A failed copy is only reported. The flag is still cleared afterwards, so the next
            // tick tries again.
            std::fprintf(stderr, "devstack: the reports' copy of the orders failed: %s\n", error.what());
        }
        // After cancellation the owner may be going away, so its member is left alone.
        if (!alive.isCancelled())
            m_refreshing = false;
    });
}

QCoro::Task<void> ShopReporting::refresh()
{
    // The lambda below gets its own copy of the name and does not depend on this object.
    const QString table = m_cloud.dataTable;
    DynamoService data(
        test::localDynamoClient(m_cloud.dynamoEndpoint), [table] { return table; }, Clock::system());
    const SiteRemoteRepository sites(data);
    const QList<Site> found = co_await sites.fetchSitesForAccount(m_accountId);
    // Read once, so that each site is asked for the same span, from three years back to one day
    // ahead.
    const QDateTime now = Clock::system().nowUtc();
    // Reads only: nothing here writes an order.
    CartsRemoteRepository orders(
        data, []() -> OrderWriter { throw std::logic_error("the reports' copy writes no order"); }, Clock::system(),
        [] { return std::optional<QString>(); });
    // All sites are read before the one statement that replaces the rows, so an error while
    // fetching leaves the previous copy in place. That statement deletes and inserts together, so
    // a concurrent query sees the old rows or the new ones, never a half-filled table. With no
    // paid orders both arrays are empty and the tables end up empty too.
    SiteRows rows;
    for (const Site& site : found) {
        const QList<Cart> carts = co_await orders.fetchCarts({now.addYears(-3), now.addDays(1)}, site.id);
        for (const Cart& cart : carts)
            if (isPaidSale(cart))
                addSale(rows, site, cart);
    }
    // The rows go in as one bound JSON parameter each, never as SQL text.
    m_schema.rows(
        QStringLiteral(
            "WITH gone_lines AS (DELETE FROM sale_item RETURNING 1), gone_payments AS (DELETE FROM payment "
            "RETURNING 1), lines AS (INSERT INTO sale_item SELECT * FROM json_populate_recordset(null::sale_item, "
            "$1::json) RETURNING 1), paid AS (INSERT INTO payment SELECT * FROM "
            "json_populate_recordset(null::payment, $2::json) RETURNING 1) SELECT (SELECT count(*) FROM lines) "
            "AS lines, (SELECT count(*) FROM paid) AS payments"),
        {QJsonDocument(rows.lines).toJson(QJsonDocument::Compact),
         QJsonDocument(rows.payments).toJson(QJsonDocument::Compact)});
}

}  // namespace brelvo::devstack
