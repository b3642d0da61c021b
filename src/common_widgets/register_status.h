#pragma once

// Five rows of a register's state: status, set on, set by, amount, note (four lines at most).

#include <QString>
#include <QWidget>

namespace brelvo {

class RegisterStatus : public QWidget {
    Q_OBJECT
public:
    RegisterStatus(const QString& status, const QString& setOn, const QString& setBy, const QString& amount,
                       const QString& note, QWidget* parent = nullptr);
};

}  // namespace brelvo
