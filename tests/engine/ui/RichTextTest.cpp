/*
 * Checks parseRichText and stripRichText against fixed tables and against each other. The parser
 * starts from a base colour and size and returns runs of text with their style; the stripper
 * returns the same text without styles. Known markup has to give exact runs, broken markup has to
 * come back as ordinary text, and random strings have to keep the rules that hold for any input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/ui/RichText.h"

using namespace engine::ui;

namespace {

// The base is opaque white, the same as a #FFFFFF tag gives; the case that expects "abc" to merge
// into one run relies on this.
constexpr Color kBase{1, 1, 1, 1};
constexpr float kBaseSize = 20;
constexpr Color kRed = Color::rgba8(255, 0, 0);
constexpr Color kGreen = Color::rgba8(0, 255, 0);

struct Case {
    const char* name;
    std::string input;
    std::vector<TextRun> expected;
};

// The size check has to stop the helper, or the loop would read past the end of the shorter list.
// It leaves only this helper, so the caller goes on to its next case.
void expectRuns(const std::vector<TextRun>& got, const std::vector<TextRun>& want,
                const std::string& label) {
    ASSERT_EQ(got.size(), want.size()) << label;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << label << " run " << i;
        EXPECT_EQ(got[i].color, want[i].color) << label << " run " << i;
        EXPECT_EQ(got[i].size, want[i].size) << label << " run " << i;
    }
}

}  // namespace

// Tags nest as a stack, and a closer counts only when it matches the innermost open tag. In the
// crossed case </color> arrives while the size is innermost, so it stays as text; </size> then
// ends the size, and "d" is still red because the colour was never closed.
TEST(RichText, ParsesTagsIntoMergedStyledRuns) {
    const std::vector<Case> cases = {
        {"plain", "Hello there", {{"Hello there", kBase, kBaseSize}}},
        {"empty", "", {}},
        {"only tags", "<color=#FF0000></color><size=5></size>", {}},
        {"one colour",
         "a<color=#FF0000FF>b</color>c",
         {{"a", kBase, kBaseSize}, {"b", kRed, kBaseSize}, {"c", kBase, kBaseSize}}},
        {"nested colour and size",
         "<color=#00FF00>x<size=30>y</size>z</color>",
         {{"x", kGreen, kBaseSize}, {"y", kGreen, 30}, {"z", kGreen, kBaseSize}}},
        {"game name",
         "Malcolm<color=#81C194FF><size=10>'s Zombie</size></color>",
         {{"Malcolm", kBase, kBaseSize}, {"'s Zombie", Color::rgba8(0x81, 0xC1, 0x94), 10}}},
        {"six digits are opaque, unclosed runs to the end",
         "<color=#102030>q r",
         {{"q r", Color::rgba8(0x10, 0x20, 0x30, 255), kBaseSize}}},
        {"lower-case hex with alpha",
         "<color=#ff000080>h</color>",
         {{"h", Color::rgba8(255, 0, 0, 0x80), kBaseSize}}},
        {"fractional size", "<size=12.5>s", {{"s", kBase, 12.5f}}},
        {"same style as the base merges", "a<color=#FFFFFF>b</color>c", {{"abc", kBase, kBaseSize}}},
        {"unclosed nested",
         "<size=30>big<color=#FF0000>red",
         {{"big", kBase, 30}, {"red", kRed, 30}}},
        {"closer not matching the innermost tag stays literal",
         "<color=#FF0000>a</size>b</color>c",
         {{"a</size>b", kRed, kBaseSize}, {"c", kBase, kBaseSize}}},
        {"crossed tags",
         "<color=#FF0000>a<size=30>b</color>c</size>d",
         {{"a", kRed, kBaseSize}, {"b</color>c", kRed, 30}, {"d", kRed, kBaseSize}}},
        {"stray '<' right before a tag",
         "<<color=#FF0000>x",
         {{"<", kBase, kBaseSize}, {"x", kRed, kBaseSize}}},
        {"UTF-8 passes through",
         "Zombi<color=#FF0000>\xC3\xA9 \xF0\x9F\xA7\x9F</color>!",
         {{"Zombi", kBase, kBaseSize},
          {"\xC3\xA9 \xF0\x9F\xA7\x9F", kRed, kBaseSize},
          {"!", kBase, kBaseSize}}},
    };
    for (const Case& c : cases) {
        expectRuns(parseRichText(c.input, kBase, kBaseSize), c.expected, c.name);
        // Joined together, the expected runs are also what stripping has to return, so each case
        // tests both functions.
        std::string visible;
        for (const TextRun& r : c.expected) visible += r.text;
        EXPECT_EQ(stripRichText(c.input), visible) << c.name;
    }
}

// A tag that cannot be read is kept, not dropped, and the whole input comes back as one run in the
// base style. In "<size=abc>x</size>" the opener opens nothing, so the closer has nothing to close
// and stays visible too.
TEST(RichText, BrokenMarkupIsShownLiterally) {
    // A colour needs '#' and six or eight hex digits. A size has to be a finite number above zero
    // with nothing after it, which rules out 0, -3, 10px, inf and nan.
    const std::vector<std::string> broken = {
        "<color=#GG0000>x</color>",   // bad hex
        "<color=#FF00>x",             // wrong digit count
        "<color=#FF0000FF0>x",        // wrong digit count
        "<color=FF0000>x",            // no '#'
        "<color=#FF0000FF x",         // missing '>'
        "<size=abc>x</size>",         // not a number
        "<size=0>x", "<size=-3>x", "<size=>x", "<size=10px>x", "<size=inf>x", "<size=nan>x",
        "<b>bold</b>",                // unknown tag
        "</color>", "</size>x",       // nothing open
        "a < b > c", "<", ">", "<>", "<<>>",
        "<COLOR=#FF0000>x",           // tag names are lower case
    };
    for (const std::string& s : broken) {
        expectRuns(parseRichText(s, kBase, kBaseSize), {{s, kBase, kBaseSize}}, s);
        EXPECT_EQ(stripRichText(s), s);
    }
}

// Random byte strings, biased towards markup pieces so that valid, nearly valid and
// interleaved tags all occur.
TEST(RichText, RandomInputNeverLosesTextOutsideTags) {
    // The short pieces can join into a whole tag by chance, while "<color=#FFF>" looks like one
    // but has too few digits.
    const std::vector<std::string> pieces = {
        "<", ">", "/", "color=", "#", "size=", "</color>", "</size>", "<color=#81C194FF>",
        "<size=10>", "<color=#FFF>", "FF", "0a", "12", "-", ".", " ", "\n", "\xC3\xA9", "Zed"};
    // A fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int iteration = 0; iteration < 4000; ++iteration) {
        std::string s;
        int parts = static_cast<int>(rng() % 24);
        for (int p = 0; p < parts; ++p) {
            // About one part in three is a raw byte, which may be a NUL or break a UTF-8 sequence;
            // this is why the input is kept as a std::string with its own length.
            if (rng() % 3 == 0)
                s.push_back(static_cast<char>(rng() % 256));
            else
                s += pieces[rng() % pieces.size()];
        }
        std::vector<TextRun> runs = parseRichText(s, kBase, kBaseSize);
        std::string visible = stripRichText(s);

        std::string joined;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const TextRun& r = runs[i];
            ASSERT_FALSE(r.text.empty()) << s;
            ASSERT_TRUE(std::isfinite(r.size) && r.size > 0) << s;
            for (float ch : {r.color.r, r.color.g, r.color.b, r.color.a})
                ASSERT_TRUE(ch >= 0 && ch <= 1) << s;
            if (i > 0) {
                // Neighbours of equal colour and size should have been merged into one run.
                ASSERT_FALSE(r.color == runs[i - 1].color && r.size == runs[i - 1].size)
                    << "unmerged neighbours in " << s;
            }
            joined += r.text;
        }
        ASSERT_EQ(joined, visible) << s;

        // Only whole tags are removed: the visible text is a subsequence of the input, and
        // only bracketed stretches can be missing.
        std::size_t k = 0;
        // k moves on whenever the next visible byte turns up in the input, so it reaches the end
        // only if the visible bytes all occur there in the same order.
        for (char c : s)
            if (k < visible.size() && visible[k] == c) ++k;
        ASSERT_EQ(k, visible.size()) << s;
        if (s.find('<') == std::string::npos) {
            ASSERT_EQ(visible, s);
        }
        std::size_t removed = s.size() - visible.size();
        std::size_t opens = 0;
        for (char c : s) opens += c == '<';
        // The limit grants 34 removed bytes for each '<', so a parser that swallowed a long
        // stretch of text after a bracket would fail here.
        ASSERT_LE(removed, opens * 34) << s;
    }
}
