#pragma once

// The rows of a page over one of the site record's lists (categories, filters): the "(tap to
// edit, drag to reorder)" hint, the list, and "Add new" under it. A drag is one site-service
// write; a tap edits the item of the current site that the row stands for.

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "common_widgets/display_order_list.h"
#include "core/session/loaded_site.h"
#include "features/settings/services/site_service.h"

#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace brelvo {

// The hint, the list named `name` + "-list", `beforeAdd` when given, and "Add new" named
// `name` + "-add", which calls `add`; added to `stack`.
DisplayOrderList* addSiteListFrame(QVBoxLayout* stack, const QString& name, QWidget* beforeAdd, std::function<void()> add);

// The same, with a drag written by the site service's `sort` in `tasks`, a tap calling `edit`
// with the item of `items` whose `key` is the row's id, and "Add new" calling it with none.
template <typename Item>
DisplayOrderList* addSiteListRows(QVBoxLayout* stack, QWidget* owner, ProviderContainer& container, TaskScope& tasks,
                                  const QString& name, QCoro::Task<void> (SiteService::*sort)(int, int),
                                  QList<Item> Site::*items, QString Item::*key,
                                  std::function<void(const std::optional<Item>&)> edit, QWidget* beforeAdd = nullptr)
{
    DisplayOrderList* list = addSiteListFrame(stack, name, beforeAdd, [edit] { edit(std::nullopt); });
    QObject::connect(list, &DisplayOrderList::moved, owner, [&container, &tasks, sort](int from, int to) {
        tasks.start((container.read(siteServiceProvider).*sort)(from, to));
    });
    QObject::connect(list, &DisplayOrderList::tapped, owner, [&container, items, key, edit](const QString& id) {
        const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
        if (!site)
            return;
        for (const Item& item : (*site).*items)
            if (item.*key == id) {
                edit(item);
                return;
            }
    });
    return list;
}

}  // namespace brelvo
