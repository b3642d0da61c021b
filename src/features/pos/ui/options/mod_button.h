#pragma once

// The till's control of one product option: an on/off pill, a pill that opens a dropdown of
// choices, or an amount field. It only reports changes; the line or product is its caller's.

#include "base/di/provider_container.h"
#include "features/products/ui/options/product_options_hooks.h"
#include "utils/debouncer.h"

#include <QWidget>

#include <chrono>
#include <optional>

class QLineEdit;
class QMenu;

namespace brelvo {

class ModButton : public QWidget {
    Q_OBJECT
public:
    // The amount field reports this long after the last keystroke.
    static constexpr std::chrono::milliseconds kAmountWait{500};

    ModButton(ProviderContainer& container, ModButtonArgs args, QWidget* parent = nullptr);
    ~ModButton() override;

    // The option's id (on/off) or the chosen choice's id (dropdown); none when nothing is chosen.
    const std::optional<QString>& currentValue() const { return m_currentValue; }
    const ProductOption& option() const { return m_args.option; }
    // What the face reads: the option's name, or the chosen choice's for a dropdown.
    QString label() const;

    // Chooses `value`, or clears it when it is the current one, and reports the change. Does
    // nothing when read-only.
    void setVal(const QString& value);

    QLineEdit* amountField() const { return m_amount; }   // amount options only
    QMenu* menu() const { return m_menu; }                // dropdowns only

    // The value the chosen items select for `option`: its own id, or one of its choices' ids.
    static std::optional<QString> preSelect(const ProductOption& option,
                                            const std::optional<QList<ProductOption>>& selected);
    // The first text of an amount field: two decimals without a sign; empty for none or zero.
    static QString amountText(std::optional<double> amount);

private:
    class Pill;

    void buildPill();
    void buildAmountField();
    QWidget* trailingControls(QWidget* parent);
    void fillMenu();
    void toggleMenu();
    void emitChange(const std::optional<QString>& before, const QString& given);

    ProviderContainer& m_container;
    ModButtonArgs m_args;
    std::optional<QString> m_currentValue;
    Debouncer m_debouncer;
    Pill* m_pill = nullptr;
    QLineEdit* m_amount = nullptr;
    QMenu* m_menu = nullptr;
};

// What the options display builds its buttons with at the till.
class TillModButtons : public ModButtonFactory {
public:
    explicit TillModButtons(ProviderContainer& container) : m_container(container) {}
    QWidget* create(ModButtonArgs args, QWidget* parent) override;

private:
    ProviderContainer& m_container;
};

}  // namespace brelvo
