// Pop-up tips: one pop-up per message id and show type, where the tip and the prompt stand,
// the link and close buttons, and the links of the text view.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

#include "frame/sundrix_classes.h"
#include "interfaces/im_center.h"
#include "lookkit/url_open.h"
#include "notice_fakes.h"
#include "notices/pop_tip_mgr.h"
#include "notices/pop_up_wnd.h"
#include "notices/sys_msg_tips.h"
#include "port/messages.h"
#include "port/ui/richedit.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"
#include "testing/ui/ui_core.h"

using namespace Qt::StringLiterals;
using namespace notices_test;
using namespace sundrix::notices;

namespace {

// Builds the notice most tests show. A null url leaves "strUrl" out altogether, while an empty but
// non-null string would still store an entry.
ComPtr<IBaseData> Notice(DWORD id, BYTE showType, const QString& url = u"https://zorvik.example/n"_s) {
  ComPtr<IBaseData> notice = NewData();
  notice->SetDword(u"dwMsgID", id);
  notice->SetByte(u"cShowType", showType);
  // CSysMsgTip gives this value back through MsgKind(), which the test of a single tip object
  // checks.
  notice->SetByte(u"cMsgType", 3);
  notice->SetStr(u"strTitle", u"系统公告");
  notice->SetStr(u"strMsg", u"今晚八点直播");
  if (!url.isNull()) notice->SetStr(u"strUrl", BaseData::Wide(url));
  return notice;
}

// Returns null for a null tip, a failed call, a tip without a window, or a window of another
// class. Tests can therefore use it both to fetch the window and to prove that it is gone.
CPopUpWnd* WindowOf(ISysMsgTip* tip) {
  HWND handle = nullptr;
  if (!tip || FAILED(tip->GetTipWnd(&handle)) || !handle) return nullptr;
  return dynamic_cast<CPopUpWnd*>(CWnd::FromHandle(handle));
}

CRect ScreenRect(CWnd* window) {
  CRect rect;
  window->GetWindowRect(&rect);
  return rect;
}

// Gives a control's place in its parent's client area, so expected positions do not depend on
// where the window stands. The id must exist in the parent, because the result of GetDlgItem is
// used unchecked.
CRect ChildRect(CWnd* parent, int id) {
  CRect rect;
  parent->GetDlgItem(id)->GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  return rect;
}

QString ViewText(CPopUpWnd* window) { return window->View().Browser()->toPlainText(); }

// Runs the real pop-up manager with a hand-driven clock and a URL opener that only records, so
// slides and delayed closing are stepped exactly and no browser is started.
class PopTipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    services.add(uuidof<IHomedeckMgr>(), static_cast<IHomedeckMgr*>(homedeck.get()));
    services.add(uuidof<IPopTipMgr>(), static_cast<IPopTipMgr*>(manager.get()));
    manager->SetServiceSource(services.source());
    // The opener is shared by the whole process, and this one captures the fixture. TearDown has
    // to put the previous one back, or a later call would reach a destroyed object.
    previousOpener = lookkit::SetUrlOpener([this](const QUrl& url) {
      opened.push_back(url.toString());
      return true;
    });
  }
  void TearDown() override {
    lookkit::SetUrlOpener(previousOpener);
    // Windows that closed themselves are deleted once their own handling is over.
    QCoreApplication::processEvents();
  }

  // Hands back whatever the manager wrote, also when a failure is expected, so refused requests
  // can be checked for a null tip.
  ComPtr<ISysMsgTip> show(DWORD id, BYTE showType, HRESULT expected = S_OK) {
    ComPtr<ISysMsgTip> tip;
    EXPECT_EQ(manager->ShowPopTip(Notice(id, showType).get(), tip.Put()), expected);
    return tip;
  }

  // Declared first, so the manual clock is in place before the core and the manager are built and
  // is removed only after they are gone.
  testing_support::ScopedManualClock timers;
  testing_ui::UiCore core{kSelf};
  ServiceTable services;
  ComPtr<FakeHomedeck> homedeck = FakeHomedeck::Make();
  ComPtr<CDORPopTipMgr> manager = CDORPopTipMgr::Make();
  std::vector<QString> opened;
  std::function<bool(const QUrl&)> previousOpener;
};

