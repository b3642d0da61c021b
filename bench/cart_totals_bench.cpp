// Goal: every figure the cart panel shows for a 200-line cart in under 50 µs, since the panel
// reads them again after each change of the sale.

#include "features/pos/model/cart.h"

#include <benchmark/benchmark.h>

using namespace brelvo;

namespace {

Cart twoHundredLines()
{
    Cart cart;
    cart.id = QStringLiteral("20260302090000#bench001");
    cart.discount = 10;
    cart.cashout = 20;
    cart.loyaltyRewards = {CartLoyaltyReward{.amount = 5, .programId = QStringLiteral("p")}};
    for (int i = 0; i < 200; ++i) {
        CartItem line{.id = QStringLiteral("l%1").arg(i), .basePrice = 4.5 + i % 7, .discount = i % 3 ? 0 : 10,
                      .quantity = 1 + i % 4,
                      .options = {CartItemOption{.id = QStringLiteral("o"), .price = 0.5}},
                      .adjustments = {CartItemAdjustment{QStringLiteral("Sunday"), 15}}};
        line.price = line.totalPrice();
        cart.items.append(line);
    }
    CartPayment payment;
    payment.type = PaymentType::cash;
    payment.amount = 100;
    cart.payments = {payment, payment};
    return cart;
}

}  // namespace

static void BM_CartPanelFigures(benchmark::State& state)
{
    const Cart cart = twoHundredLines();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cart.totalItemsCost());
        benchmark::DoNotOptimize(cart.totalDiscount());
        benchmark::DoNotOptimize(cart.totalLoyaltyReward());
        benchmark::DoNotOptimize(cart.totalSale());
        benchmark::DoNotOptimize(cart.totalTax());
        benchmark::DoNotOptimize(cart.totalDue());
        benchmark::DoNotOptimize(cart.totalPaid());
        benchmark::DoNotOptimize(cart.totalBalance());
    }
}
BENCHMARK(BM_CartPanelFigures)->Unit(benchmark::kMicrosecond);

// What the writers do after a change of every line: each line's total again.
static void BM_AllLineTotals(benchmark::State& state)
{
    const Cart cart = twoHundredLines();
    for (auto _ : state) {
        for (const CartItem& line : cart.items)
            benchmark::DoNotOptimize(line.totalPrice());
    }
}
BENCHMARK(BM_AllLineTotals)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
