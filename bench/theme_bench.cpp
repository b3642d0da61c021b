// A theme change on a full till screen: applied once, then cross-faded. Every frame of the
// change, including the one that applies it, has to fit the 16 ms budget.

#include "common_widgets/pos_chip.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "widget_bench_main.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>

#include <benchmark/benchmark.h>

namespace {

// An app bar, 60 product buttons, category chips, a search field and a 30-line cart.
std::unique_ptr<QWidget> tillScreen()
{
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    auto* bar = new QToolBar;
    bar->setProperty("appBar", true);
    bar->addWidget(new QLabel("Till 1"));
    column->addWidget(bar);
    auto* body = new QHBoxLayout;
    column->addLayout(body);
    auto* products = new QGridLayout;
    auto* search = new QLineEdit;
    products->addWidget(search, 0, 0, 1, 6);
    for (int i = 0; i < 6; ++i)
        products->addWidget(new brelvo::PosChip(QStringLiteral("Category %1").arg(i)), 1, i);
    for (int i = 0; i < 60; ++i)
        products->addWidget(new QPushButton(QStringLiteral("Product %1").arg(i)), 2 + i / 6, i % 6);
    body->addLayout(products, 3);
    auto* cart = new QListWidget;
    for (int i = 0; i < 30; ++i)
        cart->addItem(QStringLiteral("1 x Flat white  $5.%1").arg(i % 10));
    body->addWidget(cart, 1);
    window->resize(1280, 720);
    window->show();
    QApplication::processEvents();
    return window;
}

const brelvo::PosTheme& paper()
{
    static const brelvo::PosTheme theme = brelvo::buildPosTheme(brelvo::presetFor("paper", false).tokens());
    return theme;
}

const brelvo::PosTheme& midnight()
{
    static const brelvo::PosTheme theme = brelvo::buildPosTheme(brelvo::presetFor("midnight", true).tokens());
    return theme;
}

// The first frame of a change: snapshot, one style sheet and palette, and the frame painted.
void BM_ApplyThemeChange(benchmark::State& state)
{
    brelvo::ThemeController controller;
    controller.install(paper());
    auto window = tillScreen();
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        controller.change(dark ? midnight() : paper());
        window->repaint();
        state.PauseTiming();
        controller.transition().setCurrentTime(brelvo::ThemeController::kTransitionMs);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyThemeChange)->Unit(benchmark::kMillisecond);

// Each later frame only repaints with the fading snapshot on top.
void BM_CrossFadeFrame(benchmark::State& state)
{
    brelvo::ThemeController controller;
    controller.install(paper());
    auto window = tillScreen();
    controller.change(midnight());
    int t = 0;
    for (auto _ : state) {
        t = (t + 16) % brelvo::ThemeController::kTransitionMs;
        controller.transition().setCurrentTime(t);
        window->repaint();
    }
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return brelvo::bench::runWidgetBenchmarks(argc, argv);
}
