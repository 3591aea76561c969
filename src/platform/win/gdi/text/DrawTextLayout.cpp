/*
 * Lays out DrawText's text as lines. Prefix ampersands are removed first, into a shown text that
 * keeps a map back to the caller's indices. Each paragraph between CR/LF breaks is then wrapped to
 * the width and cut with an end or path ellipsis where the flags ask for it. Every width comes
 * from Carets, which shapes the text in runs between tabs, so wrapping, ellipsis fitting and the
 * final line widths all measure alike. Each ellipsis records a TCut on shown indices; after layout
 * the cuts are replayed on the caller's raw text to build the modified string and the count of
 * units processed.
 */
#include "platform/win/gdi/text/DrawTextLayout.h"

#include "platform/win/gdi/text/Text_p.h"

#include <algorithm>

namespace win::text {

namespace {

constexpr std::u16string_view ELLIPSIS = u"...";

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t';
}
bool IsBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}
bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// The text as shown: prefixes removed. rawOf[i] is the caller's index of
// shown unit i.
struct TShown {
    std::u16string text;
    // The caller's index of each shown unit itself, past any '&' before it.
    std::vector<std::size_t> rawOf;
    // One entry per shown unit: 1 when a single '&' preceded it, which marks it for underlining.
    std::vector<char> prefixed;
    std::size_t rawLength = 0;

    // The caller's index where shown unit i starts (prefix included).
    std::size_t RawStart(std::size_t i) const {
        if (i >= text.size())
            return rawLength;
        // Starting one past the previous unit's raw index takes in the '&': for raw "a&bc", shown
        // "abc" has rawOf {0, 2, 3}, so RawStart(1) is 1, the ampersand.
        return i == 0 ? 0 : rawOf[i - 1] + 1;
    }
};

TShown RemovePrefixes(std::u16string_view raw, bool prefixes) {
    TShown shown;
    shown.rawLength = raw.size();
    shown.text.reserve(raw.size());
    shown.rawOf.reserve(raw.size());
    shown.prefixed.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        bool underline = false;
        // A doubled "&&" shows one '&' without underline; a lone '&' at the very end is dropped
        // and shows nothing.
        if (prefixes && raw[i] == u'&') {
            if (i + 1 == raw.size())
                break;
            ++i;
            underline = raw[i] != u'&';
        }
        shown.text.push_back(raw[i]);
        shown.rawOf.push_back(i);
        shown.prefixed.push_back(underline ? 1 : 0);
    }
    return shown;
}

// A line being laid out: a range of the shown text, and what it shows.
struct TLineDraft {
    std::size_t start = 0;
    std::size_t end = 0;
    std::u16string text;
    std::vector<long> sourceOf; // shown index of each unit of `text`, -1 for inserted dots
};

// A replacement of shown units [from, to) by the dots.
struct TCut {
    std::size_t from;
    std::size_t to;
};

enum class TEllipsis { eNone, eEnd, ePath };

} // namespace

// For each unit, the x of its right edge from the line's start. A tab jumps to the next multiple
// of tabWidth strictly past the current x, so with tabWidth 64 a tab at x 64 reaches 128. Text
// between tabs is shaped as one run with the character extra added. With tabWidth 0, tabs are
// shaped like any other unit.
std::vector<LONG> TDrawTextLayout::Carets(std::u16string_view line, LONG tabWidth) {
    std::vector<LONG> carets(line.size(), 0);
    LONG base = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (tabWidth > 0 && line[i] == u'\t') {
            base = (base / tabWidth + 1) * tabWidth;
            carets[i++] = base;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !(tabWidth > 0 && line[end] == u'\t'))
            ++end;
        const auto run =
            WithCharacterExtra(FFont.Shape(line.substr(i, end - i), TShapeMode::smShaped), FExtra);
        for (std::size_t k = 0; k < run->Carets.size(); ++k)
            carets[i + k] = base + run->Carets[k];
        base += run->Width;
        i = end;
    }
    return carets;
}

