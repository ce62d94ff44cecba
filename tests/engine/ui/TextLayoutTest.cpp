#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/TextLayout.h"

using namespace engine::ui;

namespace {

// Size 10 in MonospaceMetrics: every character is 5 wide, lines are 12 high.
constexpr float kSize = 10;
const MonospaceMetrics kMono;

struct Placed {
    std::string text;
    float x, y, width;
};

// A maxWidth of 0 turns wrapping off, and lines then end only at newlines.
TextLayout lay(const std::string& markup, float maxWidth, Align align = Align::Left) {
    return layoutText(parseRichText(markup, Color{}, kSize), kMono, maxWidth, align);
}

// Counts have to match before the loop, which indexes both lists.
void expectPlaced(const TextLayout& l, const std::vector<Placed>& want, const std::string& label) {
    ASSERT_EQ(l.runs.size(), want.size()) << label;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(l.runs[i].text, want[i].text) << label << " run " << i;
        EXPECT_FLOAT_EQ(l.runs[i].x, want[i].x) << label << " run " << i;
        EXPECT_FLOAT_EQ(l.runs[i].y, want[i].y) << label << " run " << i;
        EXPECT_FLOAT_EQ(l.runs[i].width, want[i].width) << label << " run " << i;
    }
}

}  // namespace

// "the quick" has 9 characters and is 45 wide; with " brown" it would be 75, over the limit of 50,
// so "brown" starts the next line at y 12. The space at the break belongs to neither line and adds
// no width.
TEST(TextLayout, WrapsOnSpacesAndBreaksAtNewlines) {
    struct Case {
        const char* input;
        float maxWidth;
        std::vector<Placed> placed;
        float width, height;
    };
    // A word wider than the limit is not split but gets a line of its own, so the layout can be
    // 100 wide with a limit of 30. Leading spaces count towards the width and trailing ones do
    // not. A newline at the end adds an empty line of 12 to the height but no run, while empty
    // input has no height.
    const std::vector<Case> cases = {
        {"the quick brown fox", 50, {{"the quick", 0, 0, 45}, {"brown fox", 0, 12, 45}}, 45, 24},
        {"the quick brown fox", 0, {{"the quick brown fox", 0, 0, 95}}, 95, 12},
        {"abcde fghij", 55, {{"abcde fghij", 0, 0, 55}}, 55, 12},  // fits exactly
        {"a supercalifragilistic b",
         30,
         {{"a", 0, 0, 5}, {"supercalifragilistic", 0, 12, 100}, {"b", 0, 24, 5}},
         100,
         36},
        {"  indent", 0, {{"  indent", 0, 0, 40}}, 40, 12},
        {"tail   ", 0, {{"tail", 0, 0, 20}}, 20, 12},
        {"a\n\nb", 0, {{"a", 0, 0, 5}, {"b", 0, 24, 5}}, 5, 36},
        {"a\n", 0, {{"a", 0, 0, 5}}, 5, 24},
        {"", 40, {}, 0, 0},
        // A word split over two styles wraps as one word.
        {"aaaa<color=#FF0000>bb</color> cc",
         40,
         {{"aaaa", 0, 0, 20}, {"bb", 20, 0, 10}, {"cc", 0, 12, 10}},
         30,
         24},
    };
    for (const Case& c : cases) {
        TextLayout l = lay(c.input, c.maxWidth);
        expectPlaced(l, c.placed, c.input);
        EXPECT_FLOAT_EQ(l.width, c.width) << c.input;
        EXPECT_FLOAT_EQ(l.height, c.height) << c.input;
    }
}

