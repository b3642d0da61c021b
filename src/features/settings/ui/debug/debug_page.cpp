/*
 * Shows one day's order records as indented JSON in a read-only console view. The constructor
 * builds the bar, the Refresh button and an async view, and then has the view watch
 * debugOrdersProvider for m_day. Refresh invalidates that same provider, so new data reaches the
 * records through the watch and not through the button.
 */
#include "features/settings/ui/debug/debug_page.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "features/settings/services/debug_orders.h"
#include "utils/logging_providers.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// The records in the ink colour turned round, so they read as a console.
class DebugRecords : public QPlainTextEdit {
public:
    DebugRecords()
    {
        setObjectName(QStringLiteral("debug-records"));
        setProperty("inverted", true);
        setReadOnly(true);
        setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    void setData(const QList<QJsonObject>& items)
    {
        // Built once and shared by all calls; it closes each record, the last one included.
        static const QString rule(83, QLatin1Char('-'));
        QString text;
        for (const QJsonObject& item : items)
            text += jsonPretty(item) + QLatin1Char('\n') + rule + QLatin1Char('\n');
        // setPlainText drops the scroll position and the selection, so a refresh that brings the
        // same text leaves the reader's place alone.
        if (text != toPlainText())
            setPlainText(text);
    }
};

}  // namespace

// The day is read from the clock once, so the watch and Refresh always name the same provider
// entry.
DebugPage::DebugPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_day(container.read(clockProvider).now().date())
{
    setObjectName(QStringLiteral("DebugPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Dashboard Reports"), this));
    auto* refresh = new QPushButton(QStringLiteral("Refresh"));
    refresh->setObjectName(QStringLiteral("debug-refresh"));
    refresh->setProperty("variant", "text");
    connect(refresh, &QPushButton::clicked, this,
            [this] { m_container.invalidate(debugOrdersProvider(m_day)); });
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(refresh);
    bar->addStretch(1);
    layout->addLayout(bar);
    // The factory also stores each new widget in m_records. That is a QPointer, so shownText()
    // finds null once the widget is deleted.
    auto* view = new AsyncDataView<QList<QJsonObject>>(
        [this] {
            auto* records = new DebugRecords;
            m_records = records;
            return records;
        },
        &container.read(debugLoggerProvider), AsyncDataViewOptions{.skipLoadingOnRefresh = false});
    view->setObjectName(QStringLiteral("debug-view"));
    layout->addWidget(view, 1);
    view->watch(m_consumer, debugOrdersProvider(m_day));
}

QString DebugPage::shownText() const
{
    return m_records ? m_records->toPlainText() : QString();
}

}  // namespace brelvo