// Returns the index after the last unit, from `at`, whose right edge is within width; never past
// `end`.
std::size_t TDrawTextLayout::FitFrom(std::u16string_view text, std::size_t at, std::size_t end, LONG width,
                                     LONG tabWidth) {
    // Measures a window that grows until the text overflows inside it, so
    // that a long paragraph costs no more than the lines laid out.
    std::size_t window = std::min<std::size_t>(end - at, 256);
    for (;;) {
        const auto carets = Carets(text.substr(at, window), tabWidth);
        std::size_t fit = 0;
        while (fit < carets.size() && carets[fit] <= width)
            ++fit;
        // An overflow inside the window is final. Otherwise the window doubles: with 600 units
        // left and none overflowing, the windows are 256, 512 and 600.
        if (fit < window || window == end - at)
            return at + fit;
        window = std::min(end - at, window * 2);
    }
}

LONG TDrawTextLayout::Width(std::u16string_view line, LONG tabWidth) {
    const auto carets = Carets(line, tabWidth);
    // Empty text is 0 wide.
    return carets.empty() ? 0 : carets.back();
}

TDrawTextLayoutResult TDrawTextLayout::Layout(const TDrawTextInput& in) {
    const UINT format = in.Format;
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const bool wrap = !singleLine && (format & DT_WORDBREAK) != 0;
    const bool charBreak = (format & DT_EDITCONTROL) != 0;
    // The path ellipsis wins for ordinary lines and the end ellipsis for the last line;
    // DT_WORD_ELLIPSIS only acts on ordinary lines.
    const TEllipsis lineEllipsis = (format & DT_PATH_ELLIPSIS)                       ? TEllipsis::ePath
                                   : (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) ? TEllipsis::eEnd
                                                                                     : TEllipsis::eNone;
    const TEllipsis lastLineEllipsis = (format & DT_END_ELLIPSIS)    ? TEllipsis::eEnd
                                       : (format & DT_PATH_ELLIPSIS) ? TEllipsis::ePath
                                                                     : TEllipsis::eNone;
    const LONG W = in.Width;
    const TShown shown = RemovePrefixes(in.Text, (format & DT_NOPREFIX) == 0);
    const std::u16string& text = shown.text;

    std::size_t maxLines = text.size() + 1;
    // When clipping a multi-line text, the rectangle's height bounds the lines. With
    // DT_EDITCONTROL only whole lines count, otherwise a partly visible one does too: height 50
    // and line height 16 give 3 and 4. At least one line is allowed.
    if (!singleLine && !(format & (DT_CALCRECT | DT_NOCLIP)) && in.LineHeight > 0) {
        const LONG lines =
            charBreak ? in.Height / in.LineHeight : (in.Height + in.LineHeight - 1) / in.LineHeight;
        maxLines = static_cast<std::size_t>(std::max<LONG>(1, lines));
    }

    // Cuts a draft to fit W with the given ellipsis; `rest` marks a line
    // that must show its cut because text follows it.
    std::vector<TCut> cuts;
    // Keeps line.text[0, keepFrom) as it is and trims the rest to the longest start that, followed
    // by the dots, fits W. The units removed are recorded on shown indices, up to the line's end,
    // or to the text's end when toEnd.
    auto endCut = [&](TLineDraft& line, std::size_t keepFrom, bool toEnd) {
        // Keep units [0, k) of line.text from `keepFrom` on, then the dots.
        const std::u16string head = line.text.substr(0, keepFrom);
        const std::u16string body = line.text.substr(keepFrom);
        const auto carets = Carets(body, in.TabWidth);
        const LONG headWidth = keepFrom ? Width(head, in.TabWidth) : 0;
        const LONG dots = Width(ELLIPSIS, 0);
        std::size_t k = body.size();
        while (k > 0 && headWidth + carets[k - 1] + dots > W)
            --k;
        auto fits = [&](std::size_t n) {
            return Width(head + body.substr(0, n) + std::u16string(ELLIPSIS), in.TabWidth) <= W;
        };
        // The caret estimate ignores kerning at the joins; settle on the
        // exact widths.
        while (k < body.size() && fits(k + 1))
            ++k;
        while (k > 0 && !fits(k))
            --k;
        // Never keeps half of a surrogate pair.
        if (k > 0 && IsHighSurrogate(body[k - 1]))
            --k;
        const std::size_t at = keepFrom + k;
        // When every unit fits, `at` is past the mapped units and the cut starts at the line's
        // end: the dots are still added, and with toEnd everything after the line is cut.
        const long from = at < line.sourceOf.size() ? line.sourceOf[at] : static_cast<long>(line.end);
        cuts.push_back(TCut{static_cast<std::size_t>(from), toEnd ? text.size() : line.end});
        line.text = line.text.substr(0, at) + std::u16string(ELLIPSIS);
        line.sourceOf.resize(at);
        line.sourceOf.insert(line.sourceOf.end(), ELLIPSIS.size(), -1);
    };
    // Keeps the last path component from its separator on and shortens what precedes it, so a
    // narrow "C:\dir\file" becomes a start, the dots and "\file". With no separator, or one only
    // at the first unit, it falls back to an end cut.
    auto pathCut = [&](TLineDraft& line, bool toEnd) {
        std::size_t sep = line.text.find_last_of(u"\\/");
        if (sep == std::u16string::npos || sep == 0) {
            endCut(line, 0, toEnd);
            return;
        }
        const std::u16string tail = line.text.substr(sep);
        const LONG tailWidth = Width(tail, 0);
        const LONG dots = Width(ELLIPSIS, 0);
        const auto carets = Carets(line.text.substr(0, sep), in.TabWidth);
        std::size_t k = sep;
        while (k > 0 && carets[k - 1] + dots + tailWidth > W) {
            --k;
        }
        auto fits = [&](std::size_t n) {
            return Width(line.text.substr(0, n) + std::u16string(ELLIPSIS) + tail, in.TabWidth) <= W;
        };
        while (k < sep && fits(k + 1)) {
            ++k;
        }
        while (k > 0 && !fits(k)) {
            --k;
        }
        if (k > 0 && IsHighSurrogate(line.text[k - 1])) {
            --k;
        }
        // The cut runs from the first dropped unit up to the separator.
        cuts.push_back(
            TCut{static_cast<std::size_t>(line.sourceOf[k]), static_cast<std::size_t>(line.sourceOf[sep])});
        std::vector<long> sources(line.sourceOf.begin(), line.sourceOf.begin() + static_cast<long>(k));
        sources.insert(sources.end(), ELLIPSIS.size(), -1);
        sources.insert(sources.end(), line.sourceOf.begin() + static_cast<long>(sep), line.sourceOf.end());
        line.text = line.text.substr(0, k) + std::u16string(ELLIPSIS) + tail;
        line.sourceOf = std::move(sources);
        // When even the dots and the tail are too wide, the tail is end-cut after the dots.
        // Otherwise a last line still records that the text after it was left out.
        if (Width(line.text, in.TabWidth) > W) {
            endCut(line, k + ELLIPSIS.size(), toEnd);
        } else if (toEnd && line.end < text.size()) {
            cuts.push_back(TCut{line.end, text.size()});
        }
    };
    auto applyEllipsis = [&](TLineDraft& line, TEllipsis kind, bool toEnd) {
        if (kind == TEllipsis::ePath) {
            pathCut(line, toEnd);
        } else if (kind == TEllipsis::eEnd) {
            endCut(line, 0, toEnd);
        }
    };
    // A draft of shown units [start, end), each mapped to its own shown index.
    auto draftOf = [&](std::size_t start, std::size_t end) {
        TLineDraft line{start, end, text.substr(start, end - start), {}};
        line.sourceOf.resize(end - start);
        for (std::size_t i = start; i < end; ++i) {
            line.sourceOf[i - start] = static_cast<long>(i);
        }
        return line;
    };

    TDrawTextLayoutResult result;
    result.Processed = shown.rawLength;
    std::vector<TLineDraft> drafts;
    bool stopped = false;
    bool first = true;
    std::size_t pos = 0;
    // `first` gives empty text one empty line; a break at the very end of the text starts no
    // further line.
    while (!stopped && (pos < text.size() || first)) {
        first = false;
        std::size_t paragraphEnd = text.size();
        if (!singleLine) {
            paragraphEnd = pos;
            while (paragraphEnd < text.size() && !IsBreak(text[paragraphEnd]))
                ++paragraphEnd;
        }
        std::size_t next = paragraphEnd;
        // CR LF counts as one break; a lone CR or LF is one too.
        if (next < text.size() && text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n')
            next += 2;
        else if (next < text.size())
            ++next;
        std::size_t at = pos;
        do {
            std::size_t end = paragraphEnd;
            std::size_t after = paragraphEnd;
            std::size_t fit = paragraphEnd;
            if (wrap)
                fit = FitFrom(text, at, paragraphEnd, W, in.TabWidth);
            // The line overflows: it breaks at the last space at or before the first unit that
            // does not fit, and the spaces around the break belong to neither line.
            if (fit < paragraphEnd) {
                std::size_t space = fit;
                while (space > at && !IsSpace(text[space]))
                    --space;
                if (space > at) {
                    end = space;
                    while (end > at && IsSpace(text[end - 1]))
                        --end;
                    after = space;
                } else if (charBreak) {
                    end = std::max(fit, at + 1);
                    if (end < paragraphEnd && IsHighSurrogate(text[end - 1]) && end > at + 1)
                        --end;
                    after = end;
                } else {
                    end = at;
                    while (end < paragraphEnd && !IsSpace(text[end]))
                        ++end;
                    after = end;
                }
                while (after < paragraphEnd && IsSpace(text[after]))
                    ++after;
            }
            const bool moreText = after < paragraphEnd || next < text.size();
            // `last` marks a line that fills the allowed count while text still follows it.
            const bool last = drafts.size() + 1 == maxLines && moreText;
            if (last && lastLineEllipsis != TEllipsis::eNone) {
                // The last line that is laid out takes the rest of its
                // paragraph and shows that text was left out.
                TLineDraft line = draftOf(at, paragraphEnd);
                applyEllipsis(line, lastLineEllipsis, true);
                drafts.push_back(std::move(line));
                stopped = true;
                break;
            }
            TLineDraft line = draftOf(at, end);
            const bool overflowing = lineEllipsis != TEllipsis::eNone && Width(line.text, in.TabWidth) > W;
            // Wrapped lines too wide hold one long word: the word and path
            // ellipses cut it; the end ellipsis only when it ends the text,
            // and leaves it clipped elsewhere.
            const bool endsText = (format & DT_END_ELLIPSIS) && !moreText;
            if (overflowing && (!wrap || endsText || (format & (DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))))
                applyEllipsis(line, lineEllipsis, false);
            drafts.push_back(std::move(line));
            if (last) {
                // Without a last-line ellipsis, the count processed stops at the raw start of the
                // next line's text, or of the next paragraph.
                result.Processed = shown.RawStart(after < paragraphEnd ? after : next);
                stopped = true;
                break;
            }
            at = after;
        } while (at < paragraphEnd);
        pos = next;
    }

    for (TLineDraft& draft : drafts) {
        TLaidLine line;
        const auto carets = Carets(draft.text, in.TabWidth);
        line.Width = carets.empty() ? 0 : carets.back();
        // Centred or right-aligned lines wider than W get a negative X.
        line.X = (format & DT_CENTER) ? (W - line.Width) / 2 : (format & DT_RIGHT) ? W - line.Width : 0;
        for (std::size_t j = 0; j < draft.text.size(); ++j) {
            const long source = draft.sourceOf[j];
            // Prefixed units are underlined from the previous caret to their own; the inserted
            // dots map to -1 and are never underlined.
            if (source >= 0 && shown.prefixed[static_cast<std::size_t>(source)])
                line.Prefixes.emplace_back(j == 0 ? 0 : carets[j - 1], carets[j]);
        }
        line.Text = std::move(draft.text);
        result.Widest = std::max(result.Widest, line.Width);
        result.Lines.push_back(std::move(line));
    }

    if (!cuts.empty()) {
        // Cuts are replayed in shown order onto the caller's raw text, and one starting inside an
        // earlier cut's range is skipped. RawStart keeps the '&' prefixes of the kept text, and
        // the count processed becomes the modified text's length.
        std::sort(cuts.begin(), cuts.end(), [](const TCut& a, const TCut& b) { return a.from < b.from; });
        std::size_t from = 0;
        for (const TCut& cut : cuts) {
            if (cut.from < from)
                continue;
            result.Modified.append(
                in.Text.substr(shown.RawStart(from), shown.RawStart(cut.from) - shown.RawStart(from)));
            result.Modified.append(ELLIPSIS);
            from = cut.to;
        }
        result.Modified.append(in.Text.substr(shown.RawStart(from)));
        result.Cut = true;
        result.Processed = result.Modified.size();
    }
    return result;
}

} // namespace win::text
