// Range-checked number reads and the nesting bound of the JSON layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Json.h"

using namespace eng;

namespace {
enum class Small : int8_t { A = 0, B = 1 };
struct Numbers {
  int i = 7;
  int64_t big = 7;
  uint32_t u = 7;
  float f = 7;
  double d = 7;
  Small e = Small::A;
  std::vector<int> list;
  std::vector<std::vector<int>> lists;
  std::map<std::string, int> dict;
  KV_JSON(Numbers, i, big, u, f, d, e, list, lists, dict)
};

std::string nested(int depth, const std::string& inner = "") {
  return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}
}  // namespace

TEST(JsonNumbers, ValuesOutsideTheFieldAreRefusedNeverWrapped) {
  struct Case {
    const char* text;
    const char* key;  // the key the error names
  };
  const Case refused[] = {
      {R"({"i":4294967297})", "\"i\""},           // would wrap to 1
      {R"({"i":-2147483649})", "\"i\""},
      {R"({"i":1e300})", "\"i\""},                // float to int: undefined behaviour before
      {R"({"i":2.5})", "\"i\""},                  // a fraction in an integer field
      {R"({"big":1e30})", "\"big\""},             // would become INT64_MIN
      {R"({"big":9223372036854775808})", "\"big\""},
      {R"({"big":-9.3e18})", "\"big\""},
      {R"({"u":-1})", "\"u\""},
      {R"({"u":4294967296})", "\"u\""},
      {R"({"f":1e39})", "\"f\""},                 // beyond the largest float
      {R"({"e":300})", "\"e\""},                  // enum of 8 bits
      {R"({"list":[1,2,4294967297]})", "item 2"},  // inside a list
      {R"({"lists":[[1],[2,1e300]]})", "item 1"},
      {R"({"dict":{"a":1,"b":1e20}})", "\"b\""},
  };
  for (const Case& c : refused) {
    Numbers n;
    std::string err;
    EXPECT_FALSE(JsonTryReadText(c.text, n, &err)) << c.text;
    EXPECT_NE(err.find(c.key), std::string::npos) << c.text << " -> " << err;
    EXPECT_TRUE(err.find("out of range") != std::string::npos || err.find("not whole") != std::string::npos) << err;
  }
}

TEST(JsonNumbers, ValuesInsideTheFieldAreRead) {
  Numbers n;
  std::string err;
  ASSERT_TRUE(JsonTryReadText(
      R"({"i":-2147483648,"big":9223372036854775807,"u":4294967295,"f":3.4e38,"d":1e300,"e":1,)"
      R"("list":[5.0,-3],"lists":[[1,2],[]],"dict":{"k":2147483647}})",
      n, &err))
      << err;
  EXPECT_EQ(n.i, INT32_MIN);
  EXPECT_EQ(n.big, INT64_MAX);
  EXPECT_EQ(n.u, UINT32_MAX);
  EXPECT_FLOAT_EQ(n.f, 3.4e38f);
  EXPECT_EQ(n.d, 1e300);
  EXPECT_EQ(n.e, Small::B);
  EXPECT_EQ(n.list, (std::vector<int>{5, -3}));  // a whole float counts
  EXPECT_EQ(n.lists, (std::vector<std::vector<int>>{{1, 2}, {}}));
  EXPECT_EQ(n.dict.at("k"), INT32_MAX);
  // A refused read names the key and leaves nothing half-read in the list.
  Numbers m;
  m.list = {9};
  EXPECT_FALSE(JsonTryReadText(R"({"list":[1,"x"]})", m, &err));
  EXPECT_EQ(m.list, (std::vector<int>{9}));
}

TEST(JsonNesting, DeepTextIsRefusedBeforeParsingAndShallowTextIsRead) {
  std::string err;
  EXPECT_TRUE(JsonParse(nested(kJsonMaxDepth), &err)) << err;
  EXPECT_FALSE(JsonParse(nested(kJsonMaxDepth + 1), &err));
  EXPECT_NE(err.find("nested deeper"), std::string::npos);
  // The nesting that crashed every start: 75,000 levels inside a record, more keys after it.
  const std::string hostile = R"({"Skins":)" + nested(75000) + R"(,"PlayerName":"x"})";
  Numbers n;
  EXPECT_FALSE(JsonTryReadText(hostile, n, &err));
  // Brackets inside strings do not count; an unclosed text counts as far as it goes.
  EXPECT_EQ(JsonNestingDepth(R"({"a":"[[[[[[","b":["\"[[["]})"), 2);
  EXPECT_EQ(JsonNestingDepth(std::string(100000, '['), 10), 11);
  EXPECT_TRUE(JsonParse(R"({"s":")" + std::string(5000, '[') + R"("})"));
}