TEST_F(PopTipsTest, OnePopUpPerMessageIdAndShowType) {
  const auto first = show(7, 1);
  CPopUpWnd* window = WindowOf(first.get());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(ViewText(window), u"今晚八点直播"_s);

  // The same key raises the open pop-up and applies nothing again.
  const auto again = show(7, 1);
  // The caller gets the existing object, not a second one for the same window. The unchanged text
  // below shows that the notice was not appended again.
  EXPECT_EQ(again.get(), first.get());
  EXPECT_EQ(WindowOf(again.get()), window);
  EXPECT_EQ(ViewText(window), u"今晚八点直播"_s);
  EXPECT_EQ(manager->Count(), 1u);

  // The same id as a prompt is a pop-up of its own.
  const auto prompt = show(7, 2);
  ASSERT_NE(WindowOf(prompt.get()), nullptr);
  // The manager's key is the pair of id and show type, so (7, 1) and (7, 2) exist side by side.
  EXPECT_NE(WindowOf(prompt.get()), window);
  EXPECT_EQ(manager->Count(), 2u);

  // Other show types and null notices are refused and change nothing.
  EXPECT_EQ(show(8, 3, E_FAIL), nullptr);
  EXPECT_EQ(show(8, 0, E_FAIL), nullptr);
  ComPtr<ISysMsgTip> none;
  EXPECT_EQ(manager->ShowPopTip(nullptr, none.Put()), E_FAIL);
  EXPECT_EQ(manager->Count(), 2u);

  // A pop-up whose window went away without the manager is handed out, but cannot be raised.
  WindowOf(prompt.get())->DestroyWindow();
  // The window was destroyed behind the manager's back, so its entry for (7, 2) is still there.
  // ShowPopTip finds it, returns E_FAIL because there is no window to raise, and still hands out
  // the old object.
  ComPtr<ISysMsgTip> windowless;
  EXPECT_EQ(manager->ShowPopTip(Notice(7, 2).get(), windowless.Put()), E_FAIL);
  EXPECT_EQ(windowless.get(), prompt.get());

  EXPECT_EQ(manager->ClosePopTip(99, 1), E_NOTFOUND);
  // Closing succeeds although the window is already gone, because the entry was still listed. The
  // second close finds no entry and returns E_NOTFOUND.
  EXPECT_EQ(manager->ClosePopTip(7, 2), S_OK);
  EXPECT_EQ(manager->ClosePopTip(7, 2), E_NOTFOUND);
  EXPECT_EQ(WindowOf(prompt.get()), nullptr);
  EXPECT_EQ(manager->Count(), 1u);
}

// A pop-up handed to another module keeps Sundrix loaded for as long as anyone holds it.
TEST_F(PopTipsTest, EveryPopUpHoldsTheModuleWhileItLives) {
  // Other objects may hold the module too, so the counts below are compared with this starting
  // value rather than with zero.
  const LONG before = sundrix::g_moduleLock.Count();
  auto tip = show(21, 1);
  auto prompt = show(21, 2);
  EXPECT_EQ(sundrix::g_moduleLock.Count(), before + 2);
  // Closing drops the manager's entry, but tip and prompt still hold the objects. The module count
  // falls only when both are reset.
  EXPECT_EQ(manager->ClosePopTip(21, 1), S_OK);
  EXPECT_EQ(manager->ClosePopTip(21, 2), S_OK);
  EXPECT_EQ(sundrix::g_moduleLock.Count(), before + 2);  // the caller still holds both
  tip.reset();
  prompt.reset();
  EXPECT_EQ(sundrix::g_moduleLock.Count(), before);
}

