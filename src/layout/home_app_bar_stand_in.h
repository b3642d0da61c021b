#pragma once

#include "common_widgets/app_bar_frame.h"
#include "core/di/provider_consumer.h"

namespace brelvo {

class AccountButton;
class ConnectivityDot;

// The till's app bar until its own is built: the leading buttons of the till's page, the site's
// name, the connection dot and the account button at the end.
class HomeAppBarStandIn : public AppBarFrame {
    Q_OBJECT
public:
    // `screen` is the till the bar belongs to; the leading buttons follow its page and menu.
    HomeAppBarStandIn(ProviderContainer& container, QWidget* screen);

    ConnectivityDot* connectivityDot() const { return m_dot; }
    AccountButton* accountButton() const { return m_account; }

private:
    ProviderConsumer m_consumer;
    ConnectivityDot* m_dot;
    AccountButton* m_account;
};

}  // namespace brelvo
