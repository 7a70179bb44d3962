/*
 * Runs the find window, its pages and the results window against fakes of the services. The
 * fixture's environment() hands the window its look-ups, and Open shows it on tab 0 for contacts
 * or 1 for groups. Pressing Find records a request in a fake and calls runResults, where
 * whileResultsRun plays the server: it calls the sinks the fakes have kept and checks the rows.
 * Replies therefore come in the order the test chooses, also after the window has closed. Separate
 * tests cover the result list alone and the arithmetic of the group grid.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include "addbuddy/reply_sink.h"
#include "find/city_page.h"
#include "find/find_dlg.h"
#include "find/find_pages.h"
#include "find/finger_frame_mgr.h"
#include "find/group_grid_page.h"
#include "find/result_dlg.h"
#include "find/stock_page.h"
#include "interfaces/contact_finder.h"
#include "interfaces/contact_info.h"
#include "interfaces/long_nick.h"
#include "interfaces/stock.h"
#include "joingroup/add_group_dlg.h"
#include "port/ui/button.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "testing/stubs/fake_add_buddy.h"
#include "testing/stubs/fake_group_mgr.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_stock_reference.h"
#include "testing/stubs/platform_texts.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "widgetry/self_stock_search_ctrl.h"
#include "widgetry/self_stock_search_list.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using Box = testing_stubs::FakeHomedeck::Box;

namespace {

constexpr DWORD kSelf = 1000;

// Answers S_OK to a search at once and delivers nothing; the result arrives when a test calls the
// kept sink. Each kind of request keeps the sink of its latest call, so an earlier one is let go
// when the next is sent.
class FakeFinder final : public ComObject<FakeFinder, SingleThreadCount, IContactFingerMgr> {
 public:
  std::vector<QString> accounts;
  std::vector<ComPtr<IBaseData>> conditions;
  std::vector<std::vector<DWORD>> detailRequests;
  // Holding a reference keeps the sink callable after the window that made it has closed.
  ComPtr<IKeyedSinkBase> accountSink;
  ComPtr<ISinkHelper> conditionSink;
  ComPtr<ISinkHelper> detailsSink;

  HRESULT FindByAccount(BSTR account, IKeyedSinkBase* sink) override {
    accounts.push_back(ToQString(account));
    accountSink = ComPtr<IKeyedSinkBase>(sink);
    return S_OK;
  }
  HRESULT SearchByConditions(IBaseData* criteria, ISinkHelper* sink) override {
    conditions.emplace_back(criteria);
    conditionSink = ComPtr<ISinkHelper>(sink);
    return S_OK;
  }
  // Cancelling leaves the kept sink in place, so a test can still deliver a reply that comes too
  // late.
  HRESULT CancelSearchByConditions(ISinkHelper*) override { return S_OK; }
  HRESULT GetFoundUsersInfo(IBaseArray* uins, ISinkHelper* sink) override {
    detailRequests.push_back(BaseData::DwordsOf(uins));
    detailsSink = ComPtr<ISinkHelper>(sink);
    return S_OK;
  }
  HRESULT CancelGetFoundUsersInfo(ISinkHelper*) override { return S_OK; }
  HRESULT GetStrangersInfo(IBaseArray*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelGetStrangersInfo(IKeyedSinkBase*) override { return E_NOTIMPL; }

 private:
  // Private, since the count of references ends the object; a ComPtr from Make holds it.
  ~FakeFinder() = default;
};

struct KnownStock {
  DWORD index;
  DWORD market;
  QString code;
  QString name;
};
// Both stock fakes read this table, so a hit and its look-up agree. The codes differ in the first
// digit: "6" finds index 11, "000" finds index 12 and "zz" finds nothing.
const std::vector<KnownStock> kStocks = {{11, 1, u"600000"_s, u"浦发银行"_s}, {12, 2, u"000001"_s, u"平安银行"_s}};

// The stock reference over `kStocks`.
ComPtr<testing_stubs::FakeStockReference> KnownReference() {
  auto reference = testing_stubs::FakeStockReference::Make();
  for (const KnownStock& stock : kStocks) reference->Add(stock.index, {stock.market, stock.code, stock.name});
  return reference;
}

// The stock searcher over `kStocks`.
class FakeSearcher final : public ComObject<FakeSearcher, SingleThreadCount, IStockSearcher> {
 public:
  // Matches the start of the code, not the name. No hit is still S_OK with an empty array, and
  // Detach passes the reference to the caller.
  HRESULT SearchStock(BSTR text, IBaseArray** results) override {
    ComPtr<IBaseArray> hits = testing_ui::NewArray();
    for (const KnownStock& stock : kStocks)
      if (stock.code.startsWith(ToQString(text)))
        (void)hits->AddData(testing_ui::StockHit(0, stock.index, stock.market, stock.code, stock.name).get());
    *results = hits.Detach();
    return S_OK;
  }
  HRESULT ClearSearchCache() override { return S_OK; }

 private:
  ~FakeSearcher() = default;
};

ComPtr<IBaseData> Data() {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  return data;
}

ComPtr<IBaseData> Person(DWORD uin, const QString& name) {
  auto person = Data();
  (void)person->SetDword(u"dwUin", uin);
  (void)person->SetStr(u"strUserName", BaseData::Wide(name));
  (void)person->SetWord(u"wStatus", 10);
  return person;
}

// Option 3 makes joining refused and 0 lets the join dialog open, as the row test uses them.
ComPtr<IBaseData> SearchResultGroup(DWORD id, DWORD option) {
  auto group = Data();
  (void)group->SetDword(u"dwGroupId", id);
  (void)group->SetStr(u"strGroupName", u"<i>群</i>");
  (void)group->SetDword(u"dwGroupOption", option);
  (void)group->SetDword(u"dwGroupOwnerUin", 77);
  return group;
}

// A reply whose "arResults" holds the given people or numbers.
ComPtr<IBaseData> Results(const std::vector<ComPtr<IBaseData>>& people, const std::vector<DWORD>& numbers = {}) {
  // People go in as records and numbers as plain DWORDs, after them, in one array; the tests fill
  // one of the two.
  auto reply = Data();
  ComPtr<IBaseArray> results;
  EXPECT_TRUE(BaseData::CreateArray(results.Put()));
  for (const auto& person : people) (void)results->AddData(person.get());
  for (const DWORD number : numbers) (void)results->AddDword(number);
  (void)reply->SetArray(u"arResults", results.get());
  return reply;
}

void Click(CWnd& dialog, int id) { (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Inserts at the cursor and replaces nothing, so a line that holds text has to be emptied first.
// The control must contain a QLineEdit.
void Type(CWnd& edit, const QString& text) { edit.Widget()->findChild<QLineEdit*>()->insert(text); }

class FindWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_stubs::SetPlatformTexts(
        {{u"InputPromote"_s, u"请输入号码"_s}, {u"IsSelf"_s, u"不能加自己"_s}, {u"Condition_Ignore"_s, u"不限"_s}});
  }
  // Closes the window while the members its environment refers to are still alive. After a test
  // that closed it, FindWindow gives null and nothing is sent.
  void TearDown() override {
    if (manager->FindWindow()) manager->FindWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(kIdFindClose, BN_CLICKED));
  }

  // The functions capture the fixture and read its members when called, so a test may change
  // `online` or the fakes after opening the window. They must not be used once the fixture is
  // gone.
  FindEnvironment environment() {
    FindEnvironment env;
    // QueryInterface hands the caller a reference of its own. An interface not listed gives null
    // and E_NOINTERFACE.
    env.lookUp = [this](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<IContactFingerMgr>()) return finder->QueryInterface(riid, service);
      if (riid == uuidof<IGroupMgr>()) return groups->QueryInterface(riid, service);
      if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, service);
      if (riid == uuidof<IAddBuddyMgr>()) return adder->QueryInterface(riid, service);
      if (riid == uuidof<IStockReference>()) return reference->QueryInterface(riid, service);
      if (riid == uuidof<IStockSearcher>()) return searcher->QueryInterface(riid, service);
      *service = nullptr;
      return E_NOINTERFACE;
    };
    env.selfOnline = [this] { return online; };
    env.currentYear = [] { return 2012; };
    // Code 0 asks for the provinces. No value means that the table is missing; an empty list means
    // an area without subdivisions, as for 110000.
    env.areas.subAreas = [this](DWORD code) -> std::optional<std::vector<DWORD>> {
      if (!regionTable) return std::nullopt;
      if (code == 0) return std::vector<DWORD>{110000, 440000};
      if (code == 440000) return std::vector<DWORD>{440100, 440300};
      return std::vector<DWORD>{};
    };
    // The code serves as the name, so a list's text tells which area it stands for.
    env.areas.name = [](DWORD code) { return QString::number(code); };
    env.ownCity = [this] { return ownCity; };
    env.hotStock = [] { return testing_ui::StockKey(1, u"600000"_s); };
    // The results window runs modeless while the test plays the reply and the user.
    env.runResults = [this](CResultDlg& results) {
      ASSERT_TRUE(results.Create(kResultTemplate, nullptr));
      // Counted before the test's part runs, so a count of 1 afterwards shows that the window was
      // created and its checks were started.
      ++resultRuns;
      if (whileResultsRun) whileResultsRun(results);
      results.DestroyWindow();
    };
    return env;
  }
  CFindDlg& Open(LONG tab) {
    manager->SetEnvironment(environment());
    // EXPECT is used since a fatal assertion cannot leave a function that returns a reference.
    EXPECT_EQ(manager->ShowFindDlg(tab), S_OK);
    return *manager->FindWindow();
  }

  ComPtr<FakeFinder> finder = FakeFinder::Make();
  ComPtr<testing_stubs::FakeGroupMgr> groups = testing_stubs::FakeGroupMgr::Make();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();
  ComPtr<testing_stubs::FakeAddBuddy> adder = testing_stubs::FakeAddBuddy::Make();
  ComPtr<testing_stubs::FakeStockReference> reference = KnownReference();
  ComPtr<FakeSearcher> searcher = FakeSearcher::Make();
  ComPtr<CContactFingerFrameMgr> manager = CContactFingerFrameMgr::Make();
  bool online = true;
  bool regionTable = true;
  // Not in the region table itself: the page has to lead it back to 440300, its city, and 440000,
  // its province.
  DWORD ownCity = 440305;
  int resultRuns = 0;
  std::function<void(CResultDlg&)> whileResultsRun;
};

TEST_F(FindWindowTest, OpeningOnTheGroupTabChoosesTheKeywordAndASecondOpenOnlyRaises) {
  CFindDlg& window = Open(1);
  EXPECT_TRUE(window.GroupTabShown());
  EXPECT_EQ(window.Tabs().GetSelectedItemID(), kTabGroups);
  EXPECT_EQ(window.GetDlgItem(kIdByKeyword)->SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(window.GetDlgItem(kIdGroupLabel)->GetWindowText(), u"查找关键字:"_s);
  // Asks for the contact tab, yet the open window stays on the group tab.
  EXPECT_EQ(manager->ShowFindDlg(0), S_OK);
  EXPECT_EQ(manager->FindWindow(), &window);
  EXPECT_TRUE(window.GroupTabShown());
}

// Each tab's row of choices shows every choice whole: as wide as its text, none over another,
// all inside the window.
TEST_F(FindWindowTest, EveryChoiceOfATabsRowShowsWhole) {
  CFindDlg& window = Open(1);
  CRect client;
  window.GetClientRect(&client);
  for (const LONG selected : {kTabGroups, kTabContacts}) {
    SCOPED_TRACE(selected);
    (void)window.Tabs().SelectItemByID(selected);
    std::vector<CRect> shown;
    for (const int id : {kIdExactOrNumber, kIdByName, kIdByKeyword, kIdByCity, kIdNoConditions, kIdByStock}) {
      auto* choice = static_cast<CButton*>(window.GetDlgItem(id));
      // The other tab's choices are hidden and would wrongly count as overlapping.
      if (!choice->IsWindowVisible()) continue;
      CRect rect;
      choice->GetWindowRect(&rect);
      // Brought into client coordinates, which is what the right edge is measured against.
      window.ScreenToClient(&rect);
      EXPECT_GE(rect.Width(), choice->GetIdealSize().cx) << "cut: " << choice->GetWindowText().toStdString();
      EXPECT_LE(rect.right, client.right) << choice->GetWindowText().toStdString();
      for (const CRect& other : shown)
        EXPECT_TRUE(rect.left >= other.right || rect.right <= other.left)
            << "over another: " << choice->GetWindowText().toStdString();
      shown.push_back(rect);
    }
    // Keeps the loop from passing with too few choices visible: two on the group tab, five on the
    // contact tab.
    EXPECT_EQ(shown.size(), selected == kTabGroups ? 2u : 5u);
  }
}

// Each tab shows its mark in every state: the selected and hovered tabs take theirs from the
// further rows of the image list, which a strip of one row lacks.
TEST_F(FindWindowTest, EveryTabShowsItsMarkWhetherSelectedOrNot) {
  CFindDlg& window = Open(1);
  for (const LONG selected : {kTabGroups, kTabContacts}) {
    SCOPED_TRACE(selected);
    (void)window.Tabs().SelectItemByID(selected);
    const QImage picture = window.Tabs().Widget()->grab().toImage();
    for (int tab = 0; tab < 2; ++tab) {
      int dark = 0;  // the marks are dark blue on the light tab pictures
      // Tabs are 70 pixels wide and a border pixel is left out on each side: tab 1 is searched in
      // columns 71 to 138, rows 1 to 25.
      for (int y = 1; y < std::min(picture.height(), 26); ++y)
        for (int x = tab * 70 + 1; x < (tab + 1) * 70 - 1; ++x) dark += qRed(picture.pixel(x, y)) < 80 ? 1 : 0;
      // More than 20 dark pixels are asked for, so a few dark edge pixels do not pass for a mark.
      EXPECT_GT(dark, 20) << "tab " << tab << " has no mark";
    }
  }
}

TEST_F(FindWindowTest, GroupInputIsCheckedBeforeAnythingIsSent) {
  const struct {
    bool byNumber;
    QString typed;
    std::vector<Box> boxes;
  } cases[] = {
      {true, u""_s, {{u"错误提示"_s, u"请您输入群号码"_s, homedeck::kBoxOk}}},
      {true, u"1 2"_s, {{u"错误提示"_s, u"您输入的群号码不正确，请重新输入"_s, homedeck::kBoxOk}}},
      {true, u"0"_s, {{u"错误提示"_s, u"您输入的群号码不正确，请重新输入"_s, homedeck::kBoxOk}}},
      {true, u"4294967296"_s, {{u"错误提示"_s, u"您输入的群号码不正确，请重新输入"_s, homedeck::kBoxOk}}},
      {false, u""_s, {{u"错误提示"_s, u"请您输入查找条件"_s, homedeck::kBoxOk}}},
  };
  // One window serves the whole table; the groups fake is not cleared either, so the checks after
  // the loop cover all cases.
  CFindDlg& window = Open(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    homedeck->boxes.clear();
    Click(window, c.byNumber ? kIdExactOrNumber : kIdByKeyword);
    Type(*window.GetDlgItem(kIdGroupText), c.typed);
    Click(window, kIdFind);
    EXPECT_EQ(homedeck->boxes, c.boxes);
  }
  EXPECT_TRUE(groups->summaryRequests.empty());
  EXPECT_TRUE(groups->conditions.empty());
  EXPECT_EQ(resultRuns, 0);
}

TEST_F(FindWindowTest, GroupSearchesGoOutAndNotSignedInSendsNothing) {
  CFindDlg& window = Open(1);
  // Set after opening: being signed in is asked when Find is pressed.
  online = false;
  Type(*window.GetDlgItem(kIdGroupText), u"股票"_s);
  Click(window, kIdFind);
  EXPECT_EQ(homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"请先登录服务器"_s, homedeck::kBoxOk}}));
  EXPECT_TRUE(groups->conditions.empty());

  online = true;
  // The refused search left the typed keyword in the line, so pressing again is enough.
  Click(window, kIdFind);
  ASSERT_EQ(groups->conditions.size(), 1u);
  ComPtr<IBaseArray> keys;
  ASSERT_TRUE(SUCCEEDED(groups->conditions[0]->GetArray(u"arrSearchKey", keys.Put())));
  UINT count = 0;
  (void)keys->GetCount(&count);
  EXPECT_EQ(count, 1u);

  Click(window, kIdExactOrNumber);
  Type(*window.GetDlgItem(kIdGroupText), u"4294967295"_s);
  Click(window, kIdFind);
  EXPECT_EQ(groups->summaryRequests, std::vector<DWORD>{4294967295u});
  // The refused search opened no results window; the keyword and the number search opened one
  // each.
  EXPECT_EQ(resultRuns, 2);
}

TEST_F(FindWindowTest, AccountsAreSentCheckedAndNamesWithTheirConditions) {
  CFindDlg& window = Open(0);
  Type(window.ExactPage().AccountEdit(), u"12a"_s);
  Click(window, kIdFind);
  EXPECT_EQ(homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"您输入的号码不正确，请重新输入!"_s, homedeck::kBoxOk}}));
  // Type inserts, so the refused "12a" is cleared first.
  window.ExactPage().AccountEdit().SetWindowText(QString());
  Type(window.ExactPage().AccountEdit(), u" Me@Mail.COM "_s);
  Click(window, kIdFind);
  EXPECT_EQ(finder->accounts, std::vector<QString>{u"me@mail.com"_s});

  Click(window, kIdByName);
  EXPECT_EQ(window.CurrentPage(), 1);
  CWnd* name = window.NamePage().GetDlgItem(kIdName);
  // Seven characters are typed and the line keeps six, which is also what the criteria carry.
  Type(*name, u"一二三四五六七"_s);
  EXPECT_EQ(name->GetWindowText(), u"一二三四五六"_s);
  // Enter finds as the button does.
  (void)window.SendMessage(WM_KEYDOWN, VK_RETURN);
  ASSERT_EQ(finder->conditions.size(), 1u);
  EXPECT_EQ(BaseData::ReadStr(finder->conditions[0].get(), u"name"), u"一二三四五六"_s);

  Click(window, kIdNoConditions);
  // Searching without conditions has no page of its own, shown as -1; it still sends criteria,
  // with search type 3.
  EXPECT_EQ(window.CurrentPage(), -1);
  Click(window, kIdFind);
  ASSERT_EQ(finder->conditions.size(), 2u);
  EXPECT_EQ(BaseData::ReadByte(finder->conditions[1].get(), u"cSearchType"), 3);
}

// Setting the selection in code sends no notification on Windows, so the change message follows by
// hand, as after a user's choice.
void Choose(CFindPage& page, int list, int item) {
  auto* box = static_cast<CComboBox*>(page.GetDlgItem(list));
  (void)box->SetCurSel(item);
  (void)page.SendMessage(WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), 0);
}

QStringList Entries(CFindPage& page, int list) {
  auto* box = static_cast<CComboBox*>(page.GetDlgItem(list));
  QStringList entries;
  for (int i = 0; i < box->GetCount(); ++i) entries << box->GetLBText(i);
  return entries;
}

QString Chosen(CFindPage& page, int list) {
  auto* box = static_cast<CComboBox*>(page.GetDlgItem(list));
  return box->GetLBText(box->GetCurSel());
}

TEST_F(FindWindowTest, TheCityPageStartsOnTheOwnCityAndSendsTheChosenArea) {
  CFindDlg& window = Open(0);
  Click(window, kIdByCity);
  ASSERT_EQ(window.CurrentPage(), 2);
  CFindByCityPage& page = window.CityPage();
  EXPECT_TRUE(page.IsWindowVisible());
  EXPECT_EQ(Entries(page, kIdProvince), (QStringList{u" 不限"_s, u"110000"_s, u"440000"_s}));
  EXPECT_EQ(Chosen(page, kIdProvince), u"440000"_s);
  EXPECT_EQ(Chosen(page, kIdCity), u"440300"_s);
  // Six entries: the unlimited one and five ranges; index 5 is the last, with the open end 65535.
  EXPECT_EQ(Entries(page, kIdAge).size(), 6);
  Choose(page, kIdCitySex, 2);
  Choose(page, kIdAge, 5);
  Click(window, kIdFind);
  ASSERT_EQ(finder->conditions.size(), 1u);
  IBaseData* sent = finder->conditions[0].get();
  EXPECT_EQ(BaseData::ReadByte(sent, u"cSearchType"), 2);
  EXPECT_EQ(BaseData::ReadDword(sent, u"city"), 440300u);
  EXPECT_EQ(BaseData::ReadByte(sent, u"sex"), 2);
  EXPECT_EQ(BaseData::ReadWord(sent, u"age_max"), 65535);

  // A province without cities leaves the "any" entry only, and the province is sent.
  Choose(page, kIdProvince, 1);
  EXPECT_EQ(Entries(page, kIdCity), QStringList{u" 不限"_s});
  Click(window, kIdFind);
  ASSERT_EQ(finder->conditions.size(), 2u);
  // With no city chosen the province's code travels in the same field.
  EXPECT_EQ(BaseData::ReadDword(finder->conditions[1].get(), u"city"), 110000u);
  EXPECT_EQ(resultRuns, 2);

  // The contact tab comes back on the city page.
  window.Tabs().SelectItemByID(kTabGroups);
  EXPECT_FALSE(page.IsWindowVisible());
  window.Tabs().SelectItemByID(kTabContacts);
  EXPECT_EQ(window.CurrentPage(), 2);
  EXPECT_EQ(window.GetDlgItem(kIdByCity)->SendMessage(BM_GETCHECK), BST_CHECKED);
}

TEST_F(FindWindowTest, WithoutTheRegionTableTheCityPageSearchesAnywhere) {
  regionTable = false;
  CFindDlg& window = Open(0);
  Click(window, kIdByCity);
  // Without a table even the unlimited entry is missing, and the search goes out with no city
  // field.
  EXPECT_TRUE(Entries(window.CityPage(), kIdProvince).isEmpty());
  Click(window, kIdFind);
  ASSERT_EQ(finder->conditions.size(), 1u);
  DWORD city = 0;
  EXPECT_TRUE(FAILED(finder->conditions[0]->GetDword(u"city", &city)));
}

// Rows lie 60 pixels apart, the first picture at 25 and the 8th at 85. Index 13 ends the second
// row; its hit area starts at 80, five pixels above the pictures, and is 57 wide and 60 high.
TEST(GroupGrid, CellsRunInRowsOfSeven) {
  EXPECT_EQ(GridPictureRect(0), CRect(15, 25, 65, 75));
  EXPECT_EQ(GridPictureRect(7), CRect(15, 85, 65, 135)) << "the 8th group starts the second row";
  EXPECT_EQ(GridHitRect(13), CRect(352, 80, 409, 140));
}

TEST_F(FindWindowTest, TheGroupTabShowsTheMostActiveGroups) {
  CFindDlg& window = Open(1);
  CRecommendGroupDlg& grid = window.GroupGrid();
  ASSERT_TRUE(grid.GetSafeHwnd());
  EXPECT_TRUE(grid.IsWindowVisible());
  EXPECT_EQ(groups->popularRequests, std::vector<BYTE>{kMostActiveGroups});
  // 15 numbers: the grid keeps 14; one record is known at once, the others come later.
  std::vector<DWORD> numbers;
  // Numbers 101 to 115 take indexes 0 to 14, so 108 falls on index 7, the cell clicked below, and
  // 115 just beyond the 14 cells.
  for (DWORD id = 101; id <= 115; ++id) numbers.push_back(id);
  groups->known[101] = SearchResultGroup(101, 0);
  auto popular = Data();
  (void)popular->SetArray(u"arrGroupIDs", BaseData::DwordArray(numbers).get());
  (void)groups->popularCallback->OnResult(CallbackResult::Success, 0, popular.get());
  ASSERT_EQ(groups->requests.size(), 1u);
  // The known record 101 is shown at once and its number is still part of the request.
  EXPECT_EQ(groups->requests[0].ids.size(), 14u);
  EXPECT_EQ(grid.Groups().size(), 1u);
  auto later = Data();
  ComPtr<IBaseArray> records;
  ASSERT_TRUE(BaseData::CreateArray(records.Put()));
  // A partial reply is enough: 108 is added without waiting for the rest.
  for (const DWORD id : {DWORD(108), DWORD(115)}) (void)records->AddData(SearchResultGroup(id, 0).get());
  (void)later->SetArray(u"arResults", records.get());
  (void)groups->callback->OnResult(CallbackResult::Success, 0, later.get());
  EXPECT_TRUE(grid.Groups().contains(108));
  EXPECT_FALSE(grid.Groups().contains(115)) << "a group beyond the grid is not kept";

  // The mouse lights the 8th group (second row, first column) and a click selects it.
  const CPoint eighth = GridPictureRect(7).CenterPoint();
  (void)grid.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(eighth.x, eighth.y));
  EXPECT_EQ(grid.HotIndex(), 7);
  (void)grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(eighth.x, eighth.y));
  EXPECT_EQ(grid.SelectedIndex(), 7);
  (void)grid.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  // The point (3, 3) lies in no cell: leaving clears the light but not the selection.
  EXPECT_EQ(grid.HotIndex(), -1);
  EXPECT_EQ(grid.SelectedIndex(), 7);

  // The contact tab hides the grid and comes back on its own page.
  window.Tabs().SelectItemByID(kTabContacts);
  EXPECT_FALSE(grid.IsWindowVisible());
  EXPECT_EQ(window.CurrentPage(), 0);
}

TEST_F(FindWindowTest, ConditionResultsArePagedTenAtATime) {
  std::vector<ComPtr<IBaseData>> found;
  for (DWORD uin = 1; uin <= 25; ++uin) found.push_back(Person(uin, u"用户"_s));
  // Builds a reply with a record for each id asked, in the order asked. The locals are captured by
  // reference, which holds because the results run inside the Click below.
  const auto details = [&](const std::vector<DWORD>& ids) {
    std::vector<ComPtr<IBaseData>> people;
    for (const DWORD id : ids) people.push_back(Person(id, u"<b>名</b>"_s));
    return Results(people);
  };
  whileResultsRun = [&](CResultDlg& results) {
    (void)finder->conditionSink->OnResult(CallbackResult::Success, Results(found).get());
    // Only the ten people of the first page are asked for; the details of the others wait until
    // their page is turned to.
    ASSERT_EQ(finder->detailRequests.size(), 1u);
    EXPECT_EQ(finder->detailRequests[0].size(), 10u);
    EXPECT_EQ(results.Pages().PageCount(), 3);
    (void)finder->detailsSink->OnResult(CallbackResult::Success, details(finder->detailRequests[0]).get());
    EXPECT_EQ(results.List().RowCount(), 10);
    EXPECT_EQ(results.List().Contacts()[0].name, u"<b>名</b>"_s);
    EXPECT_FALSE(results.PreviousEnabled());
    EXPECT_TRUE(results.NextEnabled());
    // Each turn sends a new request, answered before the next turn: ids 11 to 20, then 21 to 25.
    for (int page = 1; page < 3; ++page) {
      (void)results.SendMessage(WM_FIND_NEXT_PAGE);
      (void)finder->detailsSink->OnResult(CallbackResult::Success, details(finder->detailRequests.back()).get());
    }
    EXPECT_EQ(finder->detailRequests.back(), (std::vector<DWORD>{21, 22, 23, 24, 25}));
    EXPECT_EQ(results.List().RowCount(), 5);
    EXPECT_FALSE(results.NextEnabled());
    EXPECT_TRUE(results.PreviousEnabled());
    EXPECT_EQ(results.GetDlgItem(kIdPageNumber)->GetWindowText(), u"当前第3页"_s);
    // Details the server did not give leave the page.
    (void)results.SendMessage(WM_FIND_PREVIOUS_PAGE);
    (void)finder->detailsSink->OnResult(CallbackResult::Success, details({11, 12}).get());
    // The page of 11 to 20 asked for ten and two came, so two rows stay.
    EXPECT_EQ(results.List().RowCount(), 2);
    (void)finder->detailsSink->OnResult(CallbackResult::TimeOut, nullptr);
    // A failed details request puts a message in place of the rows already shown.
    EXPECT_EQ(results.List().MessageText(), u"从服务器获取好友信息失败！"_s);
  };
  CFindDlg& window = Open(0);
  Click(window, kIdNoConditions);
  Click(window, kIdFind);
  EXPECT_EQ(resultRuns, 1);
}

TEST_F(FindWindowTest, NoResultAndLateRepliesShowNothingWrong) {
  whileResultsRun = [&](CResultDlg& results) {
    (void)finder->accountSink->OnResult(CallbackResult::Failed, 1, nullptr);
    // DataMode is off while the list shows a message instead of rows.
    EXPECT_FALSE(results.List().DataMode());
    EXPECT_EQ(results.List().MessageText(), u"没有相关查找结果!"_s);
  };
  CFindDlg& window = Open(0);
  Type(window.ExactPage().AccountEdit(), u"10001"_s);
  Click(window, kIdFind);
  ASSERT_EQ(resultRuns, 1);
  // The finder still holds the sink, so the reply below really reaches an object whose window is
  // gone.
  Click(window, kIdFindClose);
  EXPECT_EQ(manager->FindWindow(), nullptr);
  // The closed window's sinks reach nobody.
  EXPECT_EQ(finder->accountSink->OnResult(CallbackResult::Success, 1, Person(10001, u"x"_s).get()), S_OK);
}

TEST_F(FindWindowTest, ARowAddsThePersonOrAsksToJoinTheGroup) {
  groups->known[500] = SearchResultGroup(500, 0);
  groups->known[600] = SearchResultGroup(600, 3);
  whileResultsRun = [&](CResultDlg& results) {
    (void)groups->searchSink->OnResult(CallbackResult::Success, Results({}, {500, 600, 700}).get());
    // 700 is unknown: the page waits for the server, which knows 500 and 600 only.
    ASSERT_TRUE(groups->callback);
    auto reply = Results({SearchResultGroup(500, 0), SearchResultGroup(600, 3)});
    (void)groups->callback->OnResult(CallbackResult::Success, 0, reply.get());
    ASSERT_EQ(results.List().RowCount(), 2);
    // 700 came without details, and for groups that takes it out of the total too, not just off
    // the page.
    EXPECT_EQ(results.Pages().Total(), 2);
    // Acted on before row 0, so that the one box can only be the refusal of group 600.
    results.List().ActOn(1);
    EXPECT_EQ(homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"该群不允许任何人加入!"_s, homedeck::kBoxOk}}));
    results.List().ActOn(0);
    EXPECT_EQ(results.List().JoinDialog().m_groupId, 500u);
    EXPECT_NE(results.List().JoinDialog().GetSafeHwnd(), nullptr);
  };
  CFindDlg& window = Open(1);
  Type(*window.GetDlgItem(kIdGroupText), u"股票"_s);
  Click(window, kIdFind);
  EXPECT_EQ(resultRuns, 1);
}

TEST(FindResultListTest, AddingChoosesByWhoThePersonIs) {
  testing_stubs::SetPlatformTexts({{u"IsSelf"_s, u"不能加自己"_s}, {u"IsBuddy"_s, u"已是好友"_s}});
  const auto adder = testing_stubs::FakeAddBuddy::Make();
  FindRowActions actions;
  actions.selfUin = [] { return kSelf; };
  // Relation type 1 marks 2000 as a contact already; the others get 0.
  actions.relationType = [](DWORD uin) { return uin == 2000 ? 1u : 0u; };
  actions.isGroupMember = [](DWORD) { return false; };
  actions.contactName = [](DWORD) { return QString(); };
  CFindResultList list(
      [&](REFIID riid, void** service) -> HRESULT {
        if (riid == uuidof<IAddBuddyMgr>()) return adder->QueryInterface(riid, service);
        *service = nullptr;
        return E_NOINTERFACE;
      },
      actions);
  CDialog parent;
  ASSERT_TRUE(parent.Create(1, nullptr));
  // The list is a child window and needs a parent that exists; it is destroyed first below.
  ASSERT_TRUE(list.Create(CRect(0, 0, 420, 260), &parent, kIdResultList));
  FoundContact self{.uin = kSelf, .name = u"我"_s};
  FoundContact buddy{.uin = 2000, .name = u"老友"_s};
  FoundContact stranger{.uin = 3000, .name = u"新人"_s};
  list.ShowContacts({self, buddy, stranger});
  // One row for each way: the own number gives a message, the existing contact opens the add
  // dialog and the stranger is handed over for adding as a record with dwUin 3000.
  for (int row = 0; row < 3; ++row) list.ActOn(row);
  EXPECT_EQ(adder->messages, std::vector<QString>{u"不能加自己"_s});
  ASSERT_EQ(adder->addDialogs.size(), 1u);
  ASSERT_EQ(adder->addedContacts.size(), 1u);
  EXPECT_EQ(BaseData::ReadDword(adder->addedContacts[0].get(), u"dwUin"), 3000u);
  list.DestroyWindow();
  parent.DestroyWindow();
}

class FakeLongNicks final : public ComObject<FakeLongNicks, SingleThreadCount, ILongNickName> {
 public:
  std::map<DWORD, QString> nicks;
  HRESULT GetLongNickInfo(DWORD uin, IBaseData** record) override {
    // Asked before `nicks[uin]`, which would insert an empty nickname for an unknown number.
    if (!nicks.contains(uin)) return E_FAIL;
    auto data = Data();
    (void)data->SetStr(u"strLongNickname", BaseData::Wide(nicks[uin]));
    *record = data.Detach();
    return S_OK;
  }
  HRESULT UpdateLongNicks(IBaseArray*, IKeyedSinkBase*) override { return S_OK; }
  HRESULT CancelUpdateLongNicks(IKeyedSinkBase*) override { return S_OK; }
  HRESULT UploadLongNick(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelUploadLongNick(ISinkHelper*) override { return E_NOTIMPL; }

 private:
  ~FakeLongNicks() = default;
};

TEST(FindResultListTest, ANewLongNicknameOfAPersonShownIsReadAgain) {
  const auto nicks = FakeLongNicks::Make();
  CFindResultList list(
      [&](REFIID riid, void** service) -> HRESULT {
        if (riid == uuidof<ILongNickName>()) return nicks->QueryInterface(riid, service);
        *service = nullptr;
        return E_NOINTERFACE;
      },
      FindRowActions{});
  // Shown before the fake knows its nicknames, so a new one can come only from reading again after
  // an event.
  list.ShowContacts({FoundContact{.uin = 10, .longNick = u"旧"_s}, FoundContact{.uin = 11}});
  nicks->nicks = {{10, u"<i>新</i>"_s}, {11, u"别人的"_s}};
  const struct {
    LONG event;
    DWORD uin;
  } events[] = {
      {ContactIMInfoEvent::Info, 11}, {ContactIMInfoEvent::LongNickName, 10}, {ContactIMInfoEvent::LongNickName, 99}};
  // The first event is of another kind and the last is about nobody shown; just the middle one,
  // for 10, leads to a reading.
  for (const auto& e : events) (void)list.InfoSink()->OnContactIMInfoEvt(e.event, e.uin);
  EXPECT_EQ(list.Contacts()[0].longNick, u"<i>新</i>"_s);
  // 11 has a nickname waiting in the fake, so the empty text shows that the Info event did not
  // fetch it.
  EXPECT_EQ(list.Contacts()[1].longNick, QString());
}

// Shaped like the search box's event: the typed text under "edittext".
ComPtr<IBaseData> Typed(const QString& text) {
  auto data = Data();
  (void)data->SetStr(u"edittext", BaseData::Wide(text));
  return data;
}

// Names the chosen row of the drop-down, counted from 0.
ComPtr<IBaseData> Row(int row) {
  auto data = Data();
  (void)data->SetInt(u"nItem", row);
  return data;
}

TEST_F(FindWindowTest, TheStockPageFindsTheHoldersOfTheChosenStockOnce) {
  // The drop-down puts the user's own stocks first: it asks the platform for them.
  testing_ui::UiCore core;
  ASSERT_TRUE(core.ready());
  CFindDlg& window = Open(0);
  ASSERT_TRUE(window.GetDlgItem(kIdByStock)->IsWindowVisible());
  Click(window, kIdByStock);
  EXPECT_EQ(window.CurrentPage(), 3);
  CFindRecent& page = window.StockPage();
  ASSERT_TRUE(page.GetSafeHwnd() && page.IsWindowVisible());
  // The page starts on a popular stock, which a find sends at once.
  QString boxText;
  page.SearchBox().GetEditText(boxText);
  // The environment's hot stock 600000 is looked up in the reference for its name.
  EXPECT_EQ(boxText, u"浦发银行"_s);
  EXPECT_EQ(page.CodeText(), u"600000"_s);
  Click(window, kIdFind);
  ASSERT_EQ(finder->conditions.size(), 1u);
  EXPECT_EQ(BaseData::ReadByte(finder->conditions[0].get(), u"cSearchType"), 4);
  EXPECT_EQ(BaseData::ReadDword(finder->conditions[0].get(), u"dwStkIndex"), 11u);
  EXPECT_EQ(resultRuns, 1);
  page.SearchBox().GetEditText(boxText);
  EXPECT_EQ(boxText, QString()) << "the box is emptied once the results have closed";

  // The stock was handed over: a second find asks for one.
  Click(window, kIdFind);
  // Still one request: a find uses the stock up, and with none chosen it ends in a message.
  EXPECT_EQ(finder->conditions.size(), 1u);
  EXPECT_EQ(homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"请选定股票后再行查找!"_s, homedeck::kBoxOk}}));

  // Typing shows the hits; nothing matching shows the no-result form.
  page.OnStockEvent(widgetry::kEventTextChanged, Typed(u"zz"_s).get());
  EXPECT_TRUE(page.DropDown().IsWindowVisible());
  // 1 stands for the no-result form and 0 for a list of hits.
  EXPECT_EQ(page.DropDown().GetShowResultStatus(), 1);
  page.OnStockEvent(widgetry::kEventTextChanged, Typed(u"000"_s).get());
  EXPECT_EQ(page.DropDown().GetShowResultStatus(), 0);
  // Row 0 of the hits for "000" is index 12.
  page.OnStockEvent(widgetry::kEventConfirm, Row(0).get());
  EXPECT_FALSE(page.DropDown().IsWindowVisible());
  page.SearchBox().GetEditText(boxText);
  EXPECT_EQ(boxText, u"平安银行"_s);
  Click(window, kIdFind);
  ASSERT_EQ(finder->conditions.size(), 2u);
  EXPECT_EQ(BaseData::ReadDword(finder->conditions[1].get(), u"dwStkIndex"), 12u);

  // A chosen stock whose text is then emptied is no choice.
  page.OnStockEvent(widgetry::kEventTextChanged, Typed(u"6"_s).get());
  // Chooses 600000 first, so that the emptied text has a choice to undo.
  page.OnStockEvent(widgetry::kEventConfirm, Row(0).get());
  page.OnStockEvent(widgetry::kEventTextChanged, Typed(QString()).get());
  Click(window, kIdFind);
  EXPECT_EQ(finder->conditions.size(), 2u);
  // The second box joins the one from the earlier find without a stock.
  EXPECT_EQ(homedeck->boxes.size(), 2u);
}

}  // namespace
