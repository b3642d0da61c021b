#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/shell_links.h"
#include "features/ai/model/briefing.h"

#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class AsyncDataViewBase;

// The findings of a briefing under the heading of its day: what needs the owner now, then what
// is ahead, or the quiet note when there is nothing.
class BriefingBody : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const QString& path)>;
    // `pulled` runs when the list is pulled down to refresh.
    explicit BriefingBody(Open open, std::function<void()> pulled = {}, QWidget* parent = nullptr);
    void setData(const Briefing& briefing);
    QLabel* heading() const { return m_heading; }

    // One widget of the column: the quiet note, a section's title or a finding's card.
    struct Row {
        QString key;
        QString title;
        std::optional<Finding> finding;
        bool operator==(const Row&) const = default;
    };

private:
    Open m_open;
    QLabel* m_heading;
    QVBoxLayout* m_items;
    KeyedLooks<QWidget, Row> m_rows;
};

// The sentence for a failed briefing: the service's codes in the screen's own words.
QString briefingErrorText(const std::exception_ptr& error);

// The current shop's briefing, route "advisor". A finding's record opens over it.
class BriefingScreen : public QWidget {
    Q_OBJECT
public:
    BriefingScreen(ProviderContainer& container, ShellLinks links, BriefingBody::Open open, QWidget* parent = nullptr);
    ~BriefingScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QToolButton* refreshButton() const { return m_refresh; }
    AsyncDataViewBase* view() const { return m_view; }
    // Asks for the briefing again and waits for it; its failure shows on the screen.
    QCoro::Task<void> refresh();

private:
    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar;
    QToolButton* m_refresh;
    AsyncDataViewBase* m_view;
    TaskScope m_tasks;
};

}  // namespace brelvo
