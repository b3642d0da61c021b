/*
 * Proposes a brand accent from a logo image. accentFromLogo decodes the bytes at a small size on a
 * worker thread, then accentFromImage drops transparent pixels, reduces the rest to a few
 * representative colours, ranks them and takes the first colourful one. Reduction has two stages:
 * box cuts over a coarse RGB histogram give starting centres, and k-means on the exact colours in
 * OKLab refines them. The box code relies on cumulative sums, so the histogram must be accumulated
 * before a box is measured.
 */
#include "core/theme/logo_palette.h"

#include "exceptions/app_exception.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace brelvo {

namespace {

// ---- Wu's quantizer over a 32-level-per-channel histogram --------------------------------

constexpr int kBits = 5;
constexpr int kSide = (1 << kBits) + 1;   // index 0 is the empty border of the prefix sums

// Flattens three channel indexes of 0 to 32 into one, with blue varying fastest.
int cell(int r, int g, int b) { return (r * kSide + g) * kSide + b; }

// Per cell: pixel count, count-weighted channel sums and the weighted sum of squared channels. w
// must stay declared first, because the other vectors take their size from it during construction.
struct Moments {
    std::vector<double> w, r, g, b, sq;
    Moments() : w(kSide * kSide * kSide), r(w.size()), g(w.size()), b(w.size()), sq(w.size()) {}
};

// A box with r0 = 3 and r1 = 5 covers red cells 4 and 5, so neighbours can share a bound without
// sharing a cell.
struct Box {
    int r0 = 0, r1 = 0, g0 = 0, g1 = 0, b0 = 0, b1 = 0;   // lower bounds exclusive, upper inclusive
};

struct Sums {
    double w = 0, r = 0, g = 0, b = 0, sq = 0;
};

// Inclusion and exclusion over the eight corners. It gives a box total only when m already holds
// cumulative sums; the zero border lets a lower bound be 0.
double volume(const std::vector<double>& m, const Box& x)
{
    return m[cell(x.r1, x.g1, x.b1)] - m[cell(x.r1, x.g1, x.b0)] - m[cell(x.r1, x.g0, x.b1)]
        + m[cell(x.r1, x.g0, x.b0)] - m[cell(x.r0, x.g1, x.b1)] + m[cell(x.r0, x.g1, x.b0)]
        + m[cell(x.r0, x.g0, x.b1)] - m[cell(x.r0, x.g0, x.b0)];
}

Sums sums(const Moments& m, const Box& x)
{
    return {volume(m.w, x), volume(m.r, x), volume(m.g, x), volume(m.b, x), volume(m.sq, x)};
}

// Sum of squared distances from the box's mean, not divided by the count, so populous boxes rank
// higher. Two pixels with red 0 and 10 and no other channel give 100 - 10 * 10 / 2 = 50.
double variance(const Moments& m, const Box& x)
{
    const Sums s = sums(m, x);
    if (s.w <= 0)
        return 0;
    return s.sq - (s.r * s.r + s.g * s.g + s.b * s.b) / s.w;
}

// Returns a reference, so cut can move a bound on an axis chosen at run time.
int& lower(Box& x, int axis) { return axis == 0 ? x.r0 : axis == 1 ? x.g0 : x.b0; }
int& upper(Box& x, int axis) { return axis == 0 ? x.r1 : axis == 1 ? x.g1 : x.b1; }

// Splits `box` at the plane that leaves the two halves with the least total variance.
bool cut(const Moments& m, Box& box, Box& other)
{
    const Sums whole = sums(m, box);
    double best = 0;
    int bestAxis = -1, bestAt = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const int lo = lower(box, axis), hi = upper(box, axis);
        // Stops before hi, so both halves keep at least one layer of cells.
        for (int at = lo + 1; at < hi; ++at) {
            Box half = box;
            upper(half, axis) = at;
            const Sums a = sums(m, half);
            const double bw = whole.w - a.w;
            // Skips planes with all pixels on one side; this also guards the divisions below.
            if (a.w <= 0 || bw <= 0)
                continue;
            const double br = whole.r - a.r, bg = whole.g - a.g, bb = whole.b - a.b;
            // The squared sum is the same for every plane, so the largest score means the least
            // total variance. For red values 0 and 10 split apart, it is 0 + 100, against 50 for
            // the unsplit box.
            const double score = (a.r * a.r + a.g * a.g + a.b * a.b) / a.w + (br * br + bg * bg + bb * bb) / bw;
            if (score > best) {
                best = score;
                bestAxis = axis;
                bestAt = at;
            }
        }
    }
    // No plane separates the pixels, for example when they all lie in one cell; box is left as it
    // was.
    if (bestAxis < 0)
        return false;
    other = box;
    // The cells at bestAt go to box, whose upper bound is inclusive, and are excluded from other.
    upper(box, bestAxis) = bestAt;
    lower(other, bestAxis) = bestAt;
    return true;
}

