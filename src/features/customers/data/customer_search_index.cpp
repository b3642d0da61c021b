#include "features/customers/data/customer_search_index.h"

#include <algorithm>

namespace brelvo {

namespace {

std::uint64_t trigramAt(QStringView text, qsizetype at)
{
    return (std::uint64_t(text[at].unicode()) << 32) | (std::uint64_t(text[at + 1].unicode()) << 16)
           | std::uint64_t(text[at + 2].unicode());
}

// The first of `list` from `from` on that is not below `slot`: a gallop, as the slots sought
// lie far apart in a long list.
std::vector<std::uint32_t>::const_iterator seek(std::vector<std::uint32_t>::const_iterator from,
                                                std::vector<std::uint32_t>::const_iterator end, std::uint32_t slot)
{
    std::ptrdiff_t step = 1;
    while (step < end - from && from[step] < slot) {
        from += step;
        step *= 2;
    }
    return std::lower_bound(from, from + std::min(step + 1, std::ptrdiff_t(end - from)), slot);
}

// Keeps the slots of `kept` that are also in `list`; both ascending.
void intersect(std::vector<std::uint32_t>& kept, const std::vector<std::uint32_t>& list)
{
    std::size_t out = 0;
    auto from = list.cbegin();
    for (const std::uint32_t slot : kept) {
        from = seek(from, list.cend(), slot);
        if (from == list.cend())
            break;
        if (*from == slot)
            kept[out++] = slot;
    }
    kept.resize(out);
}

// Few enough candidates that reading their keys costs less than another list.
constexpr std::size_t kFewCandidates = 16;

// A run of this many digits is indexed whole as well: digits alone make few different runs of
// three, so a phone number would otherwise read thousands of customers in a large shop.
constexpr qsizetype kDigitRun = 6;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The runs of `kDigitRun` digits in `text`, each as its number with a high bit that keeps it
// apart from the trigrams.
template <typename Each>
void forEachDigitRun(QStringView text, Each each)
{
    qsizetype digits = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        digits = isDigit(text[at]) ? digits + 1 : 0;
        if (digits < kDigitRun)
            continue;
        std::uint64_t number = 0;
        for (qsizetype i = at - kDigitRun + 1; i <= at; ++i)
            number = number * 10 + std::uint64_t(text[i].unicode() - u'0');
        each((std::uint64_t(1) << 63) | number);
    }
}

}  // namespace

void CustomerSearchIndex::put(Customer customer)
{
    remove(customer.id);
    const auto slot = std::uint32_t(m_slots.size());
    m_slotById.insert(customer.id, slot);
    m_slots.push_back(Slot{std::move(customer)});
    indexSlot(slot);
}

void CustomerSearchIndex::indexSlot(std::uint32_t slot)
{
    const QString key = m_slots[slot].customer.search.value_or(QString());
    const auto add = [&](std::uint64_t gram) {
        std::vector<std::uint32_t>& list = m_postings[gram];
        if (list.empty() || list.back() != slot)
            list.push_back(slot);
    };
    for (qsizetype at = 0; at + 3 <= key.size(); ++at)
        add(trigramAt(key, at));
    forEachDigitRun(key, add);
}

void CustomerSearchIndex::remove(const QString& id)
{
    const auto found = m_slotById.constFind(id);
    if (found == m_slotById.cend())
        return;
    m_slots[*found].live = false;
    m_slots[*found].customer = Customer{};
    m_slotById.erase(found);
    if (m_slots.size() > 1024 && m_slots.size() > 2 * std::size_t(m_slotById.size()))
        compact();
}

void CustomerSearchIndex::clear()
{
    m_slots.clear();
    m_slotById.clear();
    m_postings.clear();
}

void CustomerSearchIndex::compact()
{
    std::vector<Slot> old = std::move(m_slots);
    clear();
    for (Slot& slot : old)
        if (slot.live)
            put(std::move(slot.customer));
}

const Customer* CustomerSearchIndex::find(const QString& id) const
{
    const auto found = m_slotById.constFind(id);
    return found == m_slotById.cend() ? nullptr : &m_slots[*found].customer;
}

QList<Customer> CustomerSearchIndex::search(const QStringList& terms) const
{
    std::vector<const std::vector<std::uint32_t>*> lists;
    bool none = false;
    const auto use = [&](std::uint64_t gram) {
        const auto found = m_postings.constFind(gram);
        if (found == m_postings.cend())
            none = true;
        else
            lists.push_back(&*found);
    };
    for (const QString& term : terms) {
        for (qsizetype at = 0; at + 3 <= term.size(); ++at)
            use(trigramAt(term, at));
        forEachDigitRun(term, use);
    }
    if (none)
        return {};
    std::vector<std::uint32_t> candidates;
    if (lists.empty()) {
        // Only short terms, or none: every customer is a candidate.
        candidates.reserve(m_slots.size());
        for (std::uint32_t slot = 0; slot < m_slots.size(); ++slot)
            if (m_slots[slot].live)
                candidates.push_back(slot);
    } else {
        std::sort(lists.begin(), lists.end(), [](const auto* a, const auto* b) { return a->size() < b->size(); });
        candidates = *lists.front();
        for (std::size_t i = 1; i < lists.size() && candidates.size() > kFewCandidates; ++i)
            intersect(candidates, *lists[i]);
    }
    std::erase_if(candidates, [&](std::uint32_t slot) {
        const Slot& candidate = m_slots[slot];
        if (!candidate.live)
            return true;
        if (terms.isEmpty())
            return false;
        if (!candidate.customer.search)
            return true;
        const QString& key = *candidate.customer.search;
        return !std::all_of(terms.begin(), terms.end(), [&](const QString& term) { return key.contains(term); });
    });
    return ordered(candidates);
}

QList<Customer> CustomerSearchIndex::ordered(const std::vector<std::uint32_t>& matched) const
{
    std::vector<const Customer*> found;
    found.reserve(matched.size());
    for (std::uint32_t slot : matched)
        found.push_back(&m_slots[slot].customer);
    std::sort(found.begin(), found.end(), [](const Customer* a, const Customer* b) {
        return a->name != b->name ? a->name < b->name : a->id < b->id;
    });
    QList<Customer> customers;
    customers.reserve(qsizetype(found.size()));
    for (const Customer* customer : found)
        customers.append(*customer);
    return customers;
}

}  // namespace brelvo
