/*
 * Checks the text engine from UTF-8 decoding and colour markup through line breaking and measuring
 * to alignment in a rectangle. The layout tests disable the font library, so widths follow from
 * the character count and can be worked out by hand, while the FontText tests need real fonts and
 * skip without them. The font library's disabled flag and the text language outlive a single test,
 * so the fixtures set them back in TearDown. The language tests take their sentences from the
 * game's own localization table.
 */
#include "platform/ui/TextEngine.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace eng {
namespace {

// Malformed input yields one U+FFFD per bad byte, not one per sequence: the three bytes of an
// encoded surrogate become three replacements, and a three-byte character cut after two bytes
// becomes two.
TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  struct Case {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"abc", U"abc"},
      {"\xD0\x9F\xD1\x80", U"Пр"},
      {"\xE4\xB8\xAD", U"中"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a\xFF" "b", U"a\uFFFDb"},          // invalid lead byte
      {"\xE4\xB8", U"\uFFFD\uFFFD"},       // truncated sequence
      {"\xC0\xAF", U"\uFFFD\uFFFD"},       // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
  std::string round;
  // One character of each encoded length, from one byte to four, so every branch of the encoding
  // is compared byte for byte.
  for (char32_t cp : std::u32string(U"aП中\U0001F600")) AppendUtf8(round, cp);
  EXPECT_EQ(round, "a\xD0\x9F\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

TEST(ColorMarkup, ParsesOnlyWhenEnabledAndKeepsMalformedTagsLiteral) {
  const Color base = Color::white();
  const Color red{1, 0, 0, 1};
  const Color green{0, 1, 0, 1};
  // Tags nest: a closing tag returns to the colour around it, so "d" is red again after the green
  // "c". An opening tag that does not parse stays in the text, and so does its closing tag, as
  // there is nothing to close. A tag left open colours the rest of the text.
  struct Case {
    std::string in;
    bool markup;
    std::vector<ColoredSpan> out;
  } cases[] = {
      {"<color=#FF0000>hi</color> x", false, {{U"<color=#FF0000>hi</color> x", base}}},
      {"<color=#FF0000>hi</color> x", true, {{U"hi", red}, {U" x", base}}},
      {"a<color=#ff0000>b<color=#00FF00>c</color>d</color>e", true,
       {{U"a", base}, {U"b", red}, {U"c", green}, {U"d", red}, {U"e", base}}},
      {"<color=#XYZ>t</color>", true, {{U"<color=#XYZ>t", base}, {U"</color>", base}}},
      {"</color>t", true, {{U"</color>t", base}}},
      {"<color=#FF0000>open", true, {{U"open", red}}},
      {"<b>x</b>", true, {{U"<b>x</b>", base}}},
  };
  for (const Case& c : cases) {
    auto spans = ParseColorMarkup(c.in, c.markup, base);
    // Adjacent spans of the same colour are one span.
    std::vector<ColoredSpan> merged;
    for (auto& s : spans) {
      if (!merged.empty() && merged.back().color == s.color) merged.back().text += s.text;
      else merged.push_back(s);
    }
    // The expected spans are merged the same way, so a row passes wherever the parser cuts text of
    // one colour. The two base-coloured spans of the #XYZ row compare as one.
    std::vector<ColoredSpan> expected;
    for (auto& s : c.out) {
      if (!expected.empty() && expected.back().color == s.color) expected.back().text += s.text;
      else expected.push_back(s);
    }
    EXPECT_EQ(merged, expected) << c.in;
  }
}

TEST(ColorMarkup, AlphaOfTheTextMultipliesTheTagColour) {
  auto spans = ParseColorMarkup("<color=#FF000080>x</color>", true, Color(1, 1, 1, 0.5f));
  ASSERT_EQ(spans.size(), 1u);
  // The tag's alpha 0x80 is 128 of 255, and the text's own alpha halves it to about 0.251.
  EXPECT_NEAR(spans[0].color.a, 0.5f * 128.0f / 255.0f, 1e-4f);
}

class FixedMetricText : public ::testing::Test {
 protected:
  void SetUp() override { FontLibrary::Instance().SetDisabledForTesting(true); }
  void TearDown() override { FontLibrary::Instance().SetDisabledForTesting(false); }
};

TEST_F(FixedMetricText, UsesHalfSizeAdvanceAndOnePointTwoLineHeight) {
  TextStyle s;
  s.fontSize = 20;
  EXPECT_EQ(PreferredTextSize("abcd", s), (Vector2{40, 24}));
  EXPECT_EQ(PreferredTextSize("ab\nabcdef", s), (Vector2{60, 48}));
  EXPECT_EQ(PreferredTextSize("", s), (Vector2{0, 0}));
  // Markup tags take no room when parsed, all their characters when not.
  s.markup = true;
  EXPECT_EQ(PreferredTextSize("<color=#FF0000>ab</color>", s).x, 20);
  s.markup = false;
  // The opening tag has 15 characters, "ab" 2 and the closing tag 8: 25 * 10 = 250.
  EXPECT_EQ(PreferredTextSize("<color=#FF0000>ab</color>", s).x, 250);
}

TEST_F(FixedMetricText, WrapsAtSpacesAndBreaksLongWords) {
  TextStyle s;
  s.fontSize = 10;  // 5 per character
  // A width of 40 holds 8 characters, so "aaa bbb" (35) fits and "ccc" moves down; the space at
  // the break counts in neither line. Comparing the whole list of widths checks the number of
  // lines too.
  struct Case {
    std::string text;
    float width;
    std::vector<float> lineWidths;
  } cases[] = {
      {"aaa bbb ccc", 40, {35, 15}},      // "aaa bbb" fits in 40
      {"aaaaaaaaaa", 20, {20, 20, 10}},   // one long word broken between characters
      {"aa\n\nbb", 100, {10, 0, 10}},     // empty line kept
      {"ab   ", 10, {10}},                // trailing spaces hang
  };
  for (const Case& c : cases) {
    TextLayout l = LayoutText(c.text, s, c.width);
    std::vector<float> widths;
    for (auto& line : l.lines) widths.push_back(line.width);
    EXPECT_EQ(widths, c.lineWidths) << c.text;
  }
}

TEST_F(FixedMetricText, CjkAndThaiBreakBetweenAnyCharacters) {
  TextStyle s;
  s.fontSize = 10;
  TextLayout zh = LayoutText("中文字符测试", s, 10);  // two characters a line
  ASSERT_EQ(zh.lines.size(), 3u);
  for (auto& line : zh.lines) EXPECT_EQ(line.width, 10);
  TextLayout th = LayoutText("สวัสดีครับ", s, 20);
  EXPECT_GE(th.lines.size(), 2u);
  for (auto& line : th.lines) EXPECT_LE(line.width, 20);
  // Without wrapping the width is ignored.
  s.wrap = false;
  EXPECT_EQ(LayoutText("中文字符测试", s, 20).lines.size(), 1u);
}

// The text of `key` in the column `language` of the game's table.
std::string TableText(const std::string& key, const std::string& language) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/assets/Localizations/localization.tsv");
  std::string line, cell;
  std::getline(in, line);
  std::vector<std::string> header;
  for (std::stringstream hs(line); std::getline(hs, cell, '\t');) header.push_back(cell);
  // A language missing from the header gives header.size(), an index past its last column.
  size_t column = std::find(header.begin(), header.end(), language) - header.begin();
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    for (std::stringstream ls(line); std::getline(ls, cell, '\t');) cells.push_back(cell);
    // getline yields no cell after a trailing tab, so a row can be shorter than the header; the
    // size check keeps the index inside the row.
    if (!cells.empty() && cells[0] == key && column < cells.size()) return cells[column];
  }
  // ADD_FAILURE marks the test failed but carries on, so it can be used in a function that returns
  // a value, which the fatal ASSERT macros cannot.
  ADD_FAILURE() << "no text " << key << " in " << language;
  return {};
}

// Joins the runs of each line in order and drops trailing spaces, which may hang at a break.
std::vector<std::string> LineTexts(const TextLayout& l) {
  std::vector<std::string> out;
  for (const TextLine& line : l.lines) {
    std::string t;
    for (const GlyphRun& r : line.runs) t += r.utf8;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out.push_back(t);
  }
  return out;
}

std::string WithoutSpaces(std::string t) {
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  return t;
}

// The override has to call the base TearDown itself, or the fonts would stay disabled for the
// tests that follow.
class LanguageText : public FixedMetricText {
 protected:
  void TearDown() override {
    SetTextLanguage("");
    FixedMetricText::TearDown();
  }
  // Wraps `text` at each width (10-unit font: 5 units a character) and checks that no text is
  // lost, no line is empty, and that every word of `words` in the text stays on one line.
  static void ExpectWordsKept(const std::string& text, const std::vector<std::string>& words,
                              std::initializer_list<float> widths) {
    TextStyle s;
    s.fontSize = 10;
    for (float w : widths) {
      std::vector<std::string> lines = LineTexts(LayoutText(text, s, w));
      // A text that fits on one line would prove nothing about breaks, so each width must be
      // narrow enough to wrap it.
      EXPECT_GE(lines.size(), 2u) << text << " at " << w;
      std::string joined;
      for (const std::string& l : lines) {
        EXPECT_FALSE(l.empty()) << text << " at " << w;
        joined += l;
      }
      // Spaces at a break are gone from the lines, so both sides are compared without any.
      EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(text)) << w;
      for (const std::string& word : words) {
        // One word list serves several texts; words that a text does not contain are passed over.
        if (text.find(word) == std::string::npos) continue;
        bool whole = std::any_of(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(word) != std::string::npos; });
        EXPECT_TRUE(whole) << word << " split in " << text << " at " << w;
      }
    }
  }
};

