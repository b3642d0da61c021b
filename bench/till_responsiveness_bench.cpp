// How quickly the till answers a tap, offscreen, on the real till screen over the local stores
// with 30 lines already in the cart: a tap on a product tile until the new cart line is painted,
// and a tap on "+" in the line drawer until its total is painted, each timed over 200 taps and
// reported as its median and 95th percentile (goal: under 16 ms and 33 ms, one and two frames).
// "Painted" is the widget's own paint event, delivered by Qt's update machinery as on a screen.

#include "bench/widget_bench_main.h"
#include "features/payments/payment_fixture.h"

#include "common_widgets/panel_prefs.h"
#include "common_widgets/reduced_motion.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"
#include "features/pos/ui/line_drawer_scrim.h"
#include "features/pos/ui/pos_screen.h"
#include "features/pos/ui/product_button.h"
#include "features/products/data/product_merge.h"
#include "features/products/data/products_cached_repository.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QToolButton>
#include <QTest>

#include <algorithm>
#include <stdexcept>

using namespace brelvo;

namespace {

constexpr int kLinesBefore = 30;
constexpr int kTaps = 200;

// The till's clock, moved on with the wall clock while the benchmark waits, so its timers (a
// stepper's pause before it writes, say) take the time they take for staff.
test::FakeClock* g_tillClock = nullptr;

// Runs every waiting event, without sleeping for more, until `condition` holds.
template <typename Condition>
void spinUntil(Condition condition, const char* what)
{
    QElapsedTimer waited;
    waited.start();
    qint64 moved = 0;
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 now = waited.nsecsElapsed() / 1000;
        if (g_tillClock && now > moved) {
            g_tillClock->advance(std::chrono::microseconds(now - moved));
            moved = now;
        }
        if (waited.elapsed() > 10'000)
            throw std::runtime_error(std::string("the till never showed ") + what);
    }
}

// Counts the paint events each named widget receives.
class PaintLog : public QObject {
public:
    PaintLog() { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }
    int paints(const QString& name) const { return m_paints.value(name); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !watched->objectName().isEmpty())
            ++m_paints[watched->objectName()];
        return false;
    }

private:
    QHash<QString, int> m_paints;
};

Product plain(const QString& id, const QString& name, double price)
{
    Product made;
    made.id = id;
    made.name = name;
    made.price = price;
    return made;
}

Site addingAtOnce()
{
    Site site;
    site.id = QStringLiteral("A");
    site.name = QStringLiteral("Harbour Cafe");
    site.settings.fastAdd = true;
    site.registers.push_back(test::openRegister());
    return site;
}

// The till as the route "/" builds it at 1280 × 800, adding at once, its cart holding 30 lines.
struct Till {
    QList<Product> products{plain("p1", "Flat white", 5), plain("p2", "Mince pie", 7), plain("p3", "Scone", 4.5)};
    test::PaymentFixture fixture{
        {test::openRegister()},
        std::nullopt,
        {currentSiteProvider.overrideWithValue(std::optional<Site>(addingAtOnce())),
         productsListSearchProvider.overrideWith([this](Ref&, const ProductSearch& search) -> QCoro::Task<QList<Product>> {
             co_return filterProducts(products, search.categories, search.query);
         }),
         productFutureProvider.overrideWith([this](Ref&, const QString& id) -> QCoro::Task<std::optional<Product>> {
             for (const Product& product : products)
                 if (product.id == id)
                     co_return product;
             co_return std::nullopt;
         })}};
    std::unique_ptr<PosScreen> screen;

    Till()
    {
        ReducedMotion::setOverride(true);
        g_tillClock = &fixture.clock;
        PanelPrefs::setShared(std::make_shared<PanelPrefs>());
        for (int i = 0; i < kLinesBefore; ++i)
            fixture.addLine(QStringLiteral("line-%1").arg(i), 3 + i % 5);
        screen = std::make_unique<PosScreen>(*fixture.container, nullptr, AreaGo{});
        screen->resize(1280, 800);
        screen->show();
        spinUntil([&] { return screen->findChild<ProductButton*>(QStringLiteral("product-button-p1")) != nullptr; },
                  "its products");
        spinUntil([&] { return cartLineShown(QStringLiteral("line-0")); }, "its cart");
    }
    ~Till()
    {
        screen.reset();
        g_tillClock = nullptr;
    }

    bool cartLineShown(const QString& id) const
    {
        QWidget* line = screen->findChild<QWidget*>(QStringLiteral("cart-line-") + id);
        return line && line->isVisible();
    }
    qsizetype lines() const
    {
        const std::optional<Cart> cart = currentCartNow(*fixture.container);
        return cart ? cart->items.size() : 0;
    }
};

