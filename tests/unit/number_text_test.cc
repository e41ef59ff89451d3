/*
 * Checks how text becomes a 32-bit integer in two ways, rounded or taken down to its integer part,
 * and how a count is written with commas. One table feeds the same text to both parsers, so a row
 * shows where they agree and where they part. An empty optional stands for text that is refused.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace rindova {
namespace {

struct NumberCase {
  const char* text;
  std::optional<std::int32_t> rounded;  // parseInt32
  std::optional<std::int32_t> integer;  // parseIntegerPart
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, ParsesAsTheSizeBoxesAndTheSettingsDo) {
  const auto& c = GetParam();
  EXPECT_EQ(parseInt32(c.text), c.rounded) << c.text;
  EXPECT_EQ(parseIntegerPart(c.text), c.integer) << c.text;
}

// Fractions tell the parsers apart: 3.5 rounds to 4 but has the integer part 3, and -0.5 rounds to
// 0 but goes down to -1, not towards zero. Text counts whole or not at all, so 12abc is not read
// as 12. 4294967296 is 2^32 and must be refused, not wrapped to 0.
INSTANTIATE_TEST_SUITE_P(Table, NumberTextTest,
                         ::testing::Values(NumberCase{"10", 10, 10}, NumberCase{" 10 ", 10, 10},
                                           NumberCase{"2.5", 2, 2},  // ties to even
                                           NumberCase{"3.5", 4, 3}, NumberCase{"1.9", 2, 1},
                                           NumberCase{"-0.5", 0, -1}, NumberCase{"+7", 7, 7},
                                           NumberCase{"1,000", 1000, 1000},
                                           NumberCase{"1e3", 1000, 1000},
                                           NumberCase{"9999999", 9999999, 9999999},
                                           NumberCase{"", std::nullopt, std::nullopt},
                                           NumberCase{"abc", std::nullopt, std::nullopt},
                                           NumberCase{"12abc", std::nullopt, std::nullopt},
                                           NumberCase{"1e", std::nullopt, std::nullopt},
                                           NumberCase{"-", std::nullopt, std::nullopt},
                                           NumberCase{",5", std::nullopt, std::nullopt},
                                           NumberCase{"4294967296", std::nullopt, std::nullopt}),
                         [](const auto& row) { return testing::caseName(row.param.text); });

TEST(FormatCount, GroupsByThreesWithoutPadding) {
  EXPECT_EQ(formatCount(0), "0");
  EXPECT_EQ(formatCount(999), "999");
  EXPECT_EQ(formatCount(1234), "1,234");
  EXPECT_EQ(formatCount(1234567), "1,234,567");
}

}  // namespace
}  // namespace rindova
