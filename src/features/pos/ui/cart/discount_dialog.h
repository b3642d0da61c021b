#pragma once

// Asks for a discount as a percent or an amount, for a line or for the whole cart. The dialog
// changes nothing itself: the caller acts on the answer.

#include "features/pos/model/cart_enums.h"
#include "utils/currency_formatter.h"

#include <QDialog>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace brelvo {

struct DiscountResult {
    std::optional<double> discount{};   // none: no discount
    DiscountType discType = DiscountType::percent;

    bool operator==(const DiscountResult&) const = default;
};

class DiscountDialog : public QDialog {
    Q_OBJECT
public:
    DiscountDialog(QList<double> amountPresets, CurrencyFormatter format, DiscountType discType,
                   std::optional<double> discount, QList<double> percentPresets, double total, bool showRounding,
                   QWidget* parent);

    // Set once the dialog closed with an answer.
    const std::optional<DiscountResult>& answer() const { return m_answer; }
    DiscountType type() const { return m_type; }
    double discountMoney() const;

    QPushButton* percentButton() const { return m_percent; }
    QPushButton* amountButton() const { return m_amount; }
    QLineEdit* valueField() const { return m_field; }
    QLabel* discountLabel() const { return m_discountLabel; }
    QLabel* newTotalLabel() const { return m_newTotalLabel; }
    QToolButton* removeButton() const { return m_remove; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    // The preset buttons of the current mode, then the rounding buttons.
    QList<QPushButton*> presetButtons() const { return current().presets; }
    QList<QPushButton*> roundingButtons() const { return current().rounding; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Choices {
        QWidget* page = nullptr;
        QList<QPushButton*> presets;
        QList<QPushButton*> rounding;
    };
    void setupKinds(QVBoxLayout* column);
    void setupValue(QVBoxLayout* column, QWidget* card, std::optional<double> discount);
    void setupChoices(QVBoxLayout* column);
    void setupSummary(QVBoxLayout* column);
    void setupActions(QVBoxLayout* column);
    Choices choicesFor(DiscountType type);
    const Choices& current() const { return m_type == DiscountType::percent ? m_percentChoices : m_amountChoices; }
    void switchTo(DiscountType type);
    void showChoices();
    void refreshSummary();
    void finish(std::optional<double> discount);

    QList<double> m_amountPresets;
    QList<double> m_percentPresets;
    CurrencyFormatter m_format;
    double m_total;
    bool m_showRounding;
    DiscountType m_type;
    QString m_percentText;
    QString m_amountText;
    std::optional<DiscountResult> m_answer;

    QPushButton* m_percent;
    QPushButton* m_amount;
    QLineEdit* m_field;
    QLabel* m_prefix;
    QLabel* m_suffix;
    QVBoxLayout* m_choices;
    QWidget* m_choicesBox;
    QLabel* m_discountLabel;
    QLabel* m_newTotalLabel;
    QToolButton* m_remove;
    QPushButton* m_cancel;
    QPushButton* m_save;
    Choices m_percentChoices;
    Choices m_amountChoices;
};

// None when cancelled or dismissed. A percent answer is never above 100. The rounding buttons
// show only with `showRounding`, in amount mode and for a total above zero.
QCoro::Task<std::optional<DiscountResult>> discountDialog(QWidget* context, QList<double> amountPresets,
                                                          CurrencyFormatter format, DiscountType discType,
                                                          std::optional<double> discount, QList<double> percentPresets,
                                                          double total, bool showRounding = false);

}  // namespace brelvo
