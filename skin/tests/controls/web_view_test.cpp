/*
 * Exercises the web view through its host flags, its mouse handling and its navigation. Mouse
 * events are sent to the viewport of the text browser inside the page, so they take the same path
 * as a user's clicks through the view's filter. Navigation asks an overridable method first, and a
 * cancelled request loads nothing. Tests that send clicks wait until the parent window is exposed,
 * since positions and event delivery depend on it.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTextBrowser>

#include "controls_support.h"
#include "lookkit/web_view.h"

using namespace controls_test;

namespace {

class RecordingView : public CWYWebView {
 public:
  // Notes the address before deciding, so refused navigations are counted too. An address
  // containing "blocked" is cancelled; others go ahead.
  void OnBeforeNavigate2(const QString& url, DWORD, const QString&, const QByteArray&, const QString&,
                         BOOL* cancel) override {
    asked.push_back(url);
    *cancel = url.contains(QLatin1String("blocked")) ? TRUE : FALSE;
  }
  std::vector<QString> asked;
};

}  // namespace

// Counts the presses that reach a widget.
class PressCounter : public QObject {
 public:
  // Returning false lets the event continue, so counting doesn't change what the browser does.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    return false;
  }
  int presses = 0;
};

TEST(WebView, HostFlags) {
  CWYWebView view;
  DOCHOSTUIINFO info;
  ASSERT_EQ(view.OnGetHostInfo(&info), S_OK);
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwFlags, 0x4000Du);
  view.m_bNoScrollBars = false;
  view.OnGetHostInfo(&info);
  // With the flag cleared, bit 0x8 is replaced by 0x80 and the other bits stay: 0x4000D becomes
  // 0x40085.
  EXPECT_EQ(info.dwFlags, 0x40085u);
}

// Clicks on the page pass the view's message filter: right clicks and shift-clicks never
// reach the page, plain clicks do.
TEST(WebView, RightAndShiftClicksNeverReachThePage) {
  RecordingParent parent;
  CWYWebView view;
  ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &parent, 9));
  view.Page()->SetHtml(QStringLiteral("<p>page</p>"));
  auto* browser = view.Page()->Widget()->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.Widget()));
  PressCounter counter;
  // Qt runs the filter installed last first, so a count of 0 means the presses were stopped before
  // the viewport's own filters saw them.
  browser->viewport()->installEventFilter(&counter);
  const QPoint inside(20, 20);
  QTest::mousePress(browser->viewport(), Qt::RightButton, {}, inside);
  QTest::mouseRelease(browser->viewport(), Qt::RightButton, {}, inside);
  QTest::mousePress(browser->viewport(), Qt::LeftButton, Qt::ShiftModifier, inside);
  QTest::mouseRelease(browser->viewport(), Qt::LeftButton, Qt::ShiftModifier, inside);
  EXPECT_EQ(counter.presses, 0);
  // The plain click is the control case: without it, a counter that never worked would pass the
  // check for 0.
  QTest::mousePress(browser->viewport(), Qt::LeftButton, {}, inside);
  QTest::mouseRelease(browser->viewport(), Qt::LeftButton, {}, inside);
  EXPECT_EQ(counter.presses, 1);
}

// Double-clicks and right-clicks report the anchor under the pointer, or an empty address off
// the anchors.
TEST(WebView, DoubleAndRightClicksReportTheAnchorUnderThePointer) {
  RecordingParent parent;
  CWYWebView view;
  ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &parent, 9));
  std::vector<std::pair<char, QUrl>> reports;
  view.Page()->anchorDoubleClicked = [&](const QUrl& url) { reports.emplace_back('d', url); };
  view.Page()->anchorContextMenu = [&](const QUrl& url) { reports.emplace_back('r', url); };
  view.Page()->SetHtml(
      QStringLiteral("<p><a href=\"http://h.example/r?id=7\">RECORDRECORD</a></p>"
                     "<p style=\"margin-top:80px\">plain</p>"));
  auto* browser = view.Page()->Widget()->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.Widget()));
  QTextCursor found = browser->document()->find(QStringLiteral("RECORDRECORD"));
  ASSERT_FALSE(found.isNull());
  // The search leaves the word selected. Moving the cursor three characters in gives a point well
  // inside the link instead of on its edge.
  found.setPosition(found.selectionStart() + 3);
  const QPoint onAnchor = browser->cursorRect(found).center();
  // Five pixels above the bottom of the viewport, away from the link's line.
  const QPoint offAnchor(onAnchor.x(), browser->viewport()->height() - 5);
  const QUrl anchor(QStringLiteral("http://h.example/r?id=7"));
  QTest::mouseDClick(browser->viewport(), Qt::LeftButton, {}, onAnchor);
  QTest::mouseClick(browser->viewport(), Qt::RightButton, {}, onAnchor);
  QTest::mouseClick(browser->viewport(), Qt::RightButton, {}, offAnchor);
  // The double-click yields one report, although it is made of several mouse events. Right-clicks
  // are reported even though they don't reach the page, and the query part of the link is kept.
  EXPECT_EQ(reports, (std::vector<std::pair<char, QUrl>>{{'d', anchor}, {'r', anchor}, {'r', QUrl()}}));
}

TEST(WebView, NavigationAsksFirstAndALoadedPageStopsErasing) {
  RecordingParent parent;
  RecordingView view;
  ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &parent, 9));
  Pictures files;
  QFile page(files.path(QStringLiteral("page.html")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html><body><p>hello page</p></body></html>");
  // Closing writes the buffered text to disk before the view reads the file.
  page.close();

  // This page is never created. The request is refused first, so the view isn't subclassed yet;
  // that comes with the page loaded next.
  view.Navigate2(files.path(QStringLiteral("blocked.html")));
  EXPECT_FALSE(view.Subclassed());
  view.Navigate2(page.fileName());
  EXPECT_EQ(view.asked.size(), 2u);
  EXPECT_TRUE(view.Subclassed());
  EXPECT_TRUE(view.Page()->ToHtml().contains(QLatin1String("hello page")));

  view.OnEditSelectall();
  view.OnEditCopy();
  // The clipboard holds the visible text without markup, which shows that select all and copy act
  // on the loaded page.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello page"));
}
