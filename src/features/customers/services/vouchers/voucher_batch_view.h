#pragma once

// What a batch's print page shows: its vouchers as read, then the head and a row per voucher
// with whether this visit printed it.

#include "base/di/async_value.h"
#include "core/connectivity/staff_sentence.h"
#include "features/customers/model/voucher.h"
#include "utils/log_categories.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct VoucherBatchRead {
    enum class Body { loading, error, empty, list };
    Body body = Body::loading;
    QString message{};  // the failure's sentence, or why there is no list
    QList<Voucher> vouchers{};

    // A read again shows the spinner: the batch is printed from what was read last.
    static VoucherBatchRead of(const AsyncValue<QList<Voucher>>& read)
    {
        VoucherBatchRead view;
        if (read.hasError()) {
            view.body = Body::error;
            view.message = staffSentence(read.error(), QStringLiteral("Couldn't load the batch."), lcCustomers());
        } else if (const QList<Voucher>* vouchers = read.valueOrNull()) {
            view.body = vouchers->isEmpty() ? Body::empty : Body::list;
            if (vouchers->isEmpty())
                view.message = QStringLiteral("No vouchers found in this batch.");
            view.vouchers = *vouchers;
        }
        return view;
    }
    bool operator==(const VoucherBatchRead&) const = default;
};

// A voucher's row: none until this visit printed it, then whether that worked.
struct VoucherBatchRow {
    Voucher voucher;
    std::optional<bool> printed;
    bool operator==(const VoucherBatchRow&) const = default;
};

struct VoucherBatchList {
    QString header;
    QString printAll;              // "Print Remaining (n)", "All Printed" or "Printing..."
    bool printAllOffered = false;  // with the printer beside it
    QList<VoucherBatchRow> rows;

    static VoucherBatchList of(const QString& batchId, const QList<Voucher>& vouchers,
                               const QHash<QString, bool>& printed, bool printing)
    {
        VoucherBatchList view;
        int left = 0;
        for (const Voucher& voucher : vouchers) {
            const auto status = printed.constFind(voucher.id);
            const std::optional<bool> done = status == printed.constEnd() ? std::nullopt : std::optional<bool>(*status);
            if (done != true)
                ++left;
            view.rows.append({voucher, done});
        }
        view.header = QStringLiteral("Batch ID: %1\nTotal: %2 vouchers").arg(batchId, QString::number(vouchers.size()));
        view.printAll = printing    ? QStringLiteral("Printing...")
                        : left == 0 ? QStringLiteral("All Printed")
                                    : QStringLiteral("Print Remaining (%1)").arg(left);
        view.printAllOffered = !printing && left > 0;
        return view;
    }
    bool operator==(const VoucherBatchList&) const = default;
};

}  // namespace brelvo
