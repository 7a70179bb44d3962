// The record view over a real history: pages by day and by conversation, stored texts that
// look like markup shown as text, the record anchors' click, double-click and right-click, the
// date jump, and deletion only after a confirmation.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <QApplication>
#include <QTextBlock>
#include <QTextBrowser>

#include "history_fixture.h"
#include "lookkit/url_open.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/ui/fake_web_page.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/scripted_menus.h"
#include "testing/ui/ui_state.h"
#include "view/msg_record_view.h"
#include "view/record_markup.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;
using namespace records_test;
using testing_ui::RecordingWindow;

namespace {

// The history is a base, so its core is built before the pages, windows and view and outlives
// them. `host` is the parent of `dialog`, which is how a test tells the window that hears of a
// click from the one that hears of page changes. The view is declared last and therefore goes
// first, while both windows still exist.
class RecordViewTest : public ::testing::Test, protected HistoryFixture {
 protected:
  void SetUp() override { openHistory(); }
  // Builds the same address the record lines carry, so a simulated click on it is taken for a
  // click on that record.
  static QUrl anchorOf(LONG id) { return QUrl(QString::fromUtf16(kClickPrefix) + u"click&recordid=%1"_s.arg(id)); }
  // Dereferences the last page made, so a test has to create the view before calling this or html.
  testing_ui::FakeWebPage& page() { return *pages.lastPage(); }
  QString html() { return page().ToHtml(); }

