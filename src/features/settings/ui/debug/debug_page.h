#pragma once

// "Dashboard Reports": today's order records of the current site exactly as the cloud table
// holds them, one indented JSON text each, for operators looking into a site's data.

#include "base/di/provider_consumer.h"

#include <QDate>
#include <QPointer>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

namespace brelvo {

class DebugPage : public QWidget {
    Q_OBJECT
public:
    explicit DebugPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                       QWidget* parent = nullptr);

    QDate day() const { return m_day; }
    // The records as shown; empty while loading or failed.
    QString shownText() const;

private:
    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QDate m_day;
    QPointer<QPlainTextEdit> m_records;
};

}  // namespace brelvo
