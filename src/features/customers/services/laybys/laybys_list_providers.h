#pragma once

// The laybys page's state: the site's laybys read once a visit, and the status filter and
// search text chosen on the page (kept for the life of the application), which narrow the list
// in memory; and the count of active laybys the rest of the system may show.

#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/customers/model/layby.h"

#include <QList>
#include <QString>

#include <exception>

namespace brelvo {

enum class LaybyFilter { all, active, completed, cancelled };

class LaybyFilterState : public Notifier<LaybyFilter> {
public:
    void set(LaybyFilter filter) { setState(filter); }

protected:
    LaybyFilter build(Ref&) override { return LaybyFilter::all; }
};

class LaybySearchQueryState : public Notifier<QString> {
public:
    void set(QString text) { setState(std::move(text)); }

protected:
    QString build(Ref&) override { return {}; }
};

// Every layby of the site, newest first; read afresh once nothing watches it. Marked stale
// after a layby changes (its page, the layby-payment queue).
extern const FutureProvider<QList<Layby>> laybysListControllerProvider;
inline const NotifierProvider<LaybySearchQueryState> laybySearchQueryProvider;   // as typed
inline const NotifierProvider<LaybyFilterState> laybyFilterProvider;
// The list as the filter and the search leave it; empty while the list loads or failed.
extern const FutureProvider<QList<Layby>> filteredLaybysListProvider;
extern const FutureProvider<int> activeLaybysCountProvider;

void updateLaybySearchQuery(ProviderContainer& container, const QString& query);
// Loading again: the list is read anew.
void refreshLaybysList(ProviderContainer& container);
// After a layby changed: the list and the count are read again when next watched.
void invalidateLaybyLists(ProviderContainer& container);

bool laybyPassesFilter(const Layby& layby, LaybyFilter filter);
// In the list's order; a query of blanks searches nothing.
QList<Layby> filteredLaybys(const QList<Layby>& laybys, const QString& query, LaybyFilter filter);

// What the list area shows when the filtered list is empty, from the whole list's state.
struct LaybysListBody {
    enum Kind { loading, error, list, none, noMatch, noneInFilter };
    Kind kind = loading;
    QString text;   // the error, no-match or not-found sentence

    static LaybysListBody of(const AsyncValue<QList<Layby>>& all, const QList<Layby>& shown, const QString& query,
                             LaybyFilter filter);
};

}  // namespace brelvo