TEST_F(LanguageText, JapaneseBreaksBetweenPhrases) {
  SetTextLanguage("ja");
  const std::vector<std::string> words = {"トロフィーロード", "アリーナ", "報酬", "獲得", "ポリシー",
                                          "データ", "広告", "ゲーム", "無料"};
  for (const char* key : {"vip_description", "gdpr_message", "wheel_hint"})
    ExpectWordsKept(TableText(key, "Japanese"), words, {50, 70, 90});
  // A phrase longer than the line breaks between its words, else by the strict rules: no line
  // starts with a prolonged sound mark or a small kana.
  TextStyle s;
  s.fontSize = 10;
  // At 30 six characters fit, so each title splits between its two words. At 15 three fit, yet the
  // first line stops at "ラッ", since taking "キ" would leave "ー" to start the next; "ルー" stops early
  // to keep "ッ" off a line start.
  struct Case {
    const char* key;
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      {"wheel_title", 30, {"ラッキー", "ルーレット"}},
      {"bronze_league_name", 30, {"ブロンズ", "リーグ"}},
      {"trophy_road_title", 30, {"トロフィー", "ロード"}},
      {"wheel_title", 15, {"ラッ", "キー", "ルー", "レット"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineTexts(LayoutText(TableText(c.key, "Japanese"), s, c.width)), c.lines) << c.key << " " << c.width;
}

TEST_F(LanguageText, ThaiBreaksBetweenDictionaryWords) {
  SetTextLanguage("th");
  TextStyle s;
  s.fontSize = 10;
  // Each of the two words fits in 25 but both together do not, and no space marks the place to
  // break.
  EXPECT_EQ(LineTexts(LayoutText(TableText("wheel_title", "Thai"), s, 25)),
            (std::vector<std::string>{"วงล้อ", "นำโชค"}));
  const std::vector<std::string> words = {"ข้อมูล", "โฆษณา", "นโยบาย", "ยอมรับ", "ตรวจสอบ", "เชื่อมต่อ",
                                          "วันที่", "ครั้ง"};
  for (const char* key : {"gdpr_message", "daily_bonus_error", "wheel_hint"})
    ExpectWordsKept(TableText(key, "Thai"), words, {60, 100});
}

TEST_F(LanguageText, KoreanKeepsItsWordsWhole) {
  SetTextLanguage("ko");
  for (const char* key : {"gdpr_message", "daily_bonus_error", "vip_description"}) {
    std::string text = TableText(key, "Korean");
    std::vector<std::string> words;
    std::string word;
    // Splitting at whitespace puts every word of the text on the list, so no break inside a word
    // goes unnoticed.
    for (std::stringstream ws(text); ws >> word;) words.push_back(word);
    ExpectWordsKept(text, words, {80, 120});
  }
}

TEST_F(FixedMetricText, AlignmentPlacesLinesInTheRectangle) {
  TextStyle s;
  s.fontSize = 10;  // line "ab" is 10 wide, 12 high
  TextLayout l = LayoutText("ab", s);
  Rect r{100, 200, 50, 30};
  // Y grows downwards. The free space is 50 - 10 = 40 across and 30 - 12 = 18 down: centring adds
  // half of it (120, 209), right and lower anchors all of it (140, 218).
  struct Case {
    TextAnchor a;
    Vector2 origin;
  } cases[] = {
      {TextAnchor::UpperLeft, {100, 200}},    {TextAnchor::UpperCenter, {120, 200}},
      {TextAnchor::UpperRight, {140, 200}},   {TextAnchor::MiddleCenter, {120, 209}},
      {TextAnchor::LowerLeft, {100, 218}},    {TextAnchor::LowerRight, {140, 218}},
  };
  for (const Case& c : cases) EXPECT_EQ(l.LineOrigin(0, r, c.a), c.origin) << static_cast<int>(c.a);
}

TEST(FontText, PreferredWidthGrowsWithTheTextAndFallsBackPerGlyph) {
  FontLibrary& lib = FontLibrary::Instance();
  if (!lib.Available()) GTEST_SKIP() << "no fonts installed";
  TextStyle s;
  s.fontSize = 24;
  float w1 = PreferredTextSize("Play", s).x;
  float w2 = PreferredTextSize("Play now", s).x;
  float w3 = PreferredTextSize("Play now, hero", s).x;
  EXPECT_GT(w1, 0);
  EXPECT_LT(w1, w2);
  EXPECT_LT(w2, w3);
  // A bigger font is wider.
  TextStyle big = s;
  big.fontSize = 48;
  // Asks for 1.8 times the width instead of exactly double, as hinting and rounding can keep glyph
  // widths from scaling evenly.
  EXPECT_GT(PreferredTextSize("Play", big).x, w1 * 1.8f);
  // Latin, Chinese and Thai land in different faces when the fonts are there.
  int latin = lib.FaceFor(U'A');
  EXPECT_EQ(latin, 0);
  EXPECT_EQ(lib.FaceFor(U'Ж'), latin);
  // With fewer than three faces the scripts may have to share one, so the checks for separate
  // faces are left out.
  if (lib.FaceFiles().size() >= 3) {
    EXPECT_NE(lib.FaceFor(U'中'), latin);
    EXPECT_NE(lib.FaceFor(U'ส'), latin);
    TextLayout mixed = LayoutText("Hi 中文 สวัสดี", s);
    ASSERT_EQ(mixed.lines.size(), 1u);
    EXPECT_GE(mixed.lines[0].runs.size(), 3u);
  }
}

TEST(FontText, MeasuresTheShapedTextTheWayItIsDrawn) {
  FontLibrary& lib = FontLibrary::Instance();
  if (!lib.Available()) GTEST_SKIP() << "no fonts installed";
  TextStyle s;
  s.fontSize = 22;
  // Ligatures ("fi", "ffi") are narrower than their letters one by one.
  const std::string text = "fi fl ffi office";
  TextLayout l = LayoutText(text, s);
  ASSERT_EQ(l.lines.size(), 1u);
  // The comparisons below use the first run alone, so it has to hold the whole text.
  ASSERT_EQ(l.lines[0].runs.size(), 1u);
  const GlyphRun& run = l.lines[0].runs[0];
  float oneByOne = 0;
  // Adds up the advances of single characters, without shaping; the measured width must be more
  // than one unit less.
  for (char32_t cp : DecodeUtf8(text)) oneByOne += lib.Advance(run.face, cp, s.fontSize);
  EXPECT_LT(l.width, oneByOne - 1);
  // The text library, told the run's script, draws it as wide as measured.
  TTF_Font* font = lib.Font(run.face, 22);
  ASSERT_NE(font, nullptr);
  // The script is a four-letter tag packed into an integer with the first letter in the top byte;
  // the final 0 ends the string for the C call.
  const char tag[5] = {static_cast<char>(run.script >> 24), static_cast<char>(run.script >> 16),
                       static_cast<char>(run.script >> 8), static_cast<char>(run.script), 0};
  EXPECT_STREQ(tag, "Latn");
  TTF_SetFontScriptName(font, tag);
  int w = 0, h = 0;
  ASSERT_EQ(TTF_SizeUTF8(font, run.utf8.c_str(), &w, &h), 0);
  // TTF_SizeUTF8 reports whole pixels, hence the tolerance of one.
  EXPECT_NEAR(static_cast<float>(w), run.width, 1.0f);
}

TEST(FontText, WrappedLinesFitTheWidth) {
  if (!FontLibrary::Instance().Available()) GTEST_SKIP() << "no fonts installed";
  TextStyle s;
  s.fontSize = 20;
  // Only the English text has spaces; the Chinese and Thai ones must find their breaks elsewhere.
  const std::string texts[] = {"The quick brown fox jumps over the lazy dog again and again",
                               "每日任务完成后可以领取奖励，记得每天回来看看", "ภารกิจประจำวันเสร็จสมบูรณ์แล้ว"};
  for (const std::string& t : texts) {
    TextLayout l = LayoutText(t, s, 150);
    EXPECT_GE(l.lines.size(), 2u) << t;
    for (auto& line : l.lines) EXPECT_LE(line.width, 150.0f + 0.01f) << t;
    EXPECT_NEAR(PreferredTextHeight(t, s, 150), l.height, 1e-3f);
    // PreferredTextSize is given no width to wrap at, so it measures a single line, and the
    // wrapped layout must be taller.
    EXPECT_GT(l.height, PreferredTextSize(t, s).y);
  }
}

}  // namespace
}  // namespace eng
