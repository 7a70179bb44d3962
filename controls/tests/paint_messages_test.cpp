// The shared answers to paint messages: which messages they take, what they answer, and what
// they draw.
#include <gtest/gtest.h>

#include <QImage>

#include "fixture.h"
#include "port/ui/gdi.h"
#include "widgetry/paint_messages.h"

using namespace widgetry_test;

namespace {

TEST(PaintMessagesTest, PaintGoesToThePainterAndErasingDrawsNothing) {
  QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&image);
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    std::optional<LRESULT> answer;
    // The context the painter must have been given. Null covers both a painter that was not called
    // and one called with no context.
    CDC* painted;
  };
  // An answer of nullopt means the message is left to the caller, which differs from the 0 that
  // answers a paint.
  const Case cases[] = {
      {"paint", WM_PAINT, WPARAM(&dc), 0, &dc},
      {"paint without a context", WM_PAINT, 0, 0, nullptr},
      {"erase", WM_ERASEBKGND, WPARAM(&dc), TRUE, nullptr},
      {"other", WM_SIZE, WPARAM(&dc), std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    CDC* painted = nullptr;
    EXPECT_EQ(widgetry::AnswerPaintMessages(c.message, c.wParam, [&](CDC* into) { painted = into; }), c.answer)
        << c.name;
    EXPECT_EQ(painted, c.painted) << c.name;
  }
}

TEST(PaintMessagesTest, EraseWithFillsTheWholeClientAreaOnlyOnErase) {
  CWnd window;
  // The client area is 6 by 5 and the image 8 by 8, so a fill that ran past the client area would
  // show in the image.
  ASSERT_TRUE(window.CreateEx(0, u"Host"_s, {}, WS_POPUP, CRect(0, 0, 6, 5), nullptr, 0));
  QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  CDC dc(&image);
  EXPECT_EQ(widgetry::AnswerEraseWith(window, WM_PAINT, WPARAM(&dc), RGB(0, 0, 255)), std::nullopt);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));

  EXPECT_EQ(widgetry::AnswerEraseWith(window, WM_ERASEBKGND, WPARAM(&dc), RGB(0, 0, 255)), TRUE);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(5, 4), QColor(Qt::blue));
  // Right and bottom are exclusive: the fill covers x 0 to 5 and y 0 to 4, so (5, 4) is its last
  // pixel.
  EXPECT_EQ(image.pixelColor(6, 4), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

}  // namespace
