#pragma once

// One line of a customer's history (an account entry or a stamp entry): its glyph, time, what it
// was, the amount and, for the account, the balance after it. The detail page, the activity page
// and the loyalty page draw their history with it.

#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"
#include "features/customers/services/customers/customer_activity.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace brelvo {

class CurrencyFormatter;

// What a row shows, decided from the event alone.
struct ActivityRowData {
    PosIcon glyph = PosIcon::payments;
    TextTone tone = TextTone::muted;
    QString time{};       // "05 Mar 3:07pm"
    QString amount{};     // "+$12.00", "-3", "=7"
    QString label{};      // with " · " and the note when there is one
    QString trailing{};   // the account balance after the entry; empty for stamps

    static ActivityRowData of(const ActivityEvent& event, const CurrencyFormatter& money);
    bool operator==(const ActivityRowData&) const = default;
};

// "dd MMM h:mma" with a lower-case am and pm.
QString activityTimeText(const QDateTime& at);

class ActivityRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeWidth = 92;
    static constexpr int kAmountWidth = 72;
    static constexpr int kTrailingWidth = 84;

    // Without `onTap` a tap does nothing.
    ActivityRow(ActivityRowData data, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    const ActivityRowData& data() const { return m_data; }
    void setData(ActivityRowData data);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ActivityRowData m_data;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

}  // namespace brelvo
