#pragma once

#include <QFrame>

#include <functional>

class QLineEdit;
class QToolButton;

namespace brelvo {

// Minus, a decimal quantity field and plus. The buttons step by whole numbers within
// [1, upper bound]; typing may set any amount, taken when the field loses focus.
class ItemQuantitySelectorDouble : public QFrame {
    Q_OBJECT
public:
    ItemQuantitySelectorDouble(double initialQuantity, double upperBound, std::function<void(double)> onChanged,
                               bool readOnly = false, QWidget* parent = nullptr);

    double quantity() const { return m_quantity; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adjustQuantity(int step);
    void keepTypedPrefix(const QString& text);
    void takeTypedText();
    void updateButtons();

    double m_quantity;
    double m_upperBound;
    std::function<void(double)> m_onChanged;
    bool m_readOnly;
    QToolButton* m_minus;
    QLineEdit* m_field;
    QToolButton* m_plus;
};

}  // namespace brelvo
