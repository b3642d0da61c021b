/*
 * Draws random codes until one is free, asking the cheap question, the caller's own set, before
 * the asynchronous one. The lookup is passed in as a function, and barcodeInUse supplies the one
 * that asks the product and stock repositories. makeBarcodeMaker joins that lookup to the secure
 * random source.
 */
#include "features/labels/services/barcode_maker.h"

#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/labels/model/barcode_bars.h"
#include "features/products/data/products_cached_repository.h"

namespace brelvo {

// The random source is kept by reference and must outlive the maker.
BarcodeMaker::BarcodeMaker(InUse inUse, RandomSource& random) : m_inUse(std::move(inUse)), m_random(random) {}

QCoro::Task<QString> BarcodeMaker::make(QSet<QString> taken)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QString code = QStringLiteral("20");
        // Ten random digits after the 20 give a 12-digit payload, and its check digit makes it 13.
        // All zeros would give 2000000000008.
        for (int digit = 0; digit < 10; ++digit)
            code += QChar(u'0' + int(m_random.nextInt(10)));
        code += QChar(u'0' + BarcodeBars::checkDigit(code));
        // A code from the taken set uses up an attempt just as one in use does.
        if (taken.contains(code))
            continue;
        QCoro::Task<bool> asking = m_inUse(code);
        const bool used = co_await std::move(asking);
        if (!used)
            co_return code;
    }
    throw AppException(QStringLiteral("Could not find a free barcode"));
}

BarcodeMaker::InUse barcodeInUse(ProviderContainer& container)
{
    // The coroutine reaches the container through this closure, so both must live until the
    // returned task has finished.
    return [&container](QString code) -> QCoro::Task<bool> {
        const QString productId = QStringLiteral("bc:") + code;
        QCoro::Task<std::optional<Product>> byCode =
            container.read(productsCachedRepositoryProvider).fetchProduct(productId);
        const std::optional<Product> product = co_await std::move(byCode);
        // A catalogue hit settles the answer, and the stock lookup is not made.
        if (product)
            co_return true;
        QCoro::Task<std::optional<StockBarcodeMatch>> inStock =
            container.read(stockItemsCachedRepositoryProvider).fetchByBarcode(code);
        const std::optional<StockBarcodeMatch> stock = co_await std::move(inStock);
        co_return stock.has_value();
    };
}

std::unique_ptr<BarcodeMaker> makeBarcodeMaker(Ref& ref)
{
    return std::make_unique<BarcodeMaker>(barcodeInUse(ref.container()), RandomSource::secure());
}

}  // namespace brelvo
