#include "features/customers/data/customer_search_index.h"

#include <QVarLengthArray>

#include <algorithm>

namespace brelvo {

namespace {

std::uint64_t trigramAt(QStringView text, qsizetype at)
{
    return (std::uint64_t(text[at].unicode()) << 32) | (std::uint64_t(text[at + 1].unicode()) << 16)
           | std::uint64_t(text[at + 2].unicode());
}

// Spreads the runs' packed characters over every bit, so the parts and places fill evenly.
std::uint64_t spread(std::uint64_t run)
{
    run ^= run >> 33;
    run *= 0xff51afd7ed558ccdULL;
    run ^= run >> 33;
    run *= 0xc4ceb9fe1a85ec53ULL;
    return run ^ (run >> 33);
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

// The run of `kDigitRun` digits ending at `last`, as its number with a high bit that keeps it
// apart from the trigrams.
std::uint64_t digitRunEndingAt(QStringView text, qsizetype last)
{
    std::uint64_t number = 0;
    for (qsizetype i = last - kDigitRun + 1; i <= last; ++i)
        number = number * 10 + std::uint64_t(text[i].unicode() - u'0');
    return (std::uint64_t(1) << 63) | number;
}

// Every run of `text`: each three characters, and each six digits within a longer stretch of
// digits. `cover` marks a few that between them span the text: the six-digit runs every six
// digits and the stretch's last, and outside those stretches every third trigram and the last.
// Those few usually leave a handful of candidates where every run would cost a look-up each.
template <typename Each>
void forEachRun(QStringView text, Each each)
{
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 4> stretches;
    for (qsizetype at = 0; at < text.size();) {
        if (!isDigit(text[at])) {
            ++at;
            continue;
        }
        const qsizetype from = at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        if (at - from < kDigitRun)
            continue;
        stretches.append({from, at});
        for (qsizetype last = from + kDigitRun - 1; last < at; ++last)
            each(digitRunEndingAt(text, last), (last - from + 1) % kDigitRun == 0 || last == at - 1);
    }
    for (qsizetype at = 0; at + 3 <= text.size(); ++at) {
        const bool withinDigits = std::any_of(stretches.begin(), stretches.end(), [&](const auto& stretch) {
            return stretch.first <= at && at + 3 <= stretch.second;
        });
        each(trigramAt(text, at), !withinDigits && (at % 3 == 0 || at + 3 == text.size()));
    }
}

// The first of `list` from `from` on that is not below `slot`: a gallop, as the slots sought
// lie far apart in a long list.
const std::uint32_t* seek(const std::uint32_t* from, const std::uint32_t* end, std::uint32_t slot)
{
    std::ptrdiff_t step = 1;
    while (step < end - from && from[step] < slot) {
        from += step;
        step *= 2;
    }
    return std::lower_bound(from, from + std::min(step + 1, std::ptrdiff_t(end - from)), slot);
}

// Keeps the slots of `kept` that are also in `list`; both ascending. Lists of like length are
// merged without a branch to guess wrong; a far longer one is galloped through.
void keepWithin(std::vector<std::uint32_t>& kept, const std::uint32_t* list, std::uint32_t count)
{
    std::size_t out = 0;
    const std::uint32_t* const end = list + count;
    if (count / 8 > kept.size()) {
        for (const std::uint32_t slot : kept) {
            list = seek(list, end, slot);
            if (list == end)
                break;
            if (*list == slot)
                kept[out++] = slot;
        }
    } else {
        std::size_t at = 0;
        while (at < kept.size() && list != end) {
            const std::uint32_t slot = kept[at];
            const std::uint32_t other = *list;
            kept[out] = slot;
            out += slot == other;
            at += slot <= other;
            list += other <= slot;
        }
    }
    kept.resize(out);
}

// Narrows `kept` by the lists in turn until few are left.
template <typename Lists>
void keepWithinEach(std::vector<std::uint32_t>& kept, Lists from, Lists end)
{
    for (; from != end && kept.size() > kFewCandidates; ++from)
        keepWithin(kept, from->first, from->count);
}

}  // namespace

CustomerSearchIndex::CustomerSearchIndex()
{
    clear();
}

void CustomerSearchIndex::Signature::add(std::uint64_t run)
{
    // Other bits of the run's hash than those that place it in the table.
    const std::uint64_t bit = (spread(run) >> 20) & 127;
    (bit < 64 ? low : high) |= std::uint64_t(1) << (bit & 63);
}

QHash<QString, std::uint32_t>& CustomerSearchIndex::slotsOf(const QString& id)
{
    return m_slotById[qHash(id) % m_slotById.size()];
}

const QHash<QString, std::uint32_t>& CustomerSearchIndex::slotsOf(const QString& id) const
{
    return m_slotById[qHash(id) % m_slotById.size()];
}

void CustomerSearchIndex::put(Customer customer)
{
    remove(customer.id);
    const auto slot = std::uint32_t(m_slots.size());
    slotsOf(customer.id).insert(customer.id, slot);
    ++m_live;
    Slot& held = m_slots.emplace_back();
    m_signatures.emplace_back();
    held.keyed = customer.search.has_value();
    held.key = customer.search.value_or(QString());
    held.alone.reserve(1);
    held.alone.append(std::move(customer));
    indexSlot(slot);
}

void CustomerSearchIndex::indexSlot(std::uint32_t slot)
{
    const QString& key = m_slots[slot].key;
    Signature& signature = m_signatures[slot];
    forEachRun(key, [&](std::uint64_t run, bool) {
        signature.add(run);
        addRun(run, slot);
    });
}

void CustomerSearchIndex::addRun(std::uint64_t run, std::uint32_t slot)
{
    const std::uint64_t hash = spread(run);
    RunPart& part = m_runs[hash >> (64 - kPartBits)];
    if ((part.used + 1) * 2 > part.capacity) {
        // A part holds a 256th of the runs: growing it moves few.
        const std::uint32_t capacity = std::max<std::uint32_t>(16, part.capacity * 2);
        std::unique_ptr<Run[]> places(new Run[capacity]);
        for (std::uint32_t i = 0; i < part.capacity; ++i) {
            const Run& moving = part.places[i];
            if (moving.count == 0)
                continue;
            std::uint32_t at = std::uint32_t(spread(moving.run)) & (capacity - 1);
            while (places[at].count != 0)
                at = (at + 1) & (capacity - 1);
            places[at] = moving;
        }
        part.places = std::move(places);
        part.capacity = capacity;
    }
    std::uint32_t at = std::uint32_t(hash) & (part.capacity - 1);
    while (part.places[at].count != 0 && part.places[at].run != run)
        at = (at + 1) & (part.capacity - 1);
    Run& place = part.places[at];
    if (place.count == 0) {
        place = Run{run, 1, slot};
        ++part.used;
    } else if (place.count == 1) {
        if (place.slotOrList == slot)
            return;
        place.count = 2;
        m_lists.push_back({place.slotOrList, slot});
        place.slotOrList = std::uint32_t(m_lists.size() - 1);
    } else {
        std::vector<std::uint32_t>& list = m_lists[place.slotOrList];
        if (list.back() == slot)
            return;
        list.push_back(slot);
        ++place.count;
    }
}

const CustomerSearchIndex::Run* CustomerSearchIndex::findRun(std::uint64_t run) const
{
    const std::uint64_t hash = spread(run);
    const RunPart& part = m_runs[hash >> (64 - kPartBits)];
    if (part.capacity == 0)
        return nullptr;
    for (std::uint32_t at = std::uint32_t(hash) & (part.capacity - 1);; at = (at + 1) & (part.capacity - 1)) {
        const Run& place = part.places[at];
        if (place.count == 0)
            return nullptr;
        if (place.run == run)
            return &place;
    }
}

CustomerSearchIndex::Postings CustomerSearchIndex::postings(const Run& run) const
{
    if (run.count == 1)
        return {&run.slotOrList, 1};
    return {m_lists[run.slotOrList].data(), run.count};
}

void CustomerSearchIndex::remove(const QString& id)
{
    QHash<QString, std::uint32_t>& ofId = slotsOf(id);
    const auto found = ofId.constFind(id);
    if (found == ofId.cend())
        return;
    m_slots[*found] = Slot{};
    m_signatures[*found] = Signature{};
    ofId.erase(found);
    --m_live;
    if (m_slots.size() > 1024 && m_slots.size() > 2 * std::size_t(m_live))
        compact();
}

void CustomerSearchIndex::clear()
{
    m_slots.clear();
    m_signatures.clear();
    for (QHash<QString, std::uint32_t>& ofId : m_slotById)
        ofId.clear();
    m_live = 0;
    m_runs.clear();
    m_runs.resize(std::size_t(1) << kPartBits);
    m_lists.clear();
}

void CustomerSearchIndex::compact()
{
    std::vector<Slot> old = std::move(m_slots);
    clear();
    for (Slot& slot : old)
        if (!slot.alone.isEmpty())
            put(slot.alone.takeFirst());
}

QStringList CustomerSearchIndex::ids() const
{
    QStringList ids;
    ids.reserve(m_live);
    for (const QHash<QString, std::uint32_t>& ofId : m_slotById)
        for (auto slot = ofId.keyBegin(); slot != ofId.keyEnd(); ++slot)
            ids.append(*slot);
    return ids;
}

const Customer* CustomerSearchIndex::find(const QString& id) const
{
    const QHash<QString, std::uint32_t>& ofId = slotsOf(id);
    const auto found = ofId.constFind(id);
    return found == ofId.cend() ? nullptr : &m_slots[*found].alone.constFirst();
}

QList<Customer> CustomerSearchIndex::search(const QStringList& terms) const
{
    QVarLengthArray<Postings, 16> lists;
    QVarLengthArray<std::uint64_t, 32> rest;
    bool none = false;
    Signature signature;
    for (const QString& term : terms)
        forEachRun(term, [&](std::uint64_t key, bool cover) {
            signature.add(key);
            if (!cover) {
                rest.append(key);
            } else if (const Run* run = findRun(key)) {
                lists.append(postings(*run));
            } else {
                none = true;
            }
        });
    if (none)
        return {};
    std::vector<std::uint32_t> candidates;
    if (lists.empty()) {
        // Only short terms, or none: every customer is a candidate.
        candidates.reserve(m_slots.size());
        for (std::uint32_t slot = 0; slot < m_slots.size(); ++slot)
            if (!m_slots[slot].alone.isEmpty())
                candidates.push_back(slot);
    } else {
        const auto byLength = [](const Postings& a, const Postings& b) { return a.count < b.count; };
        std::sort(lists.begin(), lists.end(), byLength);
        candidates.assign(lists.front().first, lists.front().first + lists.front().count);
        // A signature a candidate drops nearly every one that lacks another run of the search.
        if (candidates.size() > 1)
            std::erase_if(candidates, [&](std::uint32_t slot) { return !m_signatures[slot].holds(signature); });
        keepWithinEach(candidates, lists.begin() + 1, lists.end());
        if (candidates.size() > kFewCandidates && !rest.empty()) {
            lists.clear();
            for (const std::uint64_t key : rest) {
                const Run* run = findRun(key);
                if (!run)
                    return {};
                lists.append(postings(*run));
            }
            std::sort(lists.begin(), lists.end(), byLength);
            keepWithinEach(candidates, lists.begin(), lists.end());
        }
    }
    std::erase_if(candidates, [&](std::uint32_t slot) {
        const Slot& candidate = m_slots[slot];
        if (candidate.alone.isEmpty())
            return true;
        if (terms.isEmpty())
            return false;
        if (!candidate.keyed)
            return true;
        return !std::all_of(terms.begin(), terms.end(),
                            [&](const QString& term) { return candidate.key.contains(term); });
    });
    if (candidates.size() == 1)
        return m_slots[candidates.front()].alone;
    return ordered(candidates);
}

QList<Customer> CustomerSearchIndex::ordered(const std::vector<std::uint32_t>& matched) const
{
    std::vector<const Customer*> found;
    found.reserve(matched.size());
    for (std::uint32_t slot : matched)
        found.push_back(&m_slots[slot].alone.constFirst());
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