// Gives at least one centre for a non-empty histogram and a positive maxColours, and fewer than
// maxColours when no box can be split further.
std::vector<oklab::Vec3> wuCentres(const QHash<QRgb, qint64>& histogram, int maxColours)
{
    Moments m;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it) {
        const int r = qRed(it.key()), g = qGreen(it.key()), b = qBlue(it.key());
        // Keeps the top five bits and steps past the border: 200 becomes 25, then 26. The sums
        // below use the full 8-bit values, so the means stay finer than the cells.
        const int index = cell((r >> (8 - kBits)) + 1, (g >> (8 - kBits)) + 1, (b >> (8 - kBits)) + 1);
        const double n = double(it.value());
        m.w[index] += n;
        m.r[index] += n * r;
        m.g[index] += n * g;
        m.b[index] += n * b;
        m.sq[index] += n * (r * r + g * g + b * b);
    }
    // Cumulative moments, so that any box's totals take eight look-ups.
    for (std::vector<double>* v : {&m.w, &m.r, &m.g, &m.b, &m.sq}) {
        // Works in place: ascending loops ensure the seven neighbours read are already cumulative.
        std::vector<double>& a = *v;
        for (int r = 1; r < kSide; ++r)
            for (int g = 1; g < kSide; ++g)
                for (int b = 1; b < kSide; ++b)
                    a[cell(r, g, b)] += a[cell(r - 1, g, b)] + a[cell(r, g - 1, b)] + a[cell(r, g, b - 1)]
                        - a[cell(r - 1, g - 1, b)] - a[cell(r - 1, g, b - 1)] - a[cell(r, g - 1, b - 1)]
                        + a[cell(r - 1, g - 1, b - 1)];
    }

    std::vector<Box> boxes{Box{0, kSide - 1, 0, kSide - 1, 0, kSide - 1}};
    std::vector<double> spread{variance(m, boxes[0])};
    while (int(boxes.size()) < maxColours) {
        const auto widest = std::max_element(spread.begin(), spread.end());
        if (*widest <= 0)
            break;
        const size_t index = size_t(widest - spread.begin());
        Box other;
        if (!cut(m, boxes[index], other)) {
            // Marks the box as finished. Without this, max_element would choose it again and the
            // loop would not end.
            spread[index] = 0;
            continue;
        }
        boxes.push_back(other);
        spread[index] = variance(m, boxes[index]);
        spread.push_back(variance(m, other));
    }

    std::vector<oklab::Vec3> centres;
    for (const Box& box : boxes) {
        const Sums s = sums(m, box);
        if (s.w <= 0)
            continue;
        // The mean is taken over gamma-encoded channels and converted afterwards; the later
        // k-means averages in OKLab instead.
        const QColor mean(int(std::lround(s.r / s.w)), int(std::lround(s.g / s.w)), int(std::lround(s.b / s.w)));
        centres.push_back(oklab::toOklab(Oklch::fromColor(mean)));
    }
    return centres;
}

double distance2(const oklab::Vec3& a, const oklab::Vec3& b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// Takes the shorter way round the circle: 350 and 10 are 340 apart directly, so the result is 20.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

}  // namespace