// Without a limit the box is as wide as the longest line, 20, so "ab" is centred at (20 - 10) / 2
// = 5. In a box of 100 the two lines are centred at 45 and 40.
TEST(TextLayout, AlignsEachLineInItsBox) {
    struct Case {
        Align align;
        float maxWidth;
        float x1, x2;
    };
    // Lines "ab" (10) and "abcd" (20).
    const std::vector<Case> cases = {
        {Align::Left, 0, 0, 0},     {Align::Center, 0, 5, 0},    {Align::Right, 0, 10, 0},
        {Align::Left, 100, 0, 0},   {Align::Center, 100, 45, 40}, {Align::Right, 100, 90, 80},
    };
    for (const Case& c : cases) {
        TextLayout l = lay("ab\nabcd", c.maxWidth, c.align);
        ASSERT_EQ(l.runs.size(), 2u);
        EXPECT_FLOAT_EQ(l.runs[0].x, c.x1) << static_cast<int>(c.align) << " " << c.maxWidth;
        EXPECT_FLOAT_EQ(l.runs[1].x, c.x2) << static_cast<int>(c.align) << " " << c.maxWidth;
        // The reported width is that of the longest line, even when the box is 100 wide.
        EXPECT_FLOAT_EQ(l.width, 20);
    }
}

TEST(TextLayout, MixedSizesShareTheTallestLineBox) {
    TextLayout l = lay("ab<size=20>CD</size>ef\ngh", 0);
    expectPlaced(l, {{"ab", 0, 0, 10}, {"CD", 10, 0, 20}, {"ef", 30, 0, 10}, {"gh", 0, 24, 10}},
                 "mixed");
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(l.runs[i].lineHeight, 24);
    EXPECT_FLOAT_EQ(l.runs[3].lineHeight, 12);
    EXPECT_EQ(l.runs[1].size, 20);
    EXPECT_FLOAT_EQ(l.height, 36);
    EXPECT_EQ(l.lines, 2);
}

TEST(TextLayout, MultiByteCharactersCountOnceAndMalformedBytesSurvive) {
    // "é" is two bytes, one glyph; a lone continuation byte measures as one replacement glyph.
    TextLayout l = lay("\xC3\xA9t\x80", 0);
    ASSERT_EQ(l.runs.size(), 1u);
    EXPECT_EQ(l.runs[0].text, "\xC3\xA9t\x80");
    // Three glyphs of 5 each, although the text has four bytes.
    EXPECT_FLOAT_EQ(l.runs[0].width, 15);
}

// Mixed sizes in one line share its baseline: a small run must not sink below a big one.
TEST(TextLayout, MixedSizesShareTheLineBaseline) {
    MonospaceMetrics m;
    struct Case {
        const char* text;
        int lines;
    } cases[] = {
        {"<size=40>A</size>b", 1},
        {"a<size=10>'s Zombie</size>", 1},
        {"<size=12>x</size><size=60>Y</size><size=30>z</size>", 1},
        {"<size=40>A</size>b\nc<size=8>d</size>", 2},
    };
    for (const Case& c : cases) {
        TextLayout l = layoutText(parseRichText(c.text, Color::white(), 20), m, 0, Align::Left);
        ASSERT_EQ(l.lines, c.lines) << c.text;
        for (size_t i = 1; i < l.runs.size(); ++i) {
            const PlacedRun& a = l.runs[i - 1];
            const PlacedRun& b = l.runs[i];
            if (a.y != b.y) continue;  // another line
            EXPECT_FLOAT_EQ(glyphTop(a, m) + m.ascent(a.size), glyphTop(b, m) + m.ascent(b.size)) << c.text;
        }
        for (const PlacedRun& r : l.runs) {
            // The glyph box lies in its line: nothing pokes above it or below it.
            EXPECT_GE(glyphTop(r, m), r.y - 1e-4f) << c.text << " '" << r.text << "'";
            EXPECT_LE(glyphTop(r, m) + r.size, r.y + r.lineHeight + 1e-4f) << c.text << " '" << r.text << "'";
        }
    }
    // Sizes differ, so their glyph boxes must start at different heights to share a baseline.
    TextLayout l = layoutText(parseRichText("<size=40>A</size>b", Color::white(), 20), m, 0, Align::Left);
    ASSERT_EQ(l.runs.size(), 2u);
    EXPECT_LT(glyphTop(l.runs[0], m), glyphTop(l.runs[1], m));
}