TEST_F(PopTipsTest, ClosingThroughTheWindowForgetsThePopUpSoTheNextShowOpensANewOne) {
  const auto tip = show(11, 1);
  CPopUpWnd* window = WindowOf(tip.get());
  ASSERT_NE(window, nullptr);
  // Kept by value, so that IsWindow can be asked after the click without touching the window
  // object.
  const HWND before = window->m_hWnd;
  // SendMessage returns only after the click has been handled, so the count can be checked on the
  // next line without running the event loop.
  window->GetDlgItem(kIdTipClose)->SendMessage(BM_CLICK);
  EXPECT_EQ(manager->Count(), 0u);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(WindowOf(tip.get()), nullptr);
  // Lets the postponed deletion of the closed window happen. The window pointer must not be used
  // from here on.
  QCoreApplication::processEvents();

  const auto reopened = show(11, 1);
  ASSERT_NE(WindowOf(reopened.get()), nullptr);
  // tip still holds the old object, so its address cannot have been reused and the comparison
  // really proves that a new pop-up was made.
  EXPECT_NE(reopened.get(), tip.get());
  EXPECT_EQ(manager->Count(), 1u);

  // The dialog's own close request goes the same way.
  WindowOf(reopened.get())->SendMessage(WM_CLOSE);
  EXPECT_EQ(manager->Count(), 0u);
}

TEST_F(PopTipsTest, CentredTipAndItsControls) {
  const auto tip = show(1, 1);
  CPopUpWnd* window = WindowOf(tip.get());
  ASSERT_NE(window, nullptr);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // The window is 362 by 186. On a 1920 by 1080 screen, for example, this gives left 779, top 447,
  // right 1141 and bottom 633.
  EXPECT_EQ(ScreenRect(window),
            CRect((width - 362) / 2, (height - 186) / 2, (width - 362) / 2 + 362, (height - 186) / 2 + 186));
  EXPECT_EQ(ChildRect(window, kIdTipText), CRect(30, 40, 332, 120));
  // The button ends 7 pixels from the right edge (362 - 355) and 5 from the bottom (186 - 181).
  // The link button ends 4 pixels to its left, at 281.
  EXPECT_EQ(ChildRect(window, kIdTipClose), CRect(285, 157, 355, 181));
  EXPECT_EQ(ChildRect(window, kIdTipLink), CRect(211, 157, 281, 181));
  EXPECT_TRUE(window->GetDlgItem(kIdTipLink)->IsWindowEnabled());
  EXPECT_EQ(window->GetWindowText(), u"系统公告"_s);
  EXPECT_FALSE(window->GetExStyle() & WS_EX_TOOLWINDOW);
}

TEST_F(PopTipsTest, PromptSlidesUpFortyTicksAndStopsOnTheNext) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const auto first = show(21, 2);
  CPopUpWnd* window = WindowOf(first.get());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(window->GetExStyle() & WS_EX_TOPMOST);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // The prompt is 237 by 157 and starts with its top on the lower screen edge, so none of it is
  // visible at first.
  EXPECT_EQ(ScreenRect(window), CRect(width - 242, height, width - 5, height + 157));
  // The controls follow the prompt's own size.
  EXPECT_EQ(ChildRect(window, kIdTipClose), CRect(160, 128, 230, 152));

  // One tick takes 20 ms. After the first, the top is 4 pixels above the bottom of the available
  // area, which leaves out space such as a task bar; the starting place was measured on the full
  // screen.
  timers->advance(20);
  EXPECT_EQ(ScreenRect(window).top, area.y() + area.height() - 4);
  timers->advance(39 * 20);
  // After 40 ticks the top is 158 pixels above the bottom of the area. With a height of 157 this
  // leaves a gap of 1 pixel below, and 5 pixels remain on the right.
  const CRect final(area.x() + area.width() - 242, area.y() + area.height() - 158, area.x() + area.width() - 5,
                    area.y() + area.height() - 1);
  EXPECT_EQ(ScreenRect(window), final);
  // The 40th tick reaches the end position but leaves the timer running; the 41st only stops it,
  // without moving the window.
  EXPECT_TRUE(timers->IsRunning(static_cast<CWnd*>(window), kSlideTimer));
  timers->advance(20);
  EXPECT_FALSE(timers->IsRunning(static_cast<CWnd*>(window), kSlideTimer));
  EXPECT_EQ(ScreenRect(window), final);

  // A second prompt slides to the same place.
  const auto second = show(22, 2);
  // 41 ticks cover the whole slide and the stopping tick. The first prompt is still open, so this
  // also shows that prompts are not stacked.
  timers->advance(41 * 20);
  EXPECT_EQ(ScreenRect(WindowOf(second.get())), final);
}

