#pragma once

#include <QWidget>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;

namespace brelvo {

// A report that could not be read: the offline notice for a network outage, "Reports are not set
// up for this shop" on a stage without a reporting address, else "Couldn't load this report."
// with the failure's text; "Retry" below each.
class ReportLoadError : public QWidget {
    Q_OBJECT
public:
    ReportLoadError(std::exception_ptr error, std::function<void()> retry, QWidget* parent = nullptr);

    bool offline() const { return m_offline; }
    QString text() const;
    QPushButton* retryButton() const { return m_retry; }

private:
    bool m_offline;
    QWidget* m_notice;
    QPushButton* m_retry;
};

}  // namespace brelvo
