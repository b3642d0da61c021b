#pragma once

// What the new campaign screen shows for the choices made so far: the offer's fields and the
// "no link" choice only with an offer, the destination only with a link, the tag's words (a code
// with an offer; kept as it is when the campaign came from a tag already out there), and what the
// save button promises.

#include <QDate>
#include <QLocale>
#include <QString>

namespace brelvo {

struct CampaignCreateChoices {
    bool withOffer = false;
    bool noLink = false;
    bool alreadyOut = false;
    bool seededTag = false;   // from a tag seen on the storefront
    QDate start;
};

struct CampaignCreateView {
    bool showsOfferFields = false;
    bool showsNoLink = false;
    bool showsDestination = false;
    QString tagLabel;
    bool showsTagPrefix = false;
    QString tagHelp;
    QString startText;
    bool showsAlreadyOut = false;
    QString saveLabel;

    static CampaignCreateView of(const CampaignCreateChoices& choices)
    {
        CampaignCreateView view;
        view.showsOfferFields = choices.withOffer;
        view.showsNoLink = choices.withOffer;
        view.showsDestination = !choices.noLink;
        view.tagLabel = choices.withOffer ? QStringLiteral("Code") : QStringLiteral("Tag");
        view.showsTagPrefix = !choices.withOffer;
        view.tagHelp = choices.seededTag ? QStringLiteral("Already on a link out there, so it stays.")
                       : choices.withOffer
                           ? QStringLiteral("What customers type, like friday10. Capitals do not matter. It cannot change "
                                            "once saved.")
                           : QStringLiteral("On the link. Short, no spaces. It cannot change once saved.");
        view.startText = QStringLiteral("Starts ") + QLocale::c().toString(choices.start, QStringLiteral("ddd d MMM"));
        view.showsAlreadyOut = !choices.seededTag && !choices.withOffer;
        view.saveLabel = choices.alreadyOut || choices.noLink ? QStringLiteral("Save campaign")
                                                              : QStringLiteral("Save and get the code");
        return view;
    }
};

}  // namespace brelvo