TEST_F(PopTipsTest, LinkButtonOpensOnlyWebAddressesAndClosesTheWindowThreeSecondsLater) {
  struct Case {
    QString url;
    bool opens;
  } const cases[] = {
      {u"https://zorvik.example/n"_s, true},
      {u"http://zorvik.example/n"_s, true},
      {u"file:///etc/passwd"_s, false},
      {u"javascript:alert(1)"_s, false},
  };
  DWORD id = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    opened.clear();
    ComPtr<ISysMsgTip> tip;
    // Each row takes a fresh id, 31 to 34, so it opens a pop-up of its own rather than raising an
    // earlier one.
    ASSERT_EQ(manager->ShowPopTip(Notice(++id, 1, c.url).get(), tip.Put()), S_OK);
    CPopUpWnd* window = WindowOf(tip.get());
    ASSERT_NE(window, nullptr);
    window->GetDlgItem(kIdTipLink)->SendMessage(BM_CLICK);
    // A refused address opens nothing, yet the checks below apply to it as well: the window closes
    // after three seconds whether or not the link was opened.
    EXPECT_EQ(opened, c.opens ? std::vector<QString>{c.url} : std::vector<QString>{});
    // Stops one millisecond short of the delay, so the single step after it pins the closing to
    // exactly 3000 ms.
    timers->advance(2999);
    EXPECT_EQ(manager->Count(), 1u);
    timers->advance(1);
    EXPECT_EQ(manager->Count(), 0u);
    EXPECT_EQ(WindowOf(tip.get()), nullptr);
    QCoreApplication::processEvents();
  }
}

TEST_F(PopTipsTest, NoticeWithoutLinkDisablesTheLinkButton) {
  ComPtr<ISysMsgTip> tip;
  ASSERT_EQ(manager->ShowPopTip(Notice(40, 1, QString()).get(), tip.Put()), S_OK);
  CPopUpWnd* window = WindowOf(tip.get());
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->GetDlgItem(kIdTipLink)->IsWindowEnabled());
  // A click message sent straight to the disabled button also has to open nothing, so the test
  // does not rest on the disabled look alone.
  window->GetDlgItem(kIdTipLink)->SendMessage(BM_CLICK);
  EXPECT_TRUE(opened.empty());
}

// Uses a tip object without the manager, which shows what the object itself does when it is shown
// twice or closed twice.
TEST_F(PopTipsTest, ATipObjectReusesItsWindowAndForgetsItWhenClosed) {
  const auto tip = CSysMsgTip::Make();
  tip->SetServiceSource(services.source());
  // Starts as a non-null value, so the check for null proves that GetTipWnd writes its output even
  // when there is no window.
  HWND handle = reinterpret_cast<HWND>(1);
  EXPECT_EQ(tip->GetTipWnd(&handle), S_OK);
  EXPECT_EQ(handle, nullptr);
  // A missing notice has to fail before a window is made, as the next check confirms.
  EXPECT_EQ(tip->Show(5, 1, nullptr), E_FAIL);
  EXPECT_EQ(tip->Window(), nullptr);

  ASSERT_EQ(tip->Show(5, 1, Notice(5, 1).get()), S_OK);
  EXPECT_EQ(tip->MsgKind(), 3);
  CPopUpWnd* window = tip->Window();
  ASSERT_TRUE(window);
  ASSERT_EQ(tip->Show(5, 1, Notice(5, 1).get()), S_OK);
  EXPECT_EQ(tip->Window(), window);
  // A second Show keeps the window and appends the text, so it appears twice. The manager avoids
  // this by only raising a pop-up that is already open.
  EXPECT_EQ(ViewText(window), u"今晚八点直播今晚八点直播"_s);

  EXPECT_EQ(tip->Close(), S_OK);
  EXPECT_EQ(tip->GetTipWnd(&handle), S_OK);
  EXPECT_EQ(handle, nullptr);
  // Closing a tip that has no window left is not an error.
  EXPECT_EQ(tip->Close(), S_OK);
}