// Median and 95th percentile, in milliseconds.
void report(benchmark::State& state, std::vector<double> taps)
{
    std::sort(taps.begin(), taps.end());
    state.counters["median_ms"] = taps[taps.size() / 2];
    state.counters["p95_ms"] = taps[std::min(taps.size() - 1, taps.size() * 95 / 100)];
    state.counters["taps"] = double(taps.size());
}

}  // namespace

static void BM_TillTapOnATileUntilTheLineIsPainted(benchmark::State& state)
{
    Till till;
    PaintLog painted;
    for (auto _ : state) {
        std::vector<double> taps;
        for (int i = 0; i < kTaps; ++i) {
            auto* tile = till.screen->findChild<ProductButton*>(QStringLiteral("product-button-p1"));
            const qsizetype before = till.lines();
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(tile, Qt::LeftButton);
            spinUntil([&] { return till.lines() == before + 1; }, "the new line in the cart");
            const QString id = currentCartNow(*till.fixture.container)->items.last().id.value_or(QString());
            spinUntil([&] { return till.cartLineShown(id) && painted.paints(QStringLiteral("cart-line-") + id) > 0; },
                      "the new line painted");
            taps.push_back(timer.nsecsElapsed() / 1e6);
            // Back to 30 lines, outside the timing.
            test::runTask(till.fixture.carts().removeItem(currentCartNow(*till.fixture.container)->items.last()));
            spinUntil([&] { return till.lines() == before && !till.cartLineShown(id); }, "the cart as it was");
        }
        report(state, std::move(taps));
    }
}
BENCHMARK(BM_TillTapOnATileUntilTheLineIsPainted)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_TillTapOnPlusInTheDrawerUntilTheTotalIsPainted(benchmark::State& state)
{
    Till till;
    CartItem first = currentCartNow(*till.fixture.container)->items.first();
    first.productId = QStringLiteral("p1");
    test::runTask(till.fixture.carts().setItem(first));
    spinUntil([&] { return currentCartNow(*till.fixture.container)->items.first().productId.has_value(); },
              "the line as the flat white");
    till.screen->handleOpenCartItem(currentCartNow(*till.fixture.container)->items.first());
    const auto drawerPart = [&](const char* name) -> QWidget* {
        auto* drawer = till.screen->findChild<CartLineDrawer*>();
        return drawer ? drawer->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    };
    // The footer's total row says the quantity and the line's price.
    const auto total = [&]() -> QString {
        QWidget* row = drawerPart("line-drawer-total");
        if (!row || !row->isVisible())
            return QString();
        QString shown;
        for (const QLabel* label : row->findChildren<QLabel*>())
            shown += label->text() + QLatin1Char('|');
        return shown;
    };
    const auto firstQuantity = [&] { return currentCartNow(*till.fixture.container)->items.first().quantity.value_or(1); };
    const auto shownQuantity = [&] {
        auto* drawer = till.screen->findChild<CartLineDrawer*>();
        return drawer && drawer->line() ? drawer->line()->quantity.value_or(1) : 0.0;
    };
    spinUntil([&] { return drawerPart("increment") != nullptr && !total().isEmpty(); }, "the line drawer");
    PaintLog painted;
    for (auto _ : state) {
        std::vector<double> taps;
        for (int i = 0; i < kTaps; ++i) {
            // The stepper stops at 10: one down, outside the timing.
            if (!drawerPart("increment")->isEnabled()) {
                const QString was = total();
                QTest::mouseClick(drawerPart("decrement"), Qt::LeftButton);
                spinUntil([&] { const QString now = total(); return !now.isEmpty() && now != was; }, "a lower total");
                spinUntil([&] { return firstQuantity() == shownQuantity(); }, "the cart holding the lower quantity");
            }
            const QString before = total();
            const int paintsBefore = painted.paints(QStringLiteral("line-drawer-price"));
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(drawerPart("increment"), Qt::LeftButton);
            spinUntil([&] {
                const QString now = total();
                return !now.isEmpty() && now != before && painted.paints(QStringLiteral("line-drawer-price")) > paintsBefore;
            }, "the new total painted");
            taps.push_back(timer.nsecsElapsed() / 1e6);
            // The write of the line settles before the next tap, outside the timing, as between
            // two taps of a thumb.
            spinUntil([&] { return firstQuantity() == shownQuantity(); }, "the cart holding the new quantity");
        }
        report(state, std::move(taps));
    }
}
BENCHMARK(BM_TillTapOnPlusInTheDrawerUntilTheTotalIsPainted)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return brelvo::bench::runWidgetBenchmarks(argc, argv);
}
