// The group hall: its address rules, and the window that loads the hall page and turns a
// group choice from that page into the group's chat.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QScreen>

#include "hall/group_hall_dlg.h"
#include "hall/hall_address.h"
#include "hall/hall_services.h"
#include "testing/ui/fake_web_page.h"

using namespace Qt::StringLiterals;
using homedeck::hall::ChoiceVerdict;

namespace {

// Serves both as the address the window loads and as the origin that choices are compared with.
// Only scheme, host and port matter for a choice, not the path.
const QString kHall = u"http://qun.example.com/hall/index.html?u=1"_s;

// The number is the text from "#id=" up to the first "&type=" after it, so a second type further
// on does not lengthen it. Any missing part gives an empty text, not an error.
TEST(HallAddress, TheGroupNumberStandsBetweenIdAndType) {
  const std::pair<QString, QString> cases[] = {
      {u"http://h/x#id=123&type=double"_s, u"123"_s},
      {u"http://h/x?a=1#id=77&type=single&type=double"_s, u"77"_s},
      {u"http://h/x&type=double"_s, u""_s},  // no "#id="
      {u"http://h/x#id=5"_s, u""_s},         // no "&type=" after it
      {u"http://h/x#id=&type=double"_s, u""_s},
  };
  for (const auto& [address, number] : cases) {
    SCOPED_TRACE(address.toStdString());
    EXPECT_EQ(homedeck::hall::ChoiceNumberText(address), number);
  }
  // Only "type=double" makes an address a group choice; the same address with "single" is an
  // ordinary one.
  EXPECT_TRUE(homedeck::hall::IsGroupChoice(u"http://h/x#id=1&type=double"_s));
  EXPECT_FALSE(homedeck::hall::IsGroupChoice(u"http://h/x#id=1&type=single"_s));
}

// A choice must pass two tests, origin and number, and the group stays 0 unless both succeed.
TEST(HallAddress, ChoicesCountOnlyFromTheHallOriginWithARealGroupNumber) {
  struct Case {
    QString address;
    ChoiceVerdict verdict;
    DWORD group;
  };
  // Scheme and host compare without regard to case, and port 80 equals no port for http. The
  // number must be plain digits from 1 to 4294967295, the largest DWORD; 4294967296 is rejected
  // instead of wrapping round to 0. A host that merely begins with the hall's name, another scheme
  // or another port is a foreign origin.
  const Case cases[] = {
      {u"http://qun.example.com/other/page#id=123&type=double"_s, ChoiceVerdict::Accepted, 123},
      {u"HTTP://QUN.example.com:80/x#id=4294967295&type=double"_s, ChoiceVerdict::Accepted, 4294967295u},
      {u"http://qun.example.com/x#id=4294967296&type=double"_s, ChoiceVerdict::BadNumber, 0},
      {u"http://qun.example.com/x#id=99999999999&type=double"_s, ChoiceVerdict::BadNumber, 0},
      {u"http://qun.example.com/x#id=0&type=double"_s, ChoiceVerdict::BadNumber, 0},
      {u"http://qun.example.com/x#id=12a&type=double"_s, ChoiceVerdict::BadNumber, 0},
      {u"http://qun.example.com/x#id=-5&type=double"_s, ChoiceVerdict::BadNumber, 0},
      {u"http://qun.example.com/x#id=+5&type=double"_s, ChoiceVerdict::BadNumber, 0},
      {u"http://qun.example.com/x&type=double"_s, ChoiceVerdict::BadNumber, 0},
      {u"http://evil.example.net/x#id=123&type=double"_s, ChoiceVerdict::ForeignOrigin, 0},
      {u"http://qun.example.com.evil.net/x#id=123&type=double"_s, ChoiceVerdict::ForeignOrigin, 0},
      {u"https://qun.example.com/x#id=123&type=double"_s, ChoiceVerdict::ForeignOrigin, 0},
      {u"http://qun.example.com:8080/x#id=123&type=double"_s, ChoiceVerdict::ForeignOrigin, 0},
      {u"javascript:alert(1)//#id=123&type=double"_s, ChoiceVerdict::ForeignOrigin, 0},
      {u"file:///tmp/x#id=123&type=double"_s, ChoiceVerdict::ForeignOrigin, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    const homedeck::hall::Choice choice = homedeck::hall::JudgeChoice(c.address, kHall);
    EXPECT_EQ(choice.verdict, c.verdict);
    EXPECT_EQ(choice.group, c.group);
  }
  // A hall address that is no web address admits no choice at all.
  EXPECT_EQ(homedeck::hall::JudgeChoice(u"file:///x#id=1&type=double"_s, u"file:///x"_s).verdict,
            ChoiceVerdict::ForeignOrigin);
}

TEST(HallAddress, OnlyWebAddressesLoad) {
  for (const QString& address : {u"http://h/x"_s, u"https://h/x"_s, u"HTTPS://h"_s})
    EXPECT_TRUE(homedeck::hall::IsLoadableHallAddress(address)) << address.toStdString();
  for (const QString& address :
       {u""_s, u"ftp://h/x"_s, u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"qun.example.com/x"_s, u"http://"_s})
    EXPECT_FALSE(homedeck::hall::IsLoadableHallAddress(address)) << address.toStdString();
}

// Shared between the test and the services object. The window owns its services, so the test sets
// the address and reads the opened chats through this record instead.
struct HallRecord {
  QString url;
  std::vector<std::pair<DWORD, HWND>> opened;
};

// Reads the address from the record at the moment of the call, so a test can set it before each
// window is made.
class RecordingHallServices final : public homedeck::hall::HallServices {
 public:
  explicit RecordingHallServices(std::shared_ptr<HallRecord> record) : m_record(std::move(record)) {}
  QString GroupBoxUrl() override { return m_record->url; }
  void OpenGroupChat(DWORD group, HWND parent) override { m_record->opened.emplace_back(group, parent); }

 private:
  std::shared_ptr<HallRecord> m_record;
};

// Runs the real hall window over fake web pages, which log navigations and let a test play the
// part of the page.
class HallWindowTest : public ::testing::Test {
 protected:
  // The address is stored first because the window asks for it while it is being made. Calling
  // this again replaces the earlier window, and `page` then points to the page of the new one.
  void open(const QString& url) {
    record->url = url;
    hall = std::make_unique<CDlgGroupHall>(std::make_unique<RecordingHallServices>(record));
    ASSERT_TRUE(hall->Create(6240, nullptr));
    page = pages.lastPage();
    ASSERT_NE(page, nullptr);
  }

  // Declared first so that the fake pages are in place before a window asks for one and are still
  // there when the window is destroyed.
  testing_ui::FakeWebPages pages;
  std::shared_ptr<HallRecord> record = std::make_shared<HallRecord>();
  std::unique_ptr<CDlgGroupHall> hall;
  // Borrowed from the fake pages and valid for the window opened last.
  testing_ui::FakeWebPage* page = nullptr;
};

TEST_F(HallWindowTest, LoadsTheHallPageCentredOnTheScreen) {
  open(kHall);
  EXPECT_EQ(page->navigations, std::vector<QUrl>{QUrl(kHall)});
  CRect window;
  hall->GetWindowRect(&window);
  EXPECT_EQ(window.Size(), CSize(905, 549));
  // A screen narrower than the hall keeps its left edge on the screen.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // On an area 1920 wide starting at 0 this gives (1920 - 905) / 2 = 507. On one 800 wide the
  // centred value would be -52, and the maximum lifts it to 0. The top edge has no such limit.
  EXPECT_EQ(window.left, std::max(area.left(), area.left() + (area.width() - 905) / 2));
  EXPECT_EQ(window.top, area.top() + (area.height() - 549) / 2);
  EXPECT_EQ(hall->GetWindowText(), u"群分类列表"_s);
  CWnd* view = hall->GetDlgItem(CDlgGroupHall::kViewId);
  ASSERT_EQ(view, &hall->GetView());
  // The manager shows the hall; the view then shows with it.
  hall->ShowWindow(SW_SHOW);
  EXPECT_TRUE(view->IsWindowVisible());
  CRect client;
  hall->GetClientRect(&client);
  CRect place;
  view->GetWindowRect(&place);
  // GetWindowRect answers in screen coordinates, while the expected place is relative to the
  // hall's client area: 2 pixels free at the sides, 30 above and 4 below.
  hall->ScreenToClient(&place);
  EXPECT_EQ(place, CRect(2, 30, client.Width() - 2, client.Height() - 4));
}

// The window and its web page are still created, as open() asserts; just the navigation is left
// out.
TEST_F(HallWindowTest, AnAddressThatIsNoWebPageIsNotLoaded) {
  for (const QString& url : {u"file:///etc/passwd"_s, u""_s}) {
    open(url);
    EXPECT_TRUE(page->navigations.empty()) << url.toStdString();
  }
}

// Both ways out of the page, a navigation and a clicked link, must end in a chat. The navigation
// count stays at 1, the hall page itself, because a choice is taken over and not loaded.
TEST_F(HallWindowTest, AChoiceFromTheHallOpensTheGroupAndNeverLoads) {
  open(kHall);
  page->follow(QUrl(u"http://qun.example.com/list#id=123&type=double"_s));
  ASSERT_EQ(record->opened.size(), 1u);
  EXPECT_EQ(record->opened[0].first, 123u);
  // The chat gets the hall's own window as its parent.
  EXPECT_EQ(record->opened[0].second, hall->GetSafeHwnd());
  // A followed link goes the same way.
  page->linkActivated(QUrl(u"http://qun.example.com/list#id=124&type=double"_s));
  ASSERT_EQ(record->opened.size(), 2u);
  EXPECT_EQ(record->opened[1].first, 124u);
  EXPECT_EQ(page->navigations.size(), 1u);
}

TEST_F(HallWindowTest, ChoicesFromElsewhereOrWithoutARealNumberAreCancelled) {
  open(kHall);
  // One foreign origin, then three bad numbers from the right origin: none given, zero, and one
  // above the DWORD range. They are group choices by their type, so they are neither opened nor
  // loaded as pages.
  for (const QString& address :
       {u"http://evil.example.net/r#id=123&type=double"_s, u"http://qun.example.com/r&type=double"_s,
        u"http://qun.example.com/r#id=0&type=double"_s, u"http://qun.example.com/r#id=4294967296&type=double"_s}) {
    page->follow(QUrl(address));
  }
  EXPECT_TRUE(record->opened.empty());
  EXPECT_EQ(page->navigations.size(), 1u);

  // Ordinary pages load normally.
  page->follow(QUrl(u"http://qun.example.com/list?page=2"_s));
  // This address has no "type=double", so it passes through and becomes the second navigation
  // after the hall page.
  EXPECT_EQ(page->navigations.size(), 2u);
}

// Without the settings service there is no address: no blank window is made.
TEST(HallFactory, WithoutAnAddressNoWindowIsMade) {
  testing_ui::FakeWebPages pages;
  EXPECT_EQ(homedeck::NewGroupHall(nullptr), nullptr);
  // The fake would have noted a page if a window had been started, so null shows that the factory
  // stopped before making one.
  EXPECT_EQ(pages.lastPage(), nullptr);
}

}  // namespace