// A pop-up window alone, for the links of its text view.
class TipViewTest : public PopTipsTest {
 protected:
  void SetUp() override {
    PopTipsTest::SetUp();
    // The view tells the own Uin by the core's account.
    services.add(uuidof<IIMCenter>(), core.core().service<IIMCenter>().get());
    // Built directly rather than through the manager, so the view starts without text or links and
    // each test adds its own.
    window = std::make_unique<CPopUpWnd>(services.source());
    ASSERT_TRUE(window->Create(kPopUpTemplate, nullptr));
    // The controls are laid out and the window shown before any test runs, because pointOf reads
    // positions from the laid-out text.
    window->LayoutControls();
    window->ShowWindow(SW_SHOW);
  }

  CTipRichView& view() { return window->View(); }

  // The viewport point over the middle of a link.
  QPoint pointOf(const CTipRichView::Link& link) {
    QTextCursor cursor(view().Browser()->document());
    // For a link from 0 to 2 this is position 1, between its two characters, which keeps the point
    // well away from neighbouring text.
    cursor.setPosition(int(link.start + link.end) / 2);
    return view().Browser()->cursorRect(cursor).center();
  }

  // As a member of the derived fixture it is destroyed before the services, the core and the clock
  // of the base class.
  std::unique_ptr<CPopUpWnd> window;
};

TEST_F(TipViewTest, LinksAreUnderlinedAndTextAfterThemIsPlain) {
  view().AppendText(u"请看"_s);
  view().AppendLink(u"张三"_s, 20001, kContactLink);
  view().AppendText(u"的消息"_s);
  EXPECT_TRUE(view().GetEventMask() & ENM_LINK);
  ASSERT_EQ(view().Links().size(), 1u);
  const CTipRichView::Link& link = view().Links()[0];
  // The text before the link has 2 characters, so the link covers positions 2 and 3. The end, 4,
  // is the first position after it.
  EXPECT_EQ(link.start, 2);
  EXPECT_EQ(link.end, 4);
  EXPECT_EQ(link.kind, kContactLink);
  // The number is stored as text under "key", which is the form the recorded calls show later.
  EXPECT_EQ(Str(link.data.get(), u"key"), u"20001"_s);
  EXPECT_EQ(view().Browser()->toPlainText(), u"请看张三的消息"_s);

  const auto formatAt = [&](int position) {
    QTextCursor cursor(view().Browser()->document());
    cursor.setPosition(position);
    return cursor.charFormat();  // the format of the character before the position
  };
  // Position 3 reports the character at index 2, the first of the link. Position 6 reports index
  // 5, in the text after it, and position 1 reports index 0, in the text before it.
  EXPECT_TRUE(formatAt(3).fontUnderline());
  EXPECT_TRUE(formatAt(3).isAnchor());
  EXPECT_FALSE(formatAt(6).fontUnderline());
  EXPECT_FALSE(formatAt(6).isAnchor());
  EXPECT_FALSE(formatAt(1).isAnchor());

  // Forgets the link records only; the text already in the view stays.
  view().ClearLinks();
  EXPECT_TRUE(view().Links().empty());
  EXPECT_EQ(view().Browser()->toPlainText(), u"请看张三的消息"_s);
}

