#pragma once

// The chosen cash-up, read afresh by id and close time: who opened and closed the register and
// when (the stored wall clock), the cash count, the counted figures against the expected ones and
// the corrections made since, with the way to correct it.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "features/settings/model/cashup.h"
#include "features/settings/services/cashup_detail_view.h"
#include "features/settings/services/cashup_service.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace brelvo {

class AsyncDataViewBase;

class CashupDetail : public QWidget {
    Q_OBJECT
public:
    CashupDetail(ProviderContainer& container, std::function<void()> onClose, QWidget* parent = nullptr);
    ~CashupDetail() override;

    AsyncDataViewBase* view() const { return m_view; }

private:
    void showSelected(const std::optional<Cashup>& selected);

    ProviderContainer& m_container;
    std::function<void()> m_onClose;
    ProviderConsumer m_selection;
    ProviderConsumer m_record;
    std::optional<CashupKey> m_key;
    AsyncDataViewBase* m_view = nullptr;
    QVBoxLayout* m_layout;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
