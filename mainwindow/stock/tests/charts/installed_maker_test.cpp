// The maker slots the stock part's links fill: empty until installed, one slot per maker type,
// the arguments handed on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "charts/installed_maker.h"

namespace {

using homedeck::stock::InstalledMaker;
using NumberMaker = std::function<std::unique_ptr<int>(int base, int offset)>;
using TextMaker = std::function<std::unique_ptr<char>()>;

TEST(InstalledMaker, MakesThroughTheInstalledMakerOnlyAndKeepsTypesApart) {
  EXPECT_EQ(InstalledMaker<NumberMaker>::Make(1, 2), nullptr);
  InstalledMaker<NumberMaker>::Install([](int base, int offset) { return std::make_unique<int>(base * 10 + offset); });
  const auto made = InstalledMaker<NumberMaker>::Make(4, 2);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(*made, 42);
  EXPECT_FALSE(InstalledMaker<TextMaker>::Get());
  EXPECT_EQ(InstalledMaker<TextMaker>::Make(), nullptr);

  InstalledMaker<NumberMaker>::Install({});
  EXPECT_FALSE(InstalledMaker<NumberMaker>::Get());
  EXPECT_EQ(InstalledMaker<NumberMaker>::Make(4, 2), nullptr);
}

}  // namespace