TEST_F(TipViewTest, LeftPressOnALinkOpensTheContactOrGroupOtherInputDoesNothing) {
  view().AppendLink(u"张三"_s, 20001, kContactLink);
  view().AppendText(u" "_s);
  view().AppendLink(u"自己"_s, kSelf, kContactLink);
  view().AppendText(u" "_s);
  view().AppendLink(u"股友群"_s, 300, kGroupLink);
  view().AppendText(u" "_s);
  // The kind is neither contact nor group, so a press on this link has to be ignored.
  view().AppendLink(u"其他"_s, 5, GUID_NULL);
  ASSERT_EQ(view().Links().size(), 4u);
  QWidget* viewport = view().Browser()->viewport();

  // A right press and a move over a link do nothing.
  QTest::mousePress(viewport, Qt::RightButton, {}, pointOf(view().Links()[0]));
  QTest::mouseMove(viewport, pointOf(view().Links()[2]));
  EXPECT_TRUE(homedeck->argsOf(u"ShowContactInfo"_s).empty());
  EXPECT_TRUE(homedeck->argsOf(u"ShowGroupOption"_s).empty());

  // Presses all four links once. Just two calls may result: the contact 20001 and the group 300.
  for (const CTipRichView::Link& link : view().Links()) QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(link));
  EXPECT_EQ(homedeck->argsOf(u"ShowContactInfo"_s),
            (std::vector<QStringList>{{u"20001"_s, u"0"_s}}));  // the own Uin opens nothing
  EXPECT_EQ(homedeck->argsOf(u"ShowGroupOption"_s),
            (std::vector<QStringList>{{u"3"_s, u"300"_s, u"0"_s, {}, {}, u"0"_s}}));

  // A press on plain text notifies nothing.
  QTextCursor cursor(view().Browser()->document());
  cursor.setPosition(view().Links()[0].end + 1);
  QTest::mousePress(viewport, Qt::LeftButton, {}, view().Browser()->cursorRect(cursor).center());
  EXPECT_EQ(homedeck->argsOf(u"ShowContactInfo"_s).size(), 1u);

  // Without the main window's manager a click does nothing.
  services.remove(uuidof<IHomedeckMgr>());
  QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(view().Links()[0]));
  EXPECT_EQ(homedeck->argsOf(u"ShowContactInfo"_s).size(), 1u);
}

// Calls the handler directly with hand-made ranges, which mouse input could not produce so
// precisely. The two links cover 0 to 2 and 2 to 4.
TEST_F(TipViewTest, NotificationsActOnlyOnLinksInsideTheirRange) {
  view().AppendLink(u"张三"_s, 20001, kContactLink);
  view().AppendLink(u"李四"_s, 20002, kContactLink);
  ENLINK notify;
  notify.msg = WM_LBUTTONDOWN;
  notify.chrg = {0, 4};
  view().OnLinkNotify(notify);
  EXPECT_EQ(homedeck->argsOf(u"ShowContactInfo"_s),
            (std::vector<QStringList>{{u"20001"_s, u"0"_s}, {u"20002"_s, u"0"_s}}));
  // The first link starts at 0, before the range, so it is skipped although its second character
  // lies inside; a link has to fit completely. Only 20002 is added to the record, which keeps
  // growing through the test.
  notify.chrg = {1, 4};
  view().OnLinkNotify(notify);
  EXPECT_EQ(homedeck->argsOf(u"ShowContactInfo"_s),
            (std::vector<QStringList>{{u"20001"_s, u"0"_s}, {u"20002"_s, u"0"_s}, {u"20002"_s, u"0"_s}}));
  // The range again covers both links, so the unchanged count of 3 is due to the message alone.
  notify.msg = WM_RBUTTONDOWN;
  notify.chrg = {0, 4};
  view().OnLinkNotify(notify);
  EXPECT_EQ(homedeck->argsOf(u"ShowContactInfo"_s).size(), 3u);
}

}  // namespace
