/*
 * Holds the fixed wording and icon of each channel in a table keyed by channel, with the order of
 * offering in a list of its own, because a hash keeps no order. Both are built on first use and
 * never change afterwards, so callers may hold on to the references they get. A new channel needs
 * an entry in both.
 */
#include "features/online/ui/campaign_channels.h"

#include <QHash>

namespace brelvo {

// The create screen lays out its cards from this list and later finds a card by its position in
// it.
const QList<CampaignChannel>& campaignChannelsInOrder()
{
    static const QList<CampaignChannel> order{CampaignChannel::newspaper, CampaignChannel::flyer, CampaignChannel::window,
                                              CampaignChannel::social,    CampaignChannel::email, CampaignChannel::other};
    return order;
}

const CampaignChannelLook& campaignChannelLook(CampaignChannel channel)
{
    // The strings of an entry run title, description, then after the icon the name hint and the
    // tips. The hint is one short word because a date is put after it, as in "Flyer, 5 Mar". The
    // number of tips varies from one to three.
    static const QHash<CampaignChannel, CampaignChannelLook> looks{
        {CampaignChannel::newspaper,
         {QStringLiteral("Newspaper or magazine"), QStringLiteral("A printed ad in a local paper."), PosIcon::description,
          QStringLiteral("Newspaper"),
          {QStringLiteral("Say what they will get: \"Order by Thursday for Friday delivery\"."),
           QStringLiteral("Print the code at least 2.5 cm wide, with white around it."),
           QStringLiteral("A new campaign for each run lets you compare weeks.")}}},
        {CampaignChannel::flyer,
         {QStringLiteral("Flyer or poster"), QStringLiteral("Letterbox drops, noticeboards, a poster in town."),
          PosIcon::notes, QStringLiteral("Flyer"),
          {QStringLiteral("One campaign per drop or area shows which streets order."),
           QStringLiteral("Put the code near the offer, not in a corner."),
           QStringLiteral("Print a test and scan it from arm's length before the run.")}}},
        {CampaignChannel::window,
         {QStringLiteral("Shop window or counter"), QStringLiteral("For people walking past or waiting at your counter."),
          PosIcon::store, QStringLiteral("Counter"),
          {QStringLiteral("Tell them why: \"Skip the queue next time. Order ahead.\""),
           QStringLiteral("Eye height, and big enough to scan from a step away.")}}},
        {CampaignChannel::social,
         {QStringLiteral("Social post"), QStringLiteral("Facebook, Instagram, a community group."), PosIcon::share,
          QStringLiteral("Facebook"),
          {QStringLiteral("Paste the link, not the QR code: people are already on their phone."),
           QStringLiteral("One campaign per post shows which one worked.")}}},
        {CampaignChannel::email,
         {QStringLiteral("Email or newsletter"), QStringLiteral("Your own mailing list, or someone else's."),
          PosIcon::email, QStringLiteral("Newsletter"),
          {QStringLiteral("Use the link as the button in the email."),
           QStringLiteral("Send on the day before your order cutoff.")}}},
        {CampaignChannel::other,
         {QStringLiteral("Something else"), QStringLiteral("Radio, a sponsorship, a stall, word of mouth."),
          PosIcon::lightbulb, QStringLiteral("Campaign"),
          {QStringLiteral("Give it a name you will recognise in six months.")}}},
    };
    // The result of the lookup is used without a check for a miss, so each channel passed in must
    // have an entry above.
    return *looks.find(channel);
}

}  // namespace brelvo
