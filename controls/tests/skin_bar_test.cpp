/*
 * Fits a scroll bar to a list's content and checks the returned flag, visibility, range, steps and
 * placement, then checks that the same bar hides again when the content shrinks.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWidget>

#include "widgetry/skin_bar.h"

namespace {

struct FitCase {
  int content;
  int page;
  bool shown;
};

// A page of 100 rows' pixels in a 200-pixel-wide list, stepping 18 a line.
TEST(SkinBar, FitsTheBarToContentTallerThanThePageByMoreThanOnePixel) {
  const FitCase cases[] = {{100, 100, false}, {101, 100, false}, {102, 100, true}, {350, 100, true}};
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.content);
    QWidget list;
    list.resize(200, 120);
    QScrollBar* bar = widgetry::CreateSkinBar(&list);
    EXPECT_EQ(widgetry::FitSkinBar(*bar, c.content, c.page, 18), c.shown);
    // The list is never shown, so isVisible() would be false in both cases; isVisibleTo() reads
    // the bar's own state.
    EXPECT_EQ(bar->isVisibleTo(&list), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(bar->maximum(), c.content - c.page);
    EXPECT_EQ(bar->pageStep(), c.page);
    EXPECT_EQ(bar->singleStep(), 18);
    // The bar is as tall as the page, 100, not the list's 120.
    EXPECT_EQ(bar->geometry(), QRect(200 - bar->width(), 0, bar->width(), c.page));
  }
}

TEST(SkinBar, HidesAShownBarOnceTheContentFits) {
  QWidget list;
  list.resize(200, 120);
  QScrollBar* bar = widgetry::CreateSkinBar(&list);
  ASSERT_TRUE(widgetry::FitSkinBar(*bar, 300, 100, 18));
  EXPECT_FALSE(widgetry::FitSkinBar(*bar, 90, 100, 18));
  EXPECT_FALSE(bar->isVisibleTo(&list));
}

}  // namespace