QList<QuantizedColour> quantizeColours(const QList<QRgb>& opaquePixels, int maxColours)
{
    QHash<QRgb, qint64> histogram;
    // Forcing alpha to full merges pixels that differ in alpha alone.
    for (QRgb pixel : opaquePixels)
        ++histogram[pixel | 0xFF000000u];
    if (histogram.isEmpty() || maxColours <= 0)
        return {};

    // Has at least one entry here, since the first box holds the whole histogram; the loops below
    // rely on that when they start from centre 0.
    std::vector<oklab::Vec3> centres = wuCentres(histogram, maxColours);

    struct Point {
        oklab::Vec3 lab;
        double weight;
        size_t cluster;
    };
    // One point per distinct colour, weighted by its pixel count, so flat areas cost a single
    // distance test per centre.
    std::vector<Point> points;
    points.reserve(size_t(histogram.size()));
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        points.push_back({oklab::toOklab(Oklch::fromColor(QColor::fromRgb(it.key()))), double(it.value()), 0});

    // Weighted k-means from Wu's centres: a few rounds settle the boundaries the cuts drew coarsely.
    std::vector<double> weights(centres.size());
    for (int round = 0; round < 10; ++round) {
        bool moved = false;
        for (Point& p : points) {
            size_t best = 0;
            for (size_t k = 1; k < centres.size(); ++k) {
                if (distance2(p.lab, centres[k]) < distance2(p.lab, centres[best]))
                    best = k;
            }
            moved = moved || best != p.cluster;
            p.cluster = best;
        }
        // Round 0 must not stop here: cluster 0 is merely the initial value, so no move does not
        // yet mean settled. Stopping before the weights are cleared keeps those of the previous
        // round, which match the unchanged assignment.
        if (round > 0 && !moved)
            break;
        std::vector<oklab::Vec3> sumsLab(centres.size(), oklab::Vec3{0, 0, 0});
        std::fill(weights.begin(), weights.end(), 0.0);
        for (const Point& p : points) {
            for (int i = 0; i < 3; ++i)
                sumsLab[p.cluster][size_t(i)] += p.lab[size_t(i)] * p.weight;
            weights[p.cluster] += p.weight;
        }
        for (size_t k = 0; k < centres.size(); ++k) {
            // A centre that attracts no points stays where it is, avoiding a division by zero; if
            // still empty at the end, it is left out below.
            if (weights[k] > 0)
                centres[k] = {sumsLab[k][0] / weights[k], sumsLab[k][1] / weights[k], sumsLab[k][2] / weights[k]};
        }
    }

    // Two centres can round to the same 8-bit colour; their counts are added. The separate list
    // keeps centre order, which QHash does not preserve.
    QHash<QRgb, qint64> merged;
    QList<QRgb> order;
    for (size_t k = 0; k < centres.size(); ++k) {
        if (weights[k] <= 0)
            continue;
        const QRgb argb = oklab::fromOklab(centres[k]).toColor().rgba();
        if (!merged.contains(argb))
            order.append(argb);
        merged[argb] += qint64(weights[k]);
    }
    QList<QuantizedColour> result;
    for (QRgb argb : order)
        result.append({argb, merged.value(argb)});
    return result;
}

QList<QRgb> scoreColours(const QList<QuantizedColour>& colours, int desired)
{
    // A colour's hue family is every colourful pixel within 15 degrees of its hue; greys have no
    // meaningful hue, so they join no family.
    constexpr double kFamilyWidth = 15;
    constexpr double kGreyChroma = 0.02;
    constexpr double kFamilyWeight = 70;   // per whole image in the family
    constexpr double kTargetChroma = 0.12;
    constexpr double kAboveTargetWeight = 30;   // per unit of chroma above the target
    constexpr double kBelowTargetWeight = 100;  // dull colours lose faster than vivid ones gain

    double total = 0;
    for (const QuantizedColour& c : colours)
        total += double(c.count);
    if (colours.isEmpty() || total <= 0)
        return {kScoreFallbackColour};

    struct Scored {
        QRgb argb;
        Oklch o;
        double score;
    };
    std::vector<Scored> scored;
    for (const QuantizedColour& c : colours) {
        const Oklch o = Oklch::fromColor(QColor::fromRgba(c.argb));
        double family = 0;
        for (const QuantizedColour& other : colours) {
            const Oklch p = Oklch::fromColor(QColor::fromRgba(other.argb));
            // A colourful entry counts itself in its family; a grey one ends with a family of 0.
            if (p.c >= kGreyChroma && o.c >= kGreyChroma && hueDistance(o.h, p.h) <= kFamilyWidth)
                family += double(other.count) / total;
        }
        // Chroma 0.15 adds 0.9 and chroma 0.05 subtracts 7, while a family covering half the image
        // adds 35, so family size usually outweighs vividness.
        const double chromaTerm = o.c >= kTargetChroma ? (o.c - kTargetChroma) * kAboveTargetWeight
                                                       : (o.c - kTargetChroma) * kBelowTargetWeight;
        scored.push_back({c.argb, o, kFamilyWeight * family + chromaTerm});
    }
    // Stable, so equal scores keep their input order and the result is repeatable for the same
    // list.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });

    QList<QRgb> picked;
    // Picks greedily by score, relaxing the spacing one degree at a time and starting afresh each
    // time. Hues 0, 100 and 40 in score order give two colours at 90 degrees; if three are
    // desired, the loop goes down to 40. When even 15 degrees yields too few, that last pass is
    // the result.
    for (int minimumApart = 90; minimumApart >= 15; --minimumApart) {
        picked.clear();
        std::vector<double> hues;
        for (const Scored& s : scored) {
            const bool apart = std::all_of(hues.begin(), hues.end(),
                                           [&](double h) { return hueDistance(h, s.o.h) >= minimumApart; });
            if (!apart)
                continue;
            picked.append(s.argb);
            hues.push_back(s.o.h);
            if (picked.size() >= desired)
                break;
        }
        if (picked.size() >= desired)
            break;
    }
    if (picked.isEmpty())
        picked.append(kScoreFallbackColour);
    return picked;
}

