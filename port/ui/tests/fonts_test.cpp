// Chinese text takes the Simplified Chinese glyph forms whatever the process's locale: the
// Chinese face names the windows ask for, and any other face's fallback, become the face
// fontconfig matches for zh-cn.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include "port/ui/fonts.h"
#include "port/ui/gdi.h"

namespace {

// Characters whose Simplified Chinese and Japanese forms differ.
const QString kSample = QStringLiteral("直骨角");

QImage drawn(const QFont& font) {
  QImage image(160, 56, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignCenter, kSample);
  return image;
}

QFont face(const QString& family) {
  QFont font(family);
  font.setPixelSize(40);
  return font;
}

TEST(ChineseFonts, NamedChineseFacesAndOtherFacesDrawSimplifiedForms) {
  const QString simplified = port::ui::SimplifiedChineseFamily();
  const QString japanese = QStringLiteral("Noto Sans CJK JP");
  if (simplified != QStringLiteral("Noto Sans CJK SC") || !QFontDatabase::hasFamily(japanese))
    GTEST_SKIP() << "needs the Noto CJK faces";
  const QImage expected = drawn(face(simplified));
  ASSERT_NE(expected, drawn(face(japanese)));  // the sample tells the two forms apart

  for (const char16_t* name : {u"宋体", u"微软雅黑", u"SimSun", u"Arial"}) {
    CFont font;
    ASSERT_TRUE(
        font.CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, QString::fromUtf16(name)));
    EXPECT_EQ(drawn(font.GetQFont()), expected) << QString::fromUtf16(name).toStdString();
  }
}

}  // namespace
