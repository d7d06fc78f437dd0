/*
 * Turns resolved runs into shaped text: one font per run, the text split into paragraphs at "\n",
 * and each paragraph shaped once by Qt as a single unbroken line on an offscreen 72-dpi image.
 * From that line it records the pen position before every offset, the Unicode line-break and
 * grapheme boundaries, and ascent and descent, all in points, so line breaking elsewhere measures
 * any slice by subtraction without shaping again. Middle-dot separators get their own face and
 * spacing; the ellipsis is shaped lazily per style. Results are shared through a
 * least-recently-used cache keyed by the run list.
 */
#include "view/text_shaping.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextBoundaryFinder>

#include <list>
#include <unordered_map>

namespace velbrin::view {

namespace {

// Made once and never freed; 72 dpi is 72 / 0.0254 ≈ 2834.6, rounded to 2835 dots per metre, so a
// font's pixel size equals its point size.
QPaintDevice* textDevice() {
    static QImage* device = [] {
        auto* img = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dpm = qRound(72.0 / 0.0254);
        img->setDotsPerMeterX(dpm);
        img->setDotsPerMeterY(dpm);
        return img;
    }();
    return device;
}

QFont::Weight qtWeight(Weight w) {
    switch (w) {
        case Weight::Regular:
            return QFont::Normal;
        case Weight::Medium:
            return QFont::Medium;
        case Weight::Semibold:
            return QFont::DemiBold;
        case Weight::Bold:
            return QFont::Bold;
    }
    return QFont::Normal;
}

// NoWrap and a line ten million units wide keep the whole paragraph on one line, so cursor
// positions measure it unbroken; `formats` override the base font per range.
std::unique_ptr<QTextLayout> shapeLine(const QString& text, const QFont& font,
                                       const QList<QTextLayout::FormatRange>& formats) {
    auto layout = std::make_unique<QTextLayout>(text, font, textDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    if (!formats.isEmpty()) layout->setFormats(formats);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) line.setLineWidth(1e7);
    layout->endLayout();
    return layout;
}

// Shaping is the costly part of text; trees are rebuilt often with the same
// texts, so shaped paragraphs are kept for reuse (main thread only).
class ShapeCache {
public:
    // The hash only picks a bucket; the full run list is compared, and a hit moves to the front as
    // most recently used.
    std::shared_ptr<const ShapedText> find(const std::vector<ResolvedRun>& key) {
        auto it = index_.find(hash(key));
        if (it == index_.end()) return nullptr;
        for (auto entry : it->second) {
            if (entry->key == key) {
                order_.splice(order_.begin(), order_, entry);
                return entry->value;
            }
        }
        return nullptr;
    }
    // Does not check for an equal key already present, so it is called only after a miss. Eviction
    // takes the back, the least recently used, and removes its iterator from the bucket, and the
    // bucket once empty.
    void put(const std::vector<ResolvedRun>& key, std::shared_ptr<const ShapedText> value) {
        order_.push_front({key, std::move(value)});
        index_[hash(key)].push_back(order_.begin());
        while (order_.size() > kCapacity) {
            auto last = std::prev(order_.end());
            auto& bucket = index_[hash(last->key)];
            std::erase(bucket, last);
            if (bucket.empty()) index_.erase(hash(last->key));
            order_.pop_back();
        }
    }

private:
    static constexpr std::size_t kCapacity = 512;
    struct Entry {
        std::vector<ResolvedRun> key;
        std::shared_ptr<const ShapedText> value;
    };
    // Mixes text, size, weight and colour only; runs differing in other fields share a hash and
    // are told apart by the key comparison.
    static std::size_t hash(const std::vector<ResolvedRun>& key) {
        std::size_t h = 0;
        for (const auto& r : key) {
            h = h * 31 + std::hash<std::string>{}(r.text);
            h = h * 31 + std::hash<double>{}(r.style.size);
            h = h * 31 + static_cast<std::size_t>(r.style.weight);
            h = h * 31 + static_cast<std::size_t>(r.style.color.argb());
        }
        return h;
    }
    std::list<Entry> order_;
    std::unordered_map<std::size_t, std::vector<std::list<Entry>::iterator>> index_;
};

ShapeCache& cache() {
    static ShapeCache c;
    return c;
}

// A " · " separator is as wide as it has always been drawn (the narrow dot of
// the CJK faces, in em, by weight), whichever face draws the dot: the room it
// lacks goes half to the space before it and half after it, so the dot stays
// centred and the rest of the line keeps its place.
double separatorDotEm(Weight w) {
    // Target dot width per weight, in em; an unlisted weight uses the regular value.
    switch (w) {
        case Weight::Regular:
            return 0.561;
        case Weight::Medium:
        case Weight::Semibold:
            return 0.574;
        case Weight::Bold:
            return 0.592;
    }
    return 0.561;
}

// Splits each range into pieces so every U+00B7 is a piece of its own in the middle-dot face,
// widened to the target width when its natural advance falls short; a dot already wide enough is
// left unchanged.
void addParagraph(ShapedText& out, const QString& text, const std::vector<ShapedText::Range>& ranges) {
    ShapedText::Paragraph p;
    p.text = text;
    p.ranges = ranges;
    struct Piece {
        int start = 0;
        int end = 0;
        QFont font;
    };
    std::vector<Piece> pieces;
    auto add = [&](int start, int end, const QFont& font) {
        if (end > start) pieces.push_back({start, end, font});
    };
    // Widens a piece of one character by `extra`. Spacing in percent of the
    // glyph's advance: on the text device Qt drops absolute letter spacing.
    auto widen = [](Piece& piece, QChar c, double extra) {
        QFont plain = piece.font;
        plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        const double advance = QFontMetricsF(plain).horizontalAdvance(c);
        // E.g. an advance of 10 with 2 extra gives 120 percent; a zero advance leaves the font
        // unchanged.
        if (advance > 0) piece.font.setLetterSpacing(QFont::PercentageSpacing, 100 * (advance + extra) / advance);
    };
    for (const auto& r : ranges) {
        const auto& style = out.styles[static_cast<std::size_t>(r.style)];
        int from = r.start;
        for (int i = r.start; i < r.end; ++i) {
            if (text.at(i).unicode() != 0x00B7) continue;
            add(from, i, style.font);
            from = i + 1;
            Piece dot{i, i + 1, fontFor(style.style, Glyphs::MiddleDot)};
            QFont plainDot = dot.font;
            plainDot.setLetterSpacing(QFont::AbsoluteSpacing, 0);
            // Both terms are in shaping units; a target of 27 against a natural advance of 20
            // lacks 7, which with a space before gives 3.5 to each side.
            const double lacking = separatorDotEm(style.style.weight) * dot.font.pointSizeF() -
                                   QFontMetricsF(plainDot).horizontalAdvance(QChar(0x00B7));
            if (lacking <= 0) {
                pieces.push_back(dot);
                continue;
            }
            // The space must end the piece just before the dot, as in " · ", for half the room to
            // go before it.
            const bool spaceBefore =
                i > 0 && text.at(i - 1) == QLatin1Char(' ') && !pieces.empty() && pieces.back().end == i;
            if (spaceBefore) {
                Piece& before = pieces.back();
                // A longer piece gives up its last character, the space, as a piece of its own so
                // only the space widens; a piece that is just the space widens in place.
                if (before.end - before.start > 1) {
                    --before.end;
                    pieces.push_back({i - 1, i, before.font});
                }
                widen(pieces.back(), QLatin1Char(' '), lacking / 2);
            }
            // The dot takes the other half, or all the room when no space precedes it.
            widen(dot, QChar(0x00B7), spaceBefore ? lacking / 2 : lacking);
            pieces.push_back(dot);
        }
        add(from, r.end, style.font);
    }
    QList<QTextLayout::FormatRange> formats;
    for (const Piece& piece : pieces) {
        QTextLayout::FormatRange f;
        f.start = piece.start;
        f.length = piece.end - piece.start;
        f.format.setFont(piece.font, QTextCharFormat::FontPropertiesAll);
        formats.push_back(f);
    }
    // A paragraph without ranges is shaped in style 0's font, which shapeText always provides.
    const QFont& base = out.styles[static_cast<std::size_t>(ranges.empty() ? 0 : ranges.front().style)].font;
    p.layout = shapeLine(text, base, formats);
    const int n = p.length();
    QTextLine line = p.layout->lineAt(0);
    p.ascent = line.ascent() / kShapingScale;
    p.descent = line.descent() / kShapingScale;
    p.x.resize(static_cast<std::size_t>(n) + 1);
    // One position per offset including the end, n + 1 in all, so the width of any slice is the
    // difference of two entries.
    for (int i = 0; i <= n; ++i) p.x[static_cast<std::size_t>(i)] = line.cursorToX(i) / kShapingScale;

    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    while (lines.toNextBoundary() > 0) {
        const int b = static_cast<int>(lines.position());
        if (b > 0 && b <= n) p.breaks.push_back(b);
    }
    // Makes the paragraph end the last break even if the finder does not report it; an empty
    // paragraph gets the single break 0.
    if (p.breaks.empty() || p.breaks.back() != n) p.breaks.push_back(n);

    p.grapheme.assign(static_cast<std::size_t>(n) + 1, 0);
    QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, text);
    // Offsets inside a grapheme stay 0; fallback breaking and truncation step only over offsets
    // marked 1, so they never split a character.
    p.grapheme[0] = 1;
    while (chars.toNextBoundary() > 0) {
        const auto b = static_cast<std::size_t>(chars.position());
        if (b <= static_cast<std::size_t>(n)) p.grapheme[b] = 1;
    }
    out.ascent = std::max(out.ascent, p.ascent);
    out.descent = std::max(out.descent, p.descent);
    out.paragraphs.push_back(std::move(p));
}

}  // namespace

