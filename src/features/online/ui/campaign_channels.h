#pragma once

// How each place an ad runs is shown: its title, a line about it, its icon, the word that starts
// a suggested name, and the tips on a campaign's page.

#include "common_widgets/pos_icon.h"
#include "features/online/model/campaign.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brelvo {

struct CampaignChannelLook {
    QString title;
    QString description;
    PosIcon icon;
    QString nameHint;
    QStringList tips;
};

const CampaignChannelLook& campaignChannelLook(CampaignChannel channel);
// Newspaper, flyer, window, social, email, other: the order they are offered in.
const QList<CampaignChannel>& campaignChannelsInOrder();

}  // namespace brelvo
