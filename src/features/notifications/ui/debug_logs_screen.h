#pragma once

#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "core/theme/status_tone.h"
#include "utils/debug_log_entry.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace brelvo {

class AppBarFrame;
template <typename T>
class AsyncDataView;

// The live view of the in-memory debug log, newest first, to copy for support or clear. It has
// no route: the audit viewer shows it over itself, and `onBack` closes it.
class DebugLogsScreen : public QWidget {
    Q_OBJECT
public:
    DebugLogsScreen(ProviderContainer& container, std::function<void()> onBack, QWidget* parent = nullptr);

    AppBarFrame* appBar() const { return m_bar; }
    QToolButton* copyButton() const { return m_copy; }
    QToolButton* clearButton() const { return m_clear; }
    // The bar under the list, "12 entries (max 200)"; empty while no list is shown.
    QString countText() const;

    static QString formatLogsForClipboard(const QList<DebugLogEntry>& entries);
    // The colour of a tag's label, by what kind of entry it marks.
    static StatusTone tagTone(const QString& tag);

private:
    void showLog(const AsyncValue<QList<DebugLogEntry>>& value);
    void copy();

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QToolButton* m_copy;
    QToolButton* m_clear;
    AsyncDataView<QList<DebugLogEntry>>* m_body;
    QLabel* m_count;
    QList<DebugLogEntry> m_shown;
    ProviderConsumer m_consumer;
};

// The rows of one list of entries.
class DebugLogList : public QWidget {
    Q_OBJECT
public:
    explicit DebugLogList(QWidget* parent = nullptr);
    void setData(const QList<DebugLogEntry>& entries);
    // Each row's time, tag and message, with the data's text after a blank when there is data.
    QStringList rowTexts() const;

private:
    std::unique_ptr<KeyedWidgets<QWidget>> m_rows;  // by what an entry shows, so a row stays put as the log grows
    QLabel* m_empty;
    QWidget* m_list;
    QStringList m_texts;
};

}  // namespace brelvo
