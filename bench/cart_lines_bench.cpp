// The cart panel's lines over a 200-line cart: a new value of the cart with one line changed
// updates that line's tile in place and draws the next frame (goal: within a 16 ms frame); the
// first fill, which builds every tile, is measured beside it.

#include "bench/widget_bench_main.h"
#include "base/clock.h"
#include "features/pos/ui/cart_list/cart_lines_area.h"

#include <QScrollArea>

using namespace brelvo;

namespace {

constexpr int kLines = 200;

QList<CartLineTileLook> cartLines(int changedLine = -1)
{
    QList<CartLineTileLook> looks;
    for (int i = 0; i < kLines; ++i) {
        CartLineTileLook look;
        look.line = CartItem{.id = QStringLiteral("l%1").arg(i), .name = QStringLiteral("Flat white %1").arg(i),
                             .basePrice = 5.5, .quantity = i == changedLine ? 2.0 : 1.0};
        look.title = *look.line.name;
        look.price = i == changedLine ? QStringLiteral("$11.00") : QStringLiteral("$5.50");
        look.accent = QColor(0x3b, 0x82, 0xf6);
        if (i % 4 == 0)
            look.options = QStringLiteral("Oat milk, Extra shot");
        if (i % 9 == 0)
            look.note = QStringLiteral("Extra hot");
        looks.append(look);
    }
    return looks;
}

}  // namespace

static void BM_CartLinesOneLineChanged(benchmark::State& state)
{
    CartLinesArea area(Clock::system(), {}, {});
    area.resize(420, 720);
    area.show();
    const QList<CartLineTileLook> before = cartLines();
    const QList<CartLineTileLook> after = cartLines(kLines / 2);
    area.setLines(before, {}, false);
    QApplication::processEvents();
    bool changed = false;
    for (auto _ : state) {
        changed = !changed;
        area.setLines(changed ? after : before, {}, false);
        QApplication::processEvents();
        area.list()->viewport()->repaint();
    }
}
BENCHMARK(BM_CartLinesOneLineChanged)->Unit(benchmark::kMillisecond);

static void BM_CartLinesFirstFill(benchmark::State& state)
{
    const QList<CartLineTileLook> lines = cartLines();
    for (auto _ : state) {
        CartLinesArea area(Clock::system(), {}, {});
        area.resize(420, 720);
        area.show();
        area.setLines(lines, {}, false);
        QApplication::processEvents();
        area.list()->viewport()->repaint();
    }
}
BENCHMARK(BM_CartLinesFirstFill)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return brelvo::bench::runWidgetBenchmarks(argc, argv);
}
