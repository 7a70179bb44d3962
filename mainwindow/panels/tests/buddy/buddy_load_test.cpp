/*
 * Checks how a contact page turns the folders and contacts of the fake state into rows, and how
 * later events change those rows. Tests fill the state, bring the page up, call its handlers or
 * registered sinks directly, then compare rows, flash marks and the calls the state recorded.
 * Table-driven tests build a new PageFixture for each case, so contacts, timers and recorded calls
 * of one case cannot leak into the next.
 */
#include <gtest/gtest.h>

#include "page_fixture.h"

using namespace Qt::StringLiterals;
using namespace panels_test;

namespace {

// Defaulted equality lets whole vectors be compared, so a missing, extra or reordered row fails as
// well as a wrong flag.
struct RowView {
  int folderId;
  int collapsed;
  int items;
  bool operator==(const RowView&) const = default;
};

std::vector<RowView> rows(const CContactListCtrl& list) {
  std::vector<RowView> view;
  for (const tagListFolder& row : list.m_folders) view.push_back({row.folderId, row.collapsed, int(row.items.size())});
  return view;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in RowView's namespace;
// without it a failure would print raw bytes.
void PrintTo(const RowView& row, std::ostream* out) {
  *out << "{" << row.folderId << ", collapsed " << row.collapsed << ", " << row.items << " items}";
}

class BuddyLoad : public ::testing::Test, protected PageFixture {};

// Item counts include the own entry, so folder 1 with one buddy has 2 items. The first row stays
// open only while no folder holds a known contact: in the third case it has just the own entry,
// yet it is collapsed because of 20002 in folder 12.
TEST_F(BuddyLoad, FoldersAndFirstRowFlagsFollowWhetherTheUserHasContacts) {
  struct Case {
    const char* what;
    std::map<DWORD, QString> folders;
    std::vector<std::pair<DWORD, DWORD>> contacts;  // folder, Uin (with information)
    std::vector<std::pair<DWORD, DWORD>> unknown;   // folder, Uin without information
    std::vector<RowView> expected;
  };
  const Case cases[] = {
      {"only the own entry: folder 1 open, recent row closed",
       {{1, u"我的好友"_s}},
       {},
       {},
       {{1, 0, 1}, {kRecent, 1, 0}}},
      {"folder 1 with one buddy counts as contacts",
       {{1, u"我的好友"_s}},
       {{1, 20001}},
       {},
       {{1, 1, 2}, {kRecent, 1, 0}}},
      {"a buddy in another folder counts as contacts",
       {{1, u"我的好友"_s}, {12, u"同事"_s}},
       {{12, 20002}},
       {},
       {{1, 1, 1}, {12, 1, 1}, {kRecent, 1, 0}}},
      {"a contact without information is left out",
       {{1, u"我的好友"_s}},
       {},
       {{1, 20003}},
       {{1, 0, 1}, {kRecent, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture f;
    f.state->folders = c.folders;
    for (const auto& [folder, uin] : c.contacts) f.addContact(folder, uin, u"友"_s + QString::number(uin));
    // Only the folder's list gets this Uin, with no information record behind it, which is what
    // makes loading leave it out.
    for (const auto& [folder, uin] : c.unknown) f.state->folderContacts[folder].push_back(uin);
    CContactPage& page = f.loaded();
    EXPECT_EQ(rows(page), c.expected);
    EXPECT_TRUE(f.timerRuns(CBuddyPanel::kFlashTimer));
  }
}

TEST_F(BuddyLoad, WithoutFolderServiceLoadingFailsButStartsTheFlashTimer) {
  state->folderService = false;
  CContactPage& p = page();
  ASSERT_TRUE(p.Create(&main));
  // Create and LoadFolders are called separately here so that the result of LoadFolders itself can
  // be checked.
  EXPECT_EQ(p.LoadFolders(&p.GetRecent()), E_FAIL);
  EXPECT_TRUE(p.m_folders.empty());
  EXPECT_TRUE(timerRuns(CBuddyPanel::kFlashTimer));
}

TEST_F(BuddyLoad, FolderFlagsStayOnceTheUserClickedAHeader) {
  state->folders = {{1, u"我的好友"_s}};
  addContact(1, 20001, u"张三"_s);
  CContactPage& p = loaded();
  // With a buddy present, a fresh computation would collapse this row, as the table above shows;
  // the single header click is what keeps it at 0.
  p.m_folders[0].collapsed = 0;
  p.m_headerClicks = 1;
  p.UpdateFolderFlags();
  EXPECT_EQ(p.m_folders[0].collapsed, 0);
}

TEST_F(BuddyLoad, AddContactsLinkShowsBelowTheRecentHeaderOnlyWithoutBuddies) {
  state->folders = {{1, u"我的好友"_s}};
  main.ShowWindow(SW_SHOW);
  CContactPage& p = loaded();
  (void)p.Widget()->grab();
  CWnd* link = p.LinkWindow();
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->IsWindowVisible());
  EXPECT_EQ(link->GetDlgCtrlID(), int(CBuddyPanel::kLinkId));
  CRect place;
  link->GetWindowRect(&place);
  p.ScreenToClient(&place);
  // One folder was loaded, so row 1 is the recent row. Its rectangle is in list coordinates, hence
  // the scroll offset is taken off before comparing with the link's client position.
  const CRect& header = p.m_folders[1].headerRect;
  EXPECT_EQ(place.left, header.left + 3);
  EXPECT_EQ(place.top, header.bottom - p.m_scrollOffset);
  EXPECT_EQ(place.Height(), 20);

  p.SendMessage(CBuddyPanel::kLinkClicked);
  EXPECT_EQ(state->calls, std::vector<std::string>{"find 1"});

  // The buddy goes straight into the state with no event or reload, so painting alone has to
  // notice it and hide the link.
  state->buddies.insert(20001);
  (void)p.Widget()->grab();
  EXPECT_FALSE(link->IsWindowVisible());
}

// flashMark belongs to the folder row and is shared by its items, so it may drop to 0 only when
// the last flashing item of that row stops.
TEST_F(BuddyLoad, StoppingOneFlashKeepsTheRowBlinkingWhileAnotherItemFlashes) {
  state->folders = {{1, u"我的好友"_s}, {12, u"同事"_s}};
  addContact(12, 20001, u"甲"_s);
  addContact(12, 20002, u"乙"_s);
  CContactPage& p = loaded();
  const int r = row(12);
  p.StartFlash(20001);
  p.StartFlash(20002);
  p.StartFlash(29999);  // no item: not recorded
  ASSERT_EQ(p.Flashes().size(), 2u);
  p.StopFlash(20001);
  EXPECT_EQ(p.m_folders[r].flashMark, 1);
  ASSERT_EQ(p.Flashes().size(), 1u);
  EXPECT_EQ(p.Flashes()[0].uin, 20002u);
  p.StopFlash(20002);
  EXPECT_EQ(p.m_folders[r].flashMark, 0);
  EXPECT_TRUE(p.Flashes().empty());
}

// The flash has to follow the Uin, not the row: after the move the new item and row 12 are marked,
// and row 1 is cleared because nothing in it flashes any more.
TEST_F(BuddyLoad, MovedContactFlashesAgainInItsNewRow) {
  state->folders = {{1, u"我的好友"_s}, {12, u"同事"_s}};
  addContact(1, 20001, u"甲"_s);
  CContactPage& p = loaded();
  p.StartFlash(20001);
  // Kernel moved the contact to folder 12.
  state->folderContacts[1].clear();
  state->folderContacts[12] = {20001};
  EXPECT_EQ(p.OnPresentationEvt(20001), S_OK);
  int folder = -1, item = -1;
  ASSERT_TRUE(p.FindItem(20001, folder, item));
  EXPECT_EQ(p.m_folders[folder].folderId, 12);
  EXPECT_EQ(p.m_folders[folder].items[item].flashFlag, 1);
  EXPECT_EQ(p.m_folders[folder].flashMark, 1);
  EXPECT_EQ(p.m_folders[row(1)].flashMark, 0);
}

TEST_F(BuddyLoad, AnotherContactArrivingKeepsTheFlashingContactsRowBlinking) {
  struct Case {
    const char* what;
    DWORD uin;
    DWORD folder;  // where the contact stands after the event
  };
  const Case cases[] = {
      {"a buddy moved between other folders", 20001, 13},
      {"a new buddy added", 20003, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture f;
    f.state->folders = {{1, u"我的好友"_s}, {12, u"同事"_s}, {13, u"同学"_s}};
    f.addContact(1, 20001, u"甲"_s);
    f.addContact(12, 20002, u"乙"_s);
    CContactPage& p = f.loaded();
    p.StartFlash(20002);
    // The contact is taken out of every folder before being added again, so it stands in one
    // folder only. For the new buddy 20003 this removes nothing.
    for (auto& [folder, uins] : f.state->folderContacts) std::erase(uins, c.uin);
    f.addContact(c.folder, c.uin, u"丙"_s);
    ASSERT_EQ(p.OnPresentationEvt(c.uin), S_OK);
    // Every row is checked, the recent one included, so a mark lost from folder 12 or left on a
    // wrong row both fail.
    for (int r = 0; r < int(p.m_folders.size()); ++r)
      EXPECT_EQ(p.m_folders[r].flashMark, p.m_folders[r].folderId == 12 ? 1 : 0)
          << "folder " << p.m_folders[r].folderId;
  }
}

// The sound needs three things together: a change from status 0 to a nonzero one, closeAll off and
// buddyLogin on. Going from 2 to 3 is silent because the contact was already online.
TEST_F(BuddyLoad, StatusEventsUpdateRowsAndPlayTheLogInSoundAsSet) {
  struct Case {
    const char* what;
    WORD before;
    WORD after;
    bool closeAll;
    bool loginSound;
    size_t played;
  };
  const Case cases[] = {
      {"coming online plays the sound", 0, 1, false, true, 1},
      {"all sounds off", 0, 1, true, true, 0},
      {"log-in sound off", 0, 1, false, false, 0},
      {"busy to away plays nothing", 2, 3, false, true, 0},
      {"going offline plays nothing", 1, 0, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture f;
    f.state->folders = {{1, u"我的好友"_s}};
    f.addContact(1, 20001, u"甲"_s);
    f.state->sounds.closeAll = c.closeAll;
    f.state->sounds.buddyLogin = c.loginSound;
    CContactPage& p = f.loaded();
    // The old status has to be in the row before the event, since the event carries only the new
    // one.
    p.SetItemStatus(20001, c.before);
    auto data = NewData();
    (void)data->SetWord(u"@wStatus", c.after);
    EXPECT_EQ(p.OnStatusEvt(1, 20001, data.get()), S_OK);
    EXPECT_EQ(f.state->played.size(), c.played);
    // 77 is no status in the table, so a lookup that writes nothing cannot pass by accident.
    WORD shown = 77;
    p.GetItemStatus(20001, shown);
    EXPECT_EQ(shown, c.after);
  }
}

TEST_F(BuddyLoad, OwnStatusZeroShowsEveryoneOfflineAndRefreshesTheOwnHeader) {
  state->folders = {{1, u"我的好友"_s}};
  addContact(1, 20001, u"甲"_s);
  CContactPage& p = loaded();
  // The contact is put online first; otherwise its 0 after the event would prove nothing.
  p.SetItemStatus(20001, 1);
  auto data = NewData();
  (void)data->SetWord(u"@wStatus", 0);
  EXPECT_EQ(p.OnStatusEvt(1, kSelf, data.get()), S_OK);
  for (const tagListItem& item : p.m_folders[row(1)].items) EXPECT_EQ(item.status, 0) << item.id;
  EXPECT_EQ(state->calls, std::vector<std::string>{"refresh own"});
  EXPECT_TRUE(state->played.empty());
}

// Ten sinks are registered when the page is made and two more by Create, and teardown must give
// back all 12. An event before Create still returns S_OK but has no effect.
TEST_F(BuddyLoad, EventsBeforeCreateAreDroppedAndTeardownUnregistersEverySink) {
  state->folders = {{1, u"我的好友"_s}};
  CContactPage& p = page();
  EXPECT_EQ(state->registered.size(), 10u);
  // This reference keeps the sink alive after the page is destroyed, so the late event below is
  // delivered to a sink whose page is gone.
  const ComPtr<IContactIMStatusEvt> status = state->sink<IContactIMStatusEvt>();
  ASSERT_TRUE(status);
  auto data = NewData();
  (void)data->SetWord(u"@wStatus", 0);
  EXPECT_EQ(status->OnContactIMStatusEvt(1, kSelf, data.get()), S_OK);
  EXPECT_TRUE(state->calls.empty());

  ASSERT_TRUE(p.Create(&main));
  EXPECT_EQ(state->registered.size(), 12u);
  EXPECT_EQ(status->OnContactIMStatusEvt(1, kSelf, data.get()), S_OK);
  EXPECT_EQ(state->calls, std::vector<std::string>{"refresh own"});

  destroyPage();
  EXPECT_TRUE(state->registered.empty());
  EXPECT_EQ(state->unregistered.size(), 12u);
  // A late event reaches nothing.
  EXPECT_EQ(status->OnContactIMStatusEvt(1, kSelf, data.get()), S_OK);
  EXPECT_EQ(state->calls.size(), 1u);
}

TEST_F(BuddyLoad, TakenSystemItemsGoToTheContactNotices) {
  CContactPage& p = page();
  ASSERT_TRUE(p.Create(&main));
  auto items = NewArray();
  for (int i = 0; i < 3; ++i) (void)items->AddDword(DWORD(i));
  const ComPtr<IIMMsgChainReader> reader = state->sink<IIMMsgChainReader>();
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->OnMsgTaken(BStr(u"system"_s).get(), BStr(u"3"_s).get(), BStr(u"20001"_s).get(), items.get()), S_OK);
  EXPECT_EQ(state->calls, std::vector<std::string>{"notices system 3 3"});
}

TEST_F(BuddyLoad, ListUpdatesNameContactsWithoutNameByTheirUin) {
  state->folders = {{1, u"我的好友"_s}};
  // An empty record differs from no record: the contact is known and therefore listed, but has no
  // name, so its number becomes the text.
  state->info[20005] = ContactRecord{};
  CContactPage& p = loaded();
  auto items = NewArray();
  ComPtr<IBaseData> element;
  ASSERT_TRUE(SUCCEEDED(items->CreateData(element.Put())));
  (void)element->SetDword(u"dwFolderID", 1);
  (void)element->SetDword(u"dwUin", 20005);
  EXPECT_EQ(p.OnListUpdate(1, items.get()), S_OK);
  // An update whose first argument is 2 answers 1, which is S_FALSE. That still counts as success
  // for SUCCEEDED, so the exact value is compared.
  EXPECT_EQ(p.OnListUpdate(2, items.get()), 1);
  int folder = -1, item = -1;
  ASSERT_TRUE(p.FindItem(20005, folder, item));
  EXPECT_EQ(p.m_folders[folder].items[item].text, u"20005"_s);
}

TEST_F(BuddyLoad, RowHeightFollowsTheHeadMode) {
  state->headMode = 1;
  state->folders = {{1, u"我的好友"_s}};
  CContactPage& p = loaded();
  // Head mode 1 read while loading gives rows of 24, while setting the same mode through
  // SetHeadMode gives 25, so both paths are checked.
  EXPECT_EQ(p.m_rowHeight, 24);
  EXPECT_EQ(p.m_headSize, 20);
  p.SetHeadMode(1);
  EXPECT_EQ(p.m_rowHeight, 25);
  p.SetHeadMode(2);
  EXPECT_EQ(p.m_rowHeight, 48);
  // Each SetHeadMode call stores its mode, even when it equals the current one; loading stores
  // nothing.
  EXPECT_EQ(state->headModesStored, (std::vector<DWORD>{1, 2}));
}

TEST_F(BuddyLoad, DoubleClickOpensAChatExceptOnTheOwnEntry) {
  state->folders = {{1, u"我的好友"_s}};
  addContact(1, 20001, u"甲"_s);
  CContactPage& p = loaded();
  int folder = -1, item = -1;
  ASSERT_TRUE(p.FindItem(kSelf, folder, item));
  p.OnItemDblClick(folder, item);
  ASSERT_TRUE(p.FindItem(20001, folder, item));
  p.OnItemDblClick(folder, item);
  // The own entry leads to the self page and adds no chat, so the one opened chat must belong to
  // 20001.
  EXPECT_EQ(state->calls, std::vector<std::string>{"self page"});
  ASSERT_EQ(state->opened.size(), 1u);
  EXPECT_EQ(state->opened[0].key, 20001u);
  EXPECT_EQ(state->opened[0].type, kChatSessionBuddy);
}

}  // namespace
