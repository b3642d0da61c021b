#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// How a search matched; callers list `contains` matches before `typo` ones.
enum class SearchMatch {
    contains,   // every query word occurs in the searched text
    typo,       // at least one query word only matched a near word
};

// Lower case, only a to z and 0 to 9 kept: "Café" gives "caf".
QString normalizeForSearch(const QString& text);

// Lower case, split at every run of other characters, no empty pieces.
QStringList searchWords(const QString& text);

// `fields` are searched for each query word; `words` are what a word may be a typo of. No value
// when some query word is neither found nor near a word. An empty query matches everything.
std::optional<SearchMatch> fuzzyMatch(const QString& query, const QStringList& fields, const QStringList& words);

}  // namespace brelvo
