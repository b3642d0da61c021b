/*
 * Gives test doubles default overrides that throw, so a double writes out just the operations its
 * test uses. The throwing overrides are plain functions, not coroutines: the exception leaves at
 * the call itself, before there is a task to await.
 */
#pragma once

// Bases for the test doubles of the customer records and the voucher service: each operation a
// double leaves out fails as unexpected, so a test that reaches it says so.

#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/data/voucher_issue_sync_repository.h"
#include "features/customers/services/vouchers/voucher_service.h"

#include <stdexcept>

namespace brelvo::test {

// Being noreturn lets the overrides below end without returning a task.
[[noreturn]] inline void notInThisTest(const char* what)
{
    throw std::logic_error(std::string("not expected in this test: ") + what);
}

// Joins both customer interfaces in one object, so a double can serve as the remote and the cached
// repository at once.
struct CustomerRecordStubs : CustomersRemoteRepository, CustomersCachedRepository {
    QCoro::Task<QList<CustomerTransaction>> fetchTransactions(QString) override { notInThisTest("fetchTransactions"); }
    QCoro::Task<void> upsertCustomer(Customer, std::optional<BalanceOverride>) override { notInThisTest("upsertCustomer"); }
    QCoro::Task<void> deleteCustomer(QString) override { notInThisTest("deleteCustomer"); }
    // The exception to the rule: a finished task, so code that refreshes in passing carries on.
    QCoro::Task<void> refresh() override { co_return; }
};

// Lookups throw as well, so a test cannot mistake an unplanned call for a voucher that wasn't
// found.
struct VoucherServiceStub : VoucherService {
    QCoro::Task<VoucherTransaction> redeemVoucher(QString, QString, double, QString, QString) override
    {
        notInThisTest("redeemVoucher");
    }
    QCoro::Task<std::optional<VoucherTransaction>> reverseRedemption(QString, QString) override
    {
        notInThisTest("reverseRedemption");
    }
    QCoro::Task<VoucherTransaction> voidVoucher(QString, QString) override { notInThisTest("voidVoucher"); }
    QCoro::Task<VoucherTransaction> reinstateVoucher(QString, QString) override { notInThisTest("reinstateVoucher"); }
    QCoro::Task<void> deleteVoucher(QString) override { notInThisTest("deleteVoucher"); }
    QCoro::Task<std::optional<Voucher>> lookupVoucherByCode(QString) override { notInThisTest("lookupVoucherByCode"); }
    QCoro::Task<QList<Voucher>> searchVouchersForRedemption(QString) override { notInThisTest("searchVouchersForRedemption"); }
    QCoro::Task<QList<Voucher>> issueBulkSponsoredVouchers(std::optional<QString>, int, double) override
    {
        notInThisTest("issueBulkSponsoredVouchers");
    }
};

// For tests where issuing a voucher must not reach the sync to the cloud.
struct VoucherIssueStub : VoucherIssueSyncRepository {
    QCoro::Task<void> syncToRemote(SyncEvent, CancellationToken) override { notInThisTest("voucher issue sync"); }
};

}  // namespace brelvo::test