// Keeps the hue but fixes lightness at 0.6 and limits chroma: 0.03 rises to 0.09 and 0.25 drops to
// 0.16. The order of the input decides which colour wins.
std::optional<Oklch> accentFromColors(const QList<QColor>& colours)
{
    for (const QColor& colour : colours) {
        const Oklch o = Oklch::fromColor(colour);
        if (o.c >= 0.02)
            return Oklch(0.6, std::clamp(o.c, 0.09, 0.16), o.h);
    }
    return std::nullopt;
}

std::optional<Oklch> accentFromImage(const QImage& image)
{
    // This format stores each pixel as one non-premultiplied QRgb, which the scan line cast below
    // depends on.
    const QImage rgba = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> kept;
    kept.reserve(rgba.width() * rgba.height());
    for (int y = 0; y < rgba.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgba.constScanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            // Pixels less than about half opaque are ignored, so a transparent background does not
            // count as a colour.
            if (qAlpha(line[x]) >= 128)
                kept.append(line[x] | 0xFF000000u);
        }
    }
    if (kept.isEmpty())
        return std::nullopt;
    const QList<QuantizedColour> representatives = quantizeColours(kept, 16);
    if (representatives.isEmpty())
        return std::nullopt;
    const QuantizedColour* mostPopulous = &representatives.first();
    for (const QuantizedColour& c : representatives) {
        if (c.count > mostPopulous->count)
            mostPopulous = &c;
    }
    QList<QRgb> ranked = scoreColours(representatives);
    // Goes last, as a further candidate in case the ranking left it out for being too close in hue
    // to another.
    ranked.append(mostPopulous->argb);
    QList<QColor> candidates;
    for (QRgb argb : ranked) {
        // Drops the fallback colour unless the image itself produced it, so a grey logo gives no
        // accent instead of an invented one.
        const bool representative = std::any_of(representatives.begin(), representatives.end(),
                                                [argb](const QuantizedColour& c) { return c.argb == argb; });
        if (representative)
            candidates.append(QColor::fromRgba(argb));
    }
    return accentFromColors(candidates);
}

QCoro::Task<std::optional<Oklch>> accentFromLogo(QByteArray bytes)
{
    // Named futures: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<QImage> decoding = QtConcurrent::run([bytes]() {
        // The buffer and reader live wholly inside the worker, over a captured copy of the bytes.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // Scales during decoding and keeps the proportions: 448 by 224 becomes 112 by 56. The
        // minimum of 1 keeps very wide logos from rounding to height 0. If the size is unknown
        // beforehand, the image is read at full size.
        if (size.isValid() && size.width() > 0)
            reader.setScaledSize(QSize(112, std::max(1, int(std::lround(112.0 * size.height() / size.width())))));
        return reader.read();
    });
    const QImage decoded = co_await decoding;
    if (decoded.isNull())
        throw AppException(QStringLiteral("The logo could not be read as an image."));
    // Scoring gets its own worker run, because the code after the first co_await is no longer
    // inside one.
    QFuture<std::optional<Oklch>> scoring = QtConcurrent::run(&accentFromImage, decoded);
    const std::optional<Oklch> accent = co_await scoring;
    co_return accent;
}

}  // namespace brelvo
