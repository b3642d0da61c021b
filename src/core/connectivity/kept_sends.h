#pragma once

// Sends a feature holds back for staff to decide on, such as an e-mail whose send may have gone
// out: the connection panel lists them with "Send again" and "Dismiss". The feature that keeps
// them fills this; unfilled, there are none.

#include "base/di/provider.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

struct KeptSend {
    QString id;
    QString text;   // one sentence naming what was sent, to whom and when

    bool operator==(const KeptSend&) const = default;
};

struct KeptSends {
    std::function<QList<KeptSend>()> list;
    // Sends it again now, or queues it when offline; a failure carries its reason and keeps it.
    std::function<QCoro::Task<void>(QString id)> sendAgain;
    // Staff know it arrived: it is no longer kept.
    std::function<void(QString id)> dismiss;

    static KeptSends none();
};

inline const Provider<KeptSends> keptSendsProvider{[](Ref&) { return KeptSends::none(); }};

}  // namespace brelvo
