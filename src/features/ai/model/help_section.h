#pragma once

// The help site's pages cut into sections, and the small keyword ranking that picks the few a
// question is about, so a model answers from them alone.

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

struct HelpSection {
    QString location;   // the page's path on the help site, "#" and the anchor for a section
    QString title;
    QString text;
    std::optional<QString> parent;   // the title of the page that holds it

    // The title, or "parent › title" when the page's title differs.
    QString label() const;
    // `location` under the help site's base address (ending in "/").
    QString url(const QString& helpSiteBase) const;

    bool operator==(const HelpSection&) const = default;
};

struct HelpAnswer {
    QString answer;
    QList<HelpSection> sources;   // without repeats, in the order the model named them
    bool covered = false;

    bool operator==(const HelpAnswer&) const = default;
};

// The sections of the gateway's page documents: every document with a text, with the title of
// the page it belongs to as its parent.
QList<HelpSection> helpSectionsFrom(const QJsonArray& docs);

// A text's search words: lower case, letters and digits, longer than two characters, no stop
// words, a plural "s" dropped from words of four or more.
QStringList helpWords(const QString& text);

// At most 8 sections about the question, best first, within 24000 characters of text (the best
// one always, however long).
QList<HelpSection> pickHelpSections(const QString& question, const QList<HelpSection>& sections);

}  // namespace brelvo
