#pragma once

// "Names customers see": the plainer names an option group and its choices shown online carry
// in place of the till's shorthand.

#include "features/products/model/product_option.h"

#include <QDialog>
#include <QHash>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace brelvo {

class OptionWebNamesDialog : public QDialog {
    Q_OBJECT
public:
    OptionWebNamesDialog(ProductOption group, QWidget* parent);

    QLineEdit* groupBox() const { return m_group; }
    // The box of a choice shown online; none for a choice hidden online.
    QLineEdit* choiceBox(const QString& choiceId) const { return m_children.value(choiceId); }
    // The group with the names as typed: blank removes a name; choices hidden online keep theirs.
    ProductOption result() const;

private:
    void setupNames(QVBoxLayout* outer);
    void setupButtons(QVBoxLayout* outer);
    ProductOption m_source;
    QLineEdit* m_group = nullptr;
    QHash<QString, QLineEdit*> m_children;
};

// The group with its customer names changed, or none when left without "Done".
QCoro::Task<std::optional<ProductOption>> showOptionWebNamesDialog(QWidget* context, ProductOption group);

}  // namespace brelvo
