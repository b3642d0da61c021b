#include "common_widgets/decimal_input.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <cmath>

namespace brelvo {

namespace {

class LeadingDecimalFilter final : public QValidator {
public:
    LeadingDecimalFilter(int decimals, QObject* parent)
        : QValidator(parent),
          m_leading(decimals > 0 ? QStringLiteral("^[0-9]*[.,]?[0-9]{0,%1}").arg(decimals) : QStringLiteral("^[0-9]*"))
    {
    }

    State validate(QString& input, int& pos) const override
    {
        // The box marks an edit of the user's as modified before it asks; text set by the
        // program (`setText`) clears the mark first, so opening values are never cut.
        const auto* box = qobject_cast<const QLineEdit*>(parent());
        if (box && !box->isModified())
            return Acceptable;
        const qsizetype kept = m_leading.match(input).capturedLength();
        if (kept < input.size()) {
            input.truncate(kept);
            pos = std::min(pos, static_cast<int>(kept));
        }
        return Acceptable;
    }

private:
    QRegularExpression m_leading;
};

}  // namespace

QValidator* decimalInput(int decimals, QObject* parent)
{
    return new LeadingDecimalFilter(decimals, parent);
}

}  // namespace brelvo
