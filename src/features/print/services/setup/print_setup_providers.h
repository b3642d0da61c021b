#pragma once

// Where the print setup lives in the container: its stores, its record syncs, its writer, the
// change counter its readers watch, the setup to print with, and the refresher.

#include "core/clients/cloud_table.h"
#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/print/data/print_setup_local_repository.h"
#include "features/print/data/print_setup_remote_repository.h"
#include "features/print/data/print_setup_syncs.h"
#include "features/print/services/setup/print_setup_refresher.h"
#include "features/print/services/setup/print_setup_repository.h"

namespace brelvo {

// Bumped after every local write of a printer or job and after every refresh.
class PrintSetupChangedCounter : public Notifier<int> {
public:
    void bump() { setState(state() + 1); }

protected:
    int build(Ref&) override { return 0; }
};

inline const Provider<PrintSetupLocalRepository> printSetupLocalRepositoryProvider{
    MustOverride{"PrintSetupLocalRepository must be initialized in main"}};

inline const Provider<PrintSetupRemoteRepository> printSetupRemoteRepositoryProvider{[](Ref& ref) {
    return std::make_unique<PrintSetupRemoteRepository>(ref.container(), ref.read(dynamoServiceProvider));
}};

inline const Provider<PrintersSync> printersSyncProvider{
    [](Ref& ref) { return std::make_unique<PrintersSync>(ref.container()); }};
inline const Provider<PrintJobsSync> printJobsSyncProvider{
    [](Ref& ref) { return std::make_unique<PrintJobsSync>(ref.container()); }};

inline const Provider<PrintSetupRepository> printSetupRepositoryProvider{
    [](Ref& ref) { return std::make_unique<PrintSetupRepository>(ref.container()); }};

inline const NotifierProvider<PrintSetupChangedCounter> printSetupChangedProvider;

QCoro::Task<PrintSetup> currentPrintSetup(Ref& ref);
PrintSetup printSetupNow(Ref& ref);
QCoro::Task<bool> printSetupMoved(Ref& ref);

// The current site's setup from the device's copy; the site's older printer list converted
// while the site has no stored records.
inline const FutureProvider<PrintSetup> printSetupProvider{&currentPrintSetup};
// What to print with now, without waiting: the last setup read, else the converted list.
inline const Provider<PrintSetup> printSetupNowProvider{&printSetupNow};
// Whether the current site has stored records of its own.
inline const FutureProvider<bool> printSetupMovedProvider{&printSetupMoved};

// The register this device prints for: the current register, none for a site without registers
// (which prints on the jobs meant for every register).
std::optional<Register> printingRegister(ProviderContainer& container);

inline const Provider<PrintSetupRefresher> printSetupRefresherProvider{
    [](Ref& ref) { return makePrintSetupRefresher(ref); }};

}  // namespace brelvo
