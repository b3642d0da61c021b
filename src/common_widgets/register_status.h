#pragma once

// Five rows of a register's state: status, set on, set by, amount, note (four lines at most).

#include <QString>
#include <QList>
#include <QWidget>

class QLabel;

namespace brelvo {

class RegisterStatus : public QWidget {
    Q_OBJECT
public:
    RegisterStatus(const QString& status, const QString& setOn, const QString& setBy, const QString& amount,
                       const QString& note, QWidget* parent = nullptr);
    void setValues(const QString& status, const QString& setOn, const QString& setBy, const QString& amount,
                   const QString& note);

private:
    QList<QLabel*> m_values;
};

}  // namespace brelvo
