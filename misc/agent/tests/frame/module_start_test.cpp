// Where the module's start looks for the scroll-bar skin.
#include <gtest/gtest.h>

#include <utility>

#include "frame/module_start.h"

using namespace Qt::StringLiterals;

namespace {

// Checks that the skin path comes from replacing the program folder's last component, so a
// trailing separator makes no difference, and that backslashes come out as forward slashes.
TEST(ModuleStart, TheScrollBarSkinLiesBesideTheProgramFolder) {
  const std::pair<QString, QString> cases[] = {
      {u"/opt/zv/Bin"_s, u"/opt/zv/Skin/public/scrollbar/sbskin.bmp"_s},
      {u"/opt/zv/Bin/"_s, u"/opt/zv/Skin/public/scrollbar/sbskin.bmp"_s},
      {u"C:\\ZV\\Bin\\"_s, u"C:/ZV/Skin/public/scrollbar/sbskin.bmp"_s},
  };
  for (const auto& [program, skin] : cases)
    EXPECT_EQ(sundrix::ScrollBarSkinPath(program), skin) << program.toStdString();
}

}  // namespace