  testing_ui::FakeWebPages pages;
  RecordingWindow host{{WM_RECORD_CLICKED}};
  RecordingWindow dialog{{WM_RECORD_PAGECHANGED, WM_RECORD_VIEWDBLCLK}, {}, &host};
  CMsgRecordView view;
};

// With 50 records to a page, 120 make three pages, and the odd 20 come first: records 0 to 19, 20
// to 69 and 70 to 119. Each pair holds the index of a page's first record and the number of
// records on it.
TEST_F(RecordViewTest, PagesShowEveryRecordOnceFromTheRemainderOn) {
  const std::vector<LONG> ids = seed(120);
  ASSERT_TRUE(view.Create(&dialog));
  ASSERT_EQ(view.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  EXPECT_EQ(view.GetRecordCount(), 120);
  EXPECT_EQ(view.GetPageCount(), 3);
  const std::pair<int, int> pages[] = {{0, 20}, {20, 50}, {70, 50}};
  for (int p = 1; p <= 3; ++p) {
    view.ShowPage(p);
    const QString shown = html();
    // Each record is one list item whose tag carries a class, so counting the tag with its
    // trailing space counts records.
    EXPECT_EQ(shown.count(u"<li "_s), pages[p - 1].second) << "page " << p;
    EXPECT_TRUE(shown.contains(u"recordid=%1\""_s.arg(ids[pages[p - 1].first])));
    EXPECT_TRUE(shown.contains(u"<body>"_s));  // the skin's template around the records
    EXPECT_FALSE(shown.contains(u"aaaa"_s));
  }
  // A page past the end is brought back to the last one.
  view.ShowPage(999);
  EXPECT_EQ(view.CurrentPage(), 3);
}

TEST_F(RecordViewTest, EachDayGetsItsSectionAndGroupSendersTheirNumber) {
  save(kBuddyAspect, kBuddy, {u"one"_s, kDayOne});
  save(kBuddyAspect, kBuddy, {u"two"_s, kDayTwo});
  save(kGroupAspect, kGroup, {u"hi"_s, kDayOne, 30003, u"Ann"_s});
  ASSERT_TRUE(view.Create(&dialog));
  ASSERT_EQ(view.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  view.ShowPage(1);
  const QString two = html();
  EXPECT_EQ(two.count(u"<h2>"_s), 2);
  EXPECT_TRUE(two.contains(u"<h2>日期：2026-3-4</h2>"_s));
  // A new day first closes the list of the day before, then opens its own section, so the order of
  // these tags matters.
  EXPECT_TRUE(two.contains(u"</ul><div class=\"records\"><ul><h2>日期：2026-3-5</h2>"_s));
  EXPECT_TRUE(two.contains(u"<span>Peer</span><span> 09:05:07</span>"_s));

  ASSERT_EQ(view.SetRecordList(kGroupAspect, kGroup), S_OK);
  view.ShowPage(1);
  // In the group the number follows the sender's name and the line carries the date as well as the
  // time; in the friend's conversation above, the day stands in the heading and the line has the
  // time alone.
  EXPECT_TRUE(html().contains(u"<span>Ann(30003)</span><span> 2026-3-4 09:05:07</span>"_s));
}

// Nothing is stored under this number, so setting the list fails and already leads the page to the
// empty one, with no ShowPage call.
TEST_F(RecordViewTest, UnknownConversationsShowTheEmptyPage) {
  ASSERT_TRUE(view.Create(&dialog));
  EXPECT_EQ(view.SetRecordList(kBuddyAspect, 424242), E_FAIL);
  EXPECT_TRUE(page().Url().toLocalFile().endsWith(u"msgmgr/empty.html"_s));
  EXPECT_EQ(view.GetRecordCount(), 0);
}

TEST_F(RecordViewTest, StoredMarkupIsShownAsTextAndLinksKeepToTheWeb) {
  const QString texts[] = {u"<img src=x onerror=alert(1)>"_s, u"javascript:alert(1)"_s,
                           u"<a href=\"file:///etc/passwd\">x</a>"_s, u"visit www.example.com/a\"b"_s};
  // The sender's name and the font carry markup too, since both end up in the page beside the
  // text.
  for (const QString& text : texts) save(kBuddyAspect, kBuddy, {text, kDayOne, kBuddy, u"<b>Peer</b>"_s, u"A'\"<x>"_s});
  (void)lookkit::SetWebPageFactory(lookkit::CreateTextBrowserPage);
  // The factory is switched before Create so that the view gets a real QTextBrowser page. Its
  // parsed document shows what became text and what became a link, which the raw markup would not.
  ASSERT_TRUE(view.Create(&dialog));
  ASSERT_EQ(view.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  view.ShowPage(1);
  auto* browser = qobject_cast<QTextBrowser*>(view.Page()->Widget());
  ASSERT_TRUE(browser);
  const QString plain = browser->toPlainText();
  for (const QString& text : texts) EXPECT_TRUE(plain.contains(text)) << text.toStdString();
  EXPECT_TRUE(plain.contains(u"<b>Peer</b>"_s));
  QStringList hrefs;
  // Qt keeps a link as the character format of a text fragment, so this walk finds only what the
  // browser parsed as a link, not text that merely looks like one.
  for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (const QString href = it.fragment().charFormat().anchorHref(); !href.isEmpty()) hrefs << href;
  ASSERT_FALSE(hrefs.isEmpty());
  // Two kinds of target may appear: the records' own anchors and the one web address in the texts,
  // whose quote is encoded as %22 so that it cannot end the attribute.
  for (const QString& href : hrefs)
    EXPECT_TRUE(href.startsWith(QString::fromUtf16(kClickPrefix)) || href == u"http://www.example.com/a%22b"_s)
        << href.toStdString();
  EXPECT_TRUE(hrefs.contains(u"http://www.example.com/a%22b"_s));
  (void)lookkit::SetWebPageFactory({});
}

TEST_F(RecordViewTest, ClicksSelectDoubleClicksShowAndRightClicksOfferMenus) {
  const std::vector<LONG> ids = seed(3);
  RecordingWindow chat{{WM_RECORD_SHOW}};
  // An open chat with the friend, backed by the `chat` window: a double-click on a record of this
  // conversation is expected to arrive there as a message with the record's id.
  testing_ui::State().chatSessions->open[{kBuddy, 0}] =
      ComPtr<IChatSession>(testing_stubs::FakeChatSession::Make(chat.GetSafeHwnd()).get());
  testing_ui::ScriptedMenus menus;
  ASSERT_TRUE(view.Create(&dialog));
  ASSERT_EQ(view.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  view.ShowPage(1);

  page().rightClick(anchorOf(ids[1]));
  ASSERT_EQ(menus.shown.size(), 1u);
  ASSERT_EQ(menus.shown.back().entries.size(), 1u);
  EXPECT_EQ(menus.shown.back().entries[0].id, kCommandDeleteRecord);
  EXPECT_EQ(menus.shown.back().entries[0].text, u"删除这条记录"_s);
  // A right-click offers the menu for the record under it but does not select that record.
  EXPECT_EQ(view.SelectedRecord(), 0u);

  page().click(anchorOf(ids[1]));
  EXPECT_EQ(view.SelectedRecord(), DWORD(ids[1]));
  // The click is reported to the dialog's parent, not to the dialog.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].id, WM_RECORD_CLICKED);

  page().doubleClick(anchorOf(ids[2]));
  EXPECT_EQ(view.SelectedRecord(), DWORD(ids[2]));
  ASSERT_EQ(chat.messages.size(), 1u);
  EXPECT_EQ(chat.messages[0].wParam, WPARAM(ids[2]));

  // Away from any anchor the menu offers copying instead. It is only the second menu shown, so the
  // click and double-click between opened none.
  page().rightClick();
  ASSERT_EQ(menus.shown.size(), 2u);
  EXPECT_EQ(menus.shown.back().entries[0].id, kCommandCopy);
  EXPECT_EQ(menus.shown.back().entries[0].text, u"复制"_s);

  // A double-click in search results goes to the dialog.
  const std::vector<DWORD> found = {DWORD(ids[0])};
  view.SetSearchResult(u"m"_s, &found);
  page().doubleClick(anchorOf(ids[0]));
  ASSERT_EQ(dialog.messages.size(), 1u);
  EXPECT_EQ(dialog.messages[0].id, WM_RECORD_VIEWDBLCLK);
  EXPECT_EQ(dialog.messages[0].wParam, WPARAM(ids[0]));
  // The chat is still open, yet its count stays at one: with search results shown, the
  // double-click no longer goes there.
  EXPECT_EQ(chat.messages.size(), 1u);
}

TEST_F(RecordViewTest, LinksOpenOutsideOnlyOnTheWeb) {
  std::vector<QUrl> opened;
  // The opener is shared by the whole process and this one holds `opened` by reference, so the
  // previous one is put back before the vector goes out of scope.
  const auto previous = lookkit::SetUrlOpener([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  ASSERT_TRUE(view.Create(&dialog));
  for (const char16_t* address : {u"http://www.a.cn/", u"https://b.cn/", u"ftp://c.cn/f", u"file:///etc/passwd"})
    page().click(QUrl(QString::fromUtf16(address)));
  (void)lookkit::SetUrlOpener(previous);
  // Of the four addresses, http and https reach the opener, in click order. The ftp and file ones
  // are dropped, and the page itself navigates to none of them.
  EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(u"http://www.a.cn/"_s), QUrl(u"https://b.cn/"_s)}));
  EXPECT_TRUE(page().navigations.empty());
}

TEST_F(RecordViewTest, DeletionNeedsASelectionAndAYes) {
  const std::vector<LONG> ids = seed(3);
  auto& homedeck = *testing_ui::State().homedeck;
  ASSERT_TRUE(view.Create(&dialog));
  ASSERT_EQ(view.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  view.ShowPage(1);

  // With nothing selected the user gets a notice, kind 1, and the question, kind 2, is never put.
  view.DeleteSelectedRecord();
  ASSERT_EQ(homedeck.boxes.size(), 1u);
  EXPECT_EQ(homedeck.boxes[0].text, u"请选择一条记录再删除!"_s);
  EXPECT_EQ(homedeck.boxes[0].kind, 1u);

  page().click(anchorOf(ids[1]));
  // A failing result from the message box counts as no, so all three records stay. Clearing the
  // answers further down turns the reply into a yes.
  homedeck.answers[u"ShowMessageBox"_s] = E_FAIL;
  view.DeleteSelectedRecord();
  ASSERT_EQ(homedeck.boxes.size(), 2u);
  EXPECT_EQ(homedeck.boxes[1].text, u"您真的要删除这条记录吗?"_s);
  EXPECT_EQ(homedeck.boxes[1].kind, 2u);
  EXPECT_EQ(view.GetRecordCount(), 3);

  // The menu's delete command asks again; yes deletes and tells the dialog the page.
  homedeck.answers.clear();
  testing_ui::ScriptedMenus menus;
  menus.choice = kCommandDeleteRecord;
  page().rightClick(anchorOf(ids[1]));
  // Gives the event loop a turn, so that work the menu command may have queued is done before the
  // checks.
  QApplication::processEvents();
  EXPECT_EQ(view.GetRecordCount(), 2);
  EXPECT_FALSE(html().contains(u"recordid=%1\""_s.arg(ids[1])));
  EXPECT_EQ(view.SelectedRecord(), 0u);
  ASSERT_FALSE(dialog.messages.empty());
  EXPECT_EQ(dialog.messages.back().id, WM_RECORD_PAGECHANGED);
  // The two records left still fit on page 1, and that is the page number sent.
  EXPECT_EQ(dialog.messages.back().wParam, 1u);
}

// The question runs its own loop: what happens while it is open does not change which record
// goes.
TEST_F(RecordViewTest, DeletionTakesTheRecordChosenBeforeTheQuestion) {
  save(kGroupAspect, kGroup, {u"hi"_s, kDayOne, 30003, u"Ann"_s});
  ASSERT_TRUE(view.Create(&dialog));
  // Asks the storage rather than the view, because in the second case the view has moved to
  // another conversation by the time of the check.
  const auto stored = [this](LONG id) {
    BStr aspect, listName;
    LONG key = 0;
    return storage->GetRecordById(id, aspect.Put(), &key, listName.Put(), nullptr, nullptr) == S_OK;
  };
  const std::pair<const char*, std::function<void(LONG)>> meanwhile[] = {
      {"another record clicked", [this](LONG other) { page().click(anchorOf(other)); }},
      {"another conversation shown",
       [this](LONG) {
         ASSERT_EQ(view.SetRecordList(kGroupAspect, kGroup), S_OK);
         view.ShowPage(1);
       }},
  };
  for (const auto& [what, act] : meanwhile) {
    // A plain reference for the lambda below to capture; structured bindings cannot be captured
    // before C++20.
    const std::function<void(LONG)>& whileAsked = act;
    // Each round adds two fresh records, so what the round before deleted or left behind does not
    // affect its checks.
    const std::vector<LONG> ids = seed(2);
    ASSERT_EQ(view.SetRecordList(kBuddyAspect, kBuddy), S_OK);
    view.ShowPage(1);
    page().click(anchorOf(ids[0]));
    // Runs inside the message box call, that is, while DeleteSelectedRecord is still waiting for
    // its answer.
    testing_ui::State().homedeck->onCall = [&](const testing_stubs::FakeHomedeck::Call& call) {
      if (call.name == u"ShowMessageBox"_s) whileAsked(ids[1]);
    };
    view.DeleteSelectedRecord();
    // The hook refers to this round's locals and has to be gone before they are.
    testing_ui::State().homedeck->onCall = nullptr;
    EXPECT_FALSE(stored(ids[0])) << what;
    EXPECT_TRUE(stored(ids[1])) << what;
  }
}

TEST_F(RecordViewTest, DateJumpShowsThePageOfTheDaysFirstRecord) {
  seed(100, kDayOne);
  seed(20, kDayTwo);
  ASSERT_TRUE(view.Create(&dialog));
  ASSERT_EQ(view.SetRecordList(kBuddyAspect, kBuddy), S_OK);
  view.ShowPage(1);
  // Records 0 to 99 are of the first day and 100 to 119 of the second. Page 3 holds 70 to 119, so
  // the second day starts there, although that page opens with records of the first.
  const std::pair<QString, int> jumps[] = {{u"日期：2026-3-5"_s, 3}, {u"日期：2026-3-4"_s, 1}};
  for (const auto& [day, expected] : jumps) {
    view.GoToDate(day);
    EXPECT_EQ(view.CurrentPage(), expected) << day.toStdString();
    ASSERT_FALSE(dialog.messages.empty());
    EXPECT_EQ(dialog.messages.back().wParam, WPARAM(expected));
  }
  // A day without records leaves the page as it is and sends the dialog nothing.
  const size_t told = dialog.messages.size();
  view.GoToDate(u"日期：2020-1-1"_s);
  EXPECT_EQ(dialog.messages.size(), told);
  EXPECT_EQ(view.CurrentPage(), 1);
}

TEST_F(RecordViewTest, SearchResultsComeUnderAHeadingPerConversationByKey) {
  testing_ui::State().contacts[kBuddy] = {u"张三"_s};
  testing_ui::State().groups[kGroup].name = u"股友群"_s;
  const LONG buddyRecord = save(kBuddyAspect, kBuddy, {u"buy now"_s});
  const LONG groupRecord = save(kGroupAspect, kGroup, {u"buy later"_s, kDayTwo, 30003, u"Ann"_s});
  ASSERT_TRUE(view.Create(&dialog));
  // The friend's record is listed first, but headings follow the conversation's key: the group's
  // 700 comes before the friend's 20002.
  const std::vector<DWORD> found = {DWORD(buddyRecord), DWORD(groupRecord)};
  view.SetSearchResult(u"buy"_s, &found);
  view.ShowPage(1);
  const QString shown = html();
  const qsizetype group = shown.indexOf(u"<h2>群列表-股友群</h2>"_s);
  const qsizetype buddy = shown.indexOf(u"<h2>我的好友-张三</h2>"_s);
  ASSERT_GE(group, 0);
  ASSERT_GE(buddy, 0);
  EXPECT_LT(group, buddy);
  EXPECT_TRUE(shown.contains(u"<span class=\"text_light\">buy</span> now"_s));
  // The heading names a conversation and no day, so here even a friend's line carries the date.
  EXPECT_TRUE(shown.contains(u"<span>Peer</span><span> 2026-3-4 09:05:07</span>"_s));
}

}  // namespace
