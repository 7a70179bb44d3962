/*
 * Tests the web control in two layers. The HtmlRulesTest cases check the plain rules for statuses,
 * retry addresses and clicks without a window. HtmlCtrlTest then drives a real control over a fake
 * page: the test plays the engine by calling complete, fail or follow, and checks the page's
 * recorded navigations and the messages the owner window received.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

#include "lookkit/url_open.h"
#include "testing/ui/fake_web_page.h"
#include "testing/ui/recording_window.h"
#include "widgetry/html_ctrl.h"
#include "widgetry/html_rules.h"
#include "widgetry/messages.h"

using namespace Qt::StringLiterals;
using namespace widgetry;

namespace {

TEST(HtmlRulesTest, WhichStatusesShowTheErrorPage) {
  struct Case {
    long status;
    bool shows;
  };
  // Pairs of neighbours pin down the edges: 99 and 506 lie just outside the range that shows the
  // page, 100 and 505 just inside. Of the large codes only the listed ones count, so one more of
  // the same form must answer false.
  const Case cases[] = {{99, false},
                        {100, true},
                        {404, true},
                        {505, true},
                        {506, false},
                        {INET_E_INVALID_URL, true},
                        {INET_E_CANNOT_CONNECT, true},
                        {INET_E_RESOURCE_NOT_FOUND, true},
                        {INET_E_CONNECTION_TIMEOUT, true},
                        {long(0x800C0003), false},
                        {0, false}};
  // The status is printed in hexadecimal to tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(ShowsErrorPage(c.status), c.shows) << std::hex << c.status;
}

TEST(HtmlRulesTest, EngineFailuresBecomeStatuses) {
  // An HTTP failure keeps its own number. The others are mapped by their kind, and the engine's
  // negative code does not come through.
  EXPECT_EQ(NavigateErrorStatus({LoadFailure::Http, 503}), 503);
  EXPECT_EQ(NavigateErrorStatus({LoadFailure::Refused, -102}), INET_E_CANNOT_CONNECT);
  EXPECT_EQ(NavigateErrorStatus({LoadFailure::UnknownHost, -105}), INET_E_RESOURCE_NOT_FOUND);
  EXPECT_EQ(NavigateErrorStatus({LoadFailure::TimedOut, -7}), INET_E_CONNECTION_TIMEOUT);
  EXPECT_EQ(NavigateErrorStatus({LoadFailure::BadAddress, -300}), INET_E_INVALID_URL);
  // A failure of no known kind must become a status that shows no error page.
  EXPECT_FALSE(ShowsErrorPage(NavigateErrorStatus({LoadFailure::Other, -3})));
}

TEST(HtmlRulesTest, JumpAddresses) {
  EXPECT_TRUE(IsRetryAddress(u"file:///x/DORHtmlCtrlEx/jump.php?jtype=404"_s));
  EXPECT_TRUE(IsRetryAddress(u"http://a/jump.php?a=1&jtype=404"_s));
  // The type must match as a whole, so 4040 is not taken for 404. The page must also be jump.php,
  // while the parameter's place in the query does not matter.
  EXPECT_FALSE(IsRetryAddress(u"http://a/jump.php?jtype=4040"_s));
  EXPECT_FALSE(IsRetryAddress(u"http://a/jump.php?"_s));
  EXPECT_FALSE(IsRetryAddress(u"http://a/page.php?jtype=404"_s));
  EXPECT_EQ(JumpType(u"http://a/jump.php?jtype=12"_s), u"12"_s);
  // The numbers are mouse key flags: 5 is the left button with Shift, 13 adds Control, and 1 is
  // the left button alone.
  EXPECT_TRUE(SwallowsLeftClick(5));
  EXPECT_FALSE(SwallowsLeftClick(13));
  EXPECT_FALSE(SwallowsLeftClick(1));
}

// Reads the real skin page, since its link has to match what IsRetryAddress accepts; a changed
// link there would break the retry without any code changing.
TEST(HtmlRulesTest, TheShippedErrorPageOffersTheRetryLink) {
  const QString path = QString::fromUtf8(ZV_SKIN_SOURCE) + u"/DORHtmlCtrlEx/NormalErr.htm"_s;
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(u"jump.php?jtype=404"_s));
}

class HtmlCtrlTest : public ::testing::Test {
 protected:
  // The host must exist before the view, which is its child. Creating the view makes the fake
  // page, so lastPage is asked only afterwards.
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, u"Host"_s, {}, WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 1));
    view.SetMsgWnd(&owner);
    page = pages.lastPage();
    ASSERT_NE(page, nullptr);
  }
  // Picks the texts of one message kind, in the order of arrival.
  std::vector<QString> notices(UINT id) const {
    std::vector<QString> out;
    for (const auto& m : owner.messages)
      if (m.id == id) out.push_back(m.text);
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the fake pages, the host and the
  // owner are there before the view and outlive it.
  testing_ui::FakeWebPages pages;
  CWnd host;
  testing_ui::RecordingWindow owner{{kMsgBeforeNavigate, kMsgDocumentComplete},
                                    {kMsgBeforeNavigate, kMsgDocumentComplete}};
  CDORHtmlCtrlEx view;
  testing_ui::FakeWebPage* page = nullptr;
};

TEST_F(HtmlCtrlTest, ScrollBarsOffAndNoticesBeforeAndAfter) {
  // Checked before any navigation, so creating the view alone must turn the bars off.
  EXPECT_FALSE(page->scrollBars);
  view.Navigate2(u"http://127.0.0.1/reg.html"_s);
  page->complete();
  EXPECT_EQ(notices(kMsgBeforeNavigate), std::vector<QString>{u"http://127.0.0.1/reg.html"_s});
  EXPECT_EQ(notices(kMsgDocumentComplete), std::vector<QString>{u"http://127.0.0.1/reg.html"_s});
}

TEST_F(HtmlCtrlTest, AFailureShowsTheErrorPageAndItsRetryReturns) {
  view.Navigate2(u"http://127.0.0.1/reg.html"_s);
  page->fail(INET_E_CANNOT_CONNECT);
  // The first navigation is the address asked for, the second the error page put in its place.
  ASSERT_EQ(page->navigations.size(), 2u);
  EXPECT_TRUE(IsErrorPageAddress(page->navigations[1].toString()));
  EXPECT_EQ(view.FailedAddress(), u"http://127.0.0.1/reg.html"_s);
  // The retry link is cancelled and the failed address loads again.
  page->follow(QUrl(u"file:///skin/DORHtmlCtrlEx/jump.php?jtype=404"_s));
  // Three and not four: the retry link itself adds no navigation, only the reload of the failed
  // address does.
  ASSERT_EQ(page->navigations.size(), 3u);
  EXPECT_EQ(page->navigations[2], QUrl(u"http://127.0.0.1/reg.html"_s));
  // Other jump types load as ordinary addresses.
  page->follow(QUrl(u"http://127.0.0.1/jump.php?jtype=1"_s));
  EXPECT_EQ(page->navigations.size(), 4u);
}

TEST_F(HtmlCtrlTest, StatusesOutsideTheRulesAndAFailingErrorPageDoNotLoop) {
  view.Navigate2(u"http://127.0.0.1/a"_s);
  // Neither 506 nor 99 is in the showing range, so no second navigation may follow.
  page->fail(506);
  page->fail(99);
  EXPECT_EQ(page->navigations.size(), 1u);
  page->fail(500);
  ASSERT_EQ(page->navigations.size(), 2u);
  // 404 would normally show the error page. Here it must not, or a missing error page would load
  // itself without end.
  page->fail(404);  // the error page itself failed
  EXPECT_EQ(page->navigations.size(), 2u);
  // The error page's own failure must not replace the address that a retry needs.
  EXPECT_EQ(view.FailedAddress(), u"http://127.0.0.1/a"_s);
}

// With nothing to reload, the link is still cancelled, so the list of navigations stays empty.
TEST_F(HtmlCtrlTest, RetryWithoutAFailedAddressOnlyCancels) {
  page->follow(QUrl(u"http://127.0.0.1/jump.php?jtype=404"_s));
  EXPECT_TRUE(page->navigations.empty());
}

TEST_F(HtmlCtrlTest, NewWindowsOpenOnlyWebAddressesInTheBrowser) {
  std::vector<QUrl> opened;
  // The fake opener records addresses in place of starting a browser. It refers to a local list,
  // so the previous opener is put back before the assertions, where a failing one would leave the
  // test early.
  const auto previous = lookkit::SetUrlOpener([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  page->newWindowRequested(QUrl(u"https://127.0.0.1/x"_s));
  // File and script addresses come from page content and must not reach the opener.
  page->newWindowRequested(QUrl(u"file:///etc/passwd"_s));
  page->newWindowRequested(QUrl(u"javascript:alert(1)"_s));
  (void)lookkit::SetUrlOpener(previous);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(u"https://127.0.0.1/x"_s));
  // A request for a new window must not move the current page either.
  EXPECT_TRUE(page->navigations.empty());
}

TEST_F(HtmlCtrlTest, ClickFilters) {
  MSG msg;
  msg.hwnd = view.m_hWnd;
  msg.message = WM_LBUTTONDOWN;
  // Shift with a left click is swallowed, but adding Control lets it through, the same rule as
  // SwallowsLeftClick.
  msg.wParam = MK_LBUTTON | MK_SHIFT;
  EXPECT_TRUE(view.PreTranslateMessage(&msg));
  msg.wParam = MK_LBUTTON | MK_SHIFT | MK_CONTROL;
  EXPECT_FALSE(view.PreTranslateMessage(&msg));
  msg.message = WM_RBUTTONDOWN;
  msg.wParam = MK_RBUTTON;
  EXPECT_TRUE(view.PreTranslateMessage(&msg));
  // LPARAM holds the hit test in its low word and the mouse message in its high word. The answer
  // drops the right click without activating the window.
  EXPECT_EQ(view.SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN)), MA_NOACTIVATEANDEAT);
  view.OnEditCopy();
  // The copy command must reach the page as exactly one edit action.
  ASSERT_EQ(page->edits.size(), 1u);
  EXPECT_EQ(page->edits[0], lookkit::WebPage::Edit::Copy);
}

}  // namespace
