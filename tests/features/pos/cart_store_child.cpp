// Writes a cart and a pending card payment into the local database of the directory it is given,
// says "written" on stdout and then waits to be killed.
//   cart_store_child <directory> <cart id> <transaction id>

#include "core/storage/document_database.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace brelvo;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    auto database = DocumentDatabase::open(QDir(args[1]).filePath(QStringLiteral("brelvo-local.db")));
    CurrentCartLocalRepository carts(*database);
    LocalPaymentsRepository payments(*database);

    Cart cart = Cart::make();
    cart.id = args[2];
    cart.addItem(CartItem{.id = QStringLiteral("l1"), .name = QStringLiteral("Flat white"), .price = 5.5, .quantity = 1});
    QCoro::waitFor(carts.setCart(cart));

    CartPayment pending = CartPayment::make(5.5, PaymentType::pending);
    pending.orderId = cart.id;
    pending.transactionId = args[3];
    QCoro::waitFor(payments.insertPayment(args[3], pending));

    std::puts("written");
    std::fflush(stdout);
    return app.exec();
}