// Each branch lists families in order of preference ending in a generic one; the size is clamped
// to at least half a point and scaled, so 12.5 points becomes 50, and the font is resolved against
// the text device.
QFont fontFor(const ResolvedStyle& style, Glyphs glyphs) {
    QFont f;
    if (glyphs == Glyphs::MiddleDot) {
        // The Chinese faces draw U+00B7 a full em wide; " · " separators want a
        // narrow dot, drawn from the face that already draws the ellipsis.
        f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
        f.setStyleHint(QFont::SansSerif);
    } else if (glyphs == Glyphs::Ellipsis) {
        // The CJK faces centre "…" vertically; truncation wants dots on the baseline.
        f.setFamilies(
            {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")});
        f.setStyleHint(QFont::SansSerif);
    } else if (style.design == Design::Monospaced) {
        // Monospaced texts are Latin (login names, serial numbers, codes): the
        // desktop's own monospaced face draws them without loading a third CJK
        // face (about a megabyte of rasteriser state); the CJK one stays as the
        // fallback for anything else.
        f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
                       QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
        f.setStyleHint(QFont::Monospace);
    } else {
        f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("Noto Sans"),
                       QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
        f.setStyleHint(QFont::SansSerif);
    }
    f.setPointSizeF(std::max(0.5, style.size) * kShapingScale);
    f.setWeight(qtWeight(style.weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    // Tracking grows with the shaping scale, as absolute spacing in shaping units.
    if (style.tracking != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking * kShapingScale);
    f.setKerning(true);
    return QFont(f, textDevice());
}

QFont widgetFont(const FontSpec& spec, double logicalDpi) {
    ResolvedStyle style;
    style.size = spec.size;
    style.weight = spec.weight;
    style.design = spec.design;
    QFont f = fontFor(style);
    // One point of the view is one logical pixel of the widget.
    f.setPointSizeF(std::max(0.5, spec.size) * 72.0 / (logicalDpi > 0 ? logicalDpi : 96.0));
    return f;
}

// The range holding offset i; an offset past every range, such as the paragraph end, takes the
// last range's style, and a paragraph without ranges style 0.
int ShapedText::Paragraph::styleAt(int i) const {
    for (const auto& r : ranges) {
        if (i >= r.start && i < r.end) return r.style;
    }
    return ranges.empty() ? 0 : ranges.back().style;
}

// Shaped on first request per style index and kept; entries live on the heap, so references
// returned earlier survive the vector growing.
const ShapedText::Ellipsis& ShapedText::ellipsis(int style) const {
    const auto s = static_cast<std::size_t>(style);
    if (ellipses_.size() <= s) ellipses_.resize(s + 1);
    if (!ellipses_[s]) {
        auto e = std::make_unique<Ellipsis>();
        e->layout = shapeLine(QString(QChar(0x2026)), fontFor(styles[s].style, Glyphs::Ellipsis), {});
        QTextLine line = e->layout->lineAt(0);
        e->width = line.naturalTextWidth() / kShapingScale;
        e->ascent = line.ascent() / kShapingScale;
        ellipses_[s] = std::move(e);
    }
    return *ellipses_[s];
}

std::vector<ResolvedStyle> textStyles(const ShapedText& shaped) {
    std::vector<ResolvedStyle> out;
    for (const auto& s : shaped.styles) out.push_back(s.style);
    return out;
}

// Offsets are UTF-16 positions in the paragraph's QString; the slice comes back as UTF-8.
std::string ShapedText::plain(int paragraph, int start, int end) const {
    const auto& p = paragraphs[static_cast<std::size_t>(paragraph)];
    return p.text.mid(start, end - start).toStdString();
}

std::shared_ptr<const ShapedText> shapeText(const std::vector<ResolvedRun>& runs) {
    if (auto hit = cache().find(runs)) return hit;

    auto out = std::make_shared<ShapedText>();
    // Style indexes equal run indexes, so each range names the run it came from.
    for (const auto& r : runs) {
        ShapedText::Style s;
        s.style = r.style;
        s.font = fontFor(r.style, Glyphs::Text);
        const QFontMetricsF fm(s.font);
        s.underlinePos = fm.underlinePos() / kShapingScale;
        s.underlineWidth = std::max(0.5, fm.lineWidth() / kShapingScale);
        out->styles.push_back(std::move(s));
    }
    // With no runs a default style 0 still exists, for empty paragraphs and for the fallback
    // metrics below.
    if (out->styles.empty()) {
        ShapedText::Style s;
        s.font = fontFor(s.style, Glyphs::Text);
        out->styles.push_back(std::move(s));
    }

    // Paragraphs end at "\n"; runs may span them.
    QString current;
    std::vector<ShapedText::Range> ranges;
    auto flush = [&] {
        addParagraph(*out, current, ranges);
        current.clear();
        ranges.clear();
    };
    // Each "\n" closes the paragraph built so far, and empty pieces add no range: runs "ab\n" and
    // "c" give "ab" in style 0 and "c" in style 1, and a text ending in "\n" ends with an empty
    // paragraph.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const QString text = QString::fromStdString(runs[i].text);
        qsizetype from = 0;
        while (true) {
            const qsizetype nl = text.indexOf(QLatin1Char('\n'), from);
            const QString piece = text.mid(from, nl < 0 ? -1 : nl - from);
            if (!piece.isEmpty()) {
                const int start = static_cast<int>(current.size());
                current += piece;
                ranges.push_back({start, static_cast<int>(current.size()), static_cast<int>(i)});
            }
            if (nl < 0) break;
            flush();
            from = nl + 1;
        }
    }
    // This last flush leaves at least one paragraph, empty for empty input.
    flush();
    // When shaping reported no height at all, the first style's font metrics supply ascent and
    // descent.
    if (out->ascent == 0 && out->descent == 0) {
        const QFontMetricsF fm(out->styles.front().font);
        out->ascent = fm.ascent() / kShapingScale;
        out->descent = fm.descent() / kShapingScale;
    }
    cache().put(runs, out);
    return out;
}

}  // namespace velbrin::view
