/*
 * Checks a news ticker that hosts a web view and works through two timer ticks: the first loads
 * the configured address, the second makes the view visible. A manual clock drives the ticks, and
 * fake pages record navigations without any network. The same address rule is tested at three
 * points: the first load, navigations started by the page, and requests for a new window.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "lookkit/url_open.h"
#include "lookkit/web_view.h"
#include "panel/stock_market_msg_wnd.h"
#include "panel_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/fake_web_page.h"
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;

namespace {

class NewsTickerTest : public ::testing::Test {
 protected:
  NewsTickerTest() : main({}) {
    main.MoveWindow(0, 0, 300, 200);
    main.ShowWindow(SW_SHOW);
    // The ticker asks the core for its address under this name, so each test can change it before
    // the first tick.
    core->texts[u"GetScrollNewsUrl"_s] = u"http://news.example/scroll.html"_s;
  }
  // The page can be fetched only after Create, because creating the ticker makes the view that
  // owns it.
  void start() {
    ASSERT_TRUE(ticker.Create(CRect(0, 0, 260, 47), &main));
    ticker.StartTimer();
    page = pages.lastPage();
    ASSERT_NE(page, nullptr);
  }

  testing_support::ScopedManualClock timers;
  testing_ui::FakeWebPages pages;
  std::shared_ptr<panel_test::FakeCore> core = std::make_shared<panel_test::FakeCore>();
  testing_ui::RecordingWindow main;
  CStockMarketMsgWnd ticker{core};
  testing_ui::FakeWebPage* page = nullptr;
};

TEST_F(NewsTickerTest, LoadsThePageAtTheFirstTickAndShowsItAtTheSecond) {
  start();
  CRect view;
  ticker.View()->GetWindowRect(&view);
  ticker.ScreenToClient(&view);
  // The view keeps a margin of 4 on each side: a ticker of 260 by 47 gives right 256 and bottom
  // 43.
  EXPECT_EQ(view, CRect(4, 4, 256, 43));
  EXPECT_FALSE(ticker.View()->GetStyle() & WS_VISIBLE);

  // Other timers of the window do not count.
  ticker.SendMessage(WM_TIMER, 7, 0);
  EXPECT_EQ(ticker.Ticks(), 0);

  // The tick period is 2000 ms, so nothing may load at 1999 and the load comes one millisecond
  // later.
  timers->advance(1999);
  EXPECT_TRUE(page->navigations.empty());
  timers->advance(1);
  EXPECT_EQ(page->navigations, std::vector<QUrl>{QUrl(u"http://news.example/scroll.html"_s)});
  EXPECT_FALSE(ticker.View()->GetStyle() & WS_VISIBLE);
  timers->advance(2000);
  EXPECT_TRUE(ticker.View()->GetStyle() & WS_VISIBLE);
  timers->advance(10000);
  // Another 10000 ms would hold five more periods, but the count stays at 2 and the page is not
  // loaded again.
  EXPECT_EQ(ticker.Ticks(), 2);
  EXPECT_EQ(page->navigations.size(), 1u);

  ticker.MoveWindow(0, 0, 200, 47);
  ticker.View()->GetWindowRect(&view);
  ticker.ScreenToClient(&view);
  EXPECT_EQ(view, CRect(4, 4, 196, 43));
}

TEST_F(NewsTickerTest, OnlyWebAddressesLoadOrOpen) {
  const struct {
    QString address;
    bool loads;
  } cases[] = {
      {u"https://news.example/a"_s, true},
      {u"file:///etc/passwd"_s, false},
      {u"javascript:alert(1)"_s, false},
      {u"ftp://news.example/a"_s, false},
      {{}, false},
  };
  std::vector<QUrl> opened;
  // The opener is shared by the whole process; the previous one is kept and put back after the
  // loop so later tests are not affected.
  const auto previous = lookkit::SetUrlOpener([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    // Each case needs a new ticker, because a ticker loads just once, at its first tick.
    CStockMarketMsgWnd other(core);
    core->texts[u"GetScrollNewsUrl"_s] = c.address;
    ASSERT_TRUE(other.Create(CRect(0, 60, 260, 107), &main));
    other.StartTimer();
    testing_ui::FakeWebPage* own = pages.lastPage();
    // Covers both ticks, at 2000 and 4000 ms.
    timers->advance(4000);
    EXPECT_EQ(own->navigations.size(), c.loads ? 1u : 0u);
    // The view shows at the second tick whatever the address.
    EXPECT_TRUE(other.View()->GetStyle() & WS_VISIBLE);

    // The page's own navigations and its new windows follow the same rule.
    ASSERT_TRUE(own->beforeNavigate);
    EXPECT_EQ(own->beforeNavigate(QUrl(c.address)), c.loads);
    opened.clear();
    own->newWindowRequested(QUrl(c.address));
    EXPECT_EQ(opened.size(), c.loads ? 1u : 0u);
  }
  lookkit::SetUrlOpener(previous);
}

}  // namespace
