#pragma once

// The cash drawer counted note by note and coin by coin, and the small figure field that the
// register close page, the count and the cash-up correction type their amounts in.

#include "base/di/provider_container.h"
#include "features/settings/model/cashup.h"
#include "features/settings/services/money_text.h"

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace brelvo {

enum class CountInputMode { money, wholeNumber };

// Money keeps the leading digits, one point or comma and two decimals of what is typed; whole
// numbers keep digits only.
QString filteredCountText(const QString& text, CountInputMode mode);

class CountInputField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    CountInputField(int width, CountInputMode mode, QString hint = {}, std::function<void()> onTap = {},
                    Qt::Alignment alignment = Qt::AlignCenter, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    CountInputMode m_mode;
    std::function<void()> m_onTap;
};

// The denominations a count shows: the current site's, in its order; none without a site.
QList<double> siteCashUnits(ProviderContainer& container);

class CashCountForm : public QWidget {
    Q_OBJECT
public:
    CashCountForm(QList<double> denominations, const CashCounts& start, QWidget* parent = nullptr);

    // Each field whose text is a whole number, in the site's order; empty fields are left out.
    CashCounts cashCounts() const;
    double total() const;
    CountInputField* field(double denomination) const;
    QLabel* totalLabel() const { return m_total; }
    void clearAll();

private:
    void redraw();

    struct Line {
        double denomination;
        CountInputField* field;
        QLabel* value;
    };
    QList<Line> m_lines;
    QLabel* m_total;
};

}  // namespace brelvo
