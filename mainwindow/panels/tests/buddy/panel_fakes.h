// Stand-ins for what the buddy and recent panels reach: one fake of the panels' services that
// answers from a plain state and records every request, and a menu runner that records the
// menus it was shown and picks a command.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "buddy/panel_parts.h"
#include "buddy/panel_services.h"
#include "dialogs/group_name_dlg.h"
#include "dialogs/message_dlg.h"
#include "interfaces/callback_sinks.h"
#include "lookkit/menu_xp.h"
#include "port/ui/menu.h"
#include "shared/base_data.h"
#include "testing/nested_loop.h"

namespace panels_test {

using namespace homedeck::panels;

// The own uin. It is the default of PanelState::self and the fixture's core is built with it, so
// both name the same user.
inline constexpr DWORD kSelf = 10000;

// The creation result is dropped, so a caller gets whatever Put() received and no error code.
inline ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  return data;
}

inline ComPtr<IBaseArray> NewArray() {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.Put());
  return array;
}

// A box or dialog run modally: what it showed.
struct ModalRun {
  QString caption;
  QString text;
  // Stays 0 for dialogs that have no kind, such as the folder-name dialog.
  int kind = 0;
};

// Shared between a test and the fakes: the test sets the answers, the fakes append what was asked.
// Most requests are recorded without effect, so deleting a folder leaves it in folders; a test
// that wants the change edits the maps and sends the event itself. The put-out list, the temporary
// black list and the receive modes do change when set. The service flags imitate a service that is
// not there.
struct PanelState {
  DWORD self = kSelf;
  // Folders: id → name, in id order; contacts per folder; information records.
  bool folderService = true;
  std::map<DWORD, QString> folders;
  // Contacts keep the order in which they were added. A folder may have no entry here and then
  // counts as empty.
  std::map<DWORD, std::vector<DWORD>> folderContacts;
  bool presentationService = true;
  bool infoService = true;
  std::map<DWORD, ContactRecord> info;
  std::map<DWORD, WORD> statuses;  // absent: 255
  // Filled separately from folderContacts: a contact added to a folder is not a buddy for
  // IsBuddy() until its uin is put here too.
  std::set<DWORD> buddies;
  bool relationService = true;
  std::map<DWORD, QString> longNicks;
  std::map<DWORD, QString> miniBlogs;  // unread item text by Uin (item id = Uin * 10)

  // Settings.
  bool settings = true;
  // What HeadMode() reports. Storing a mode goes to headModesStored and leaves this value alone.
  DWORD headMode = 2;
  std::vector<DWORD> putOut;
  SoundSettings sounds{false, true, QStringLiteral("online.wav")};
  std::vector<QString> played;
  std::vector<DWORD> headModesStored;

  bool chatSettings = true;
  std::vector<DWORD> tempBlackList;

  // Sessions.
  struct Session {
    DWORD key;
    LONG type;
    DWORD toUin;  // "dwToUin" of the context, 0 without
  };
  std::vector<Session> opened;
  // What HasSession() answers from. Opening or closing a session does not change it, so a test
  // sets it by hand.
  std::set<std::pair<DWORD, LONG>> openSessions;
  std::vector<std::pair<DWORD, LONG>> closed;

  // Recent list.
  bool recentService = true;
  std::map<BYTE, std::vector<DWORD>> recentKeys;
  // Returned by ClearRecent(); the call is counted in clears even when this is a failure.
  HRESULT clearResult = S_OK;
  int clears = 0;
  std::vector<std::pair<DWORD, BYTE>> recentDeleted;
  std::map<std::pair<QString, DWORD>, DWORD> unread;  // (main type, key) → items

  // Groups and discussions.
  std::map<DWORD, GroupFacts> groups;
  BYTE commonPrior = 5;
  std::vector<std::pair<DWORD, BYTE>> groupModes;
  std::vector<DWORD> quitGroups;
  std::vector<std::pair<LONG, DWORD>> groupOptions;
  std::map<DWORD, QString> discussNames;
  std::map<DWORD, DWORD> discussTypes;
  std::vector<std::pair<DWORD, BYTE>> discussModes;
  std::vector<DWORD> quitDiscussions;
  // Holds the request objects themselves, so a test can read their fields after the menu call has
  // returned.
  std::vector<ComPtr<IBaseData>> discussRequests;

  // Requests of the page.
  std::vector<DWORD> deletedBuddies;
  std::vector<QString> addedFolders;
  HRESULT addFolderResult = S_OK;
  std::vector<std::pair<DWORD, QString>> renamedFolders;
  std::vector<DWORD> deletedFolders;
  std::vector<std::pair<DWORD, DWORD>> moves;
  std::vector<QString> finds;
  // The sink of the latest search, kept so that it can be reached after FindContact() returns.
  ComPtr<IKeyedSinkBase> findSink;

  // Manager, dialogs and web pages.
  std::vector<std::string> calls;  // "record 我的好友 20001", "info 20001 1", "find 1", ...
  std::vector<ModalRun> boxes;     // message boxes of the manager
  // Answers MessageBox() of the services, while modalAnswer answers dialogs run through
  // RunModal(). The two routes are recorded apart, in boxes and modals.
  HRESULT boxAnswer = S_OK;
  std::vector<ModalRun> modals;  // dialogs run modally
  INT_PTR modalAnswer = IDOK;
  QString typedFolderName;  // what the folder-name dialog returns
  std::vector<ComPtr<IBaseData>> addedContacts;

  // Core: registrations and services.
  std::vector<std::pair<QString, ComPtr<IUnknown>>> registered;  // event point text, sink
  std::vector<QString> unregistered;
  // The sink registered at the point of I, null when none.
  template <typename I>
  ComPtr<I> sink() const {
    // Points are compared by their text form. An object that is registered at the right point but
    // does not offer the interface is passed over, and the first one that does is returned.
    for (const auto& [point, object] : registered) {
      if (point != uuidof<I>().ToString()) continue;
      ComPtr<I> typed;
      if (SUCCEEDED(object->QueryInterface(uuidof<I>(), typed.PutVoid()))) return typed;
    }
    return {};
  }
};

inline std::string Utf8(const QString& text) { return text.toStdString(); }

// Keeps nothing but the shared state, so several instances built over one state behave as the same
// services.
class FakePanelServices final : public PanelServices {
 public:
  explicit FakePanelServices(std::shared_ptr<PanelState> state) : m(std::move(state)) {}

  bool RegisterExtension(REFGUID point, IBaseData*, IUnknown* sink) override {
    m->registered.emplace_back(point.ToString(), ComPtr<IUnknown>(sink));
    return true;
  }
  bool UnregisterExtension(REFGUID point, IUnknown* sink) override {
    for (auto it = m->registered.begin(); it != m->registered.end(); ++it) {
      // Point and sink must both match, so one sink registered at two points loses just the one
      // named. A second call for the same pair returns false.
      if (it->first != point.ToString() || it->second.get() != sink) continue;
      // Erasing invalidates the iterator, which is why the function returns from inside the loop.
      m->registered.erase(it);
      m->unregistered.push_back(point.ToString());
      return true;
    }
    return false;
  }
  DWORD SelfUin() override { return m->self; }
  QString ContactName(DWORD uin) override {
    const auto found = m->info.find(uin);
    // Falls back to the number: a uin without a record, or with an empty name, is shown as for
    // example "20001".
    return found == m->info.end() || found->second.name.isEmpty() ? QString::number(uin) : found->second.name;
  }
  HRESULT ShowContactNotices(BSTR mainType, BSTR subType, IBaseArray* items) override {
    // Stays 0 for a null array, so the recorded text always ends in a number.
    UINT count = 0;
    if (items) (void)items->GetCount(&count);
    m->calls.push_back("notices " + Utf8(QString::fromUtf16(mainType)) + " " + Utf8(QString::fromUtf16(subType)) + " " +
                       std::to_string(count));
    return S_OK;
  }

  std::optional<std::vector<DWORD>> FolderIds() override {
    // No value means the service is absent; an empty list means it is there and has no folders.
    if (!m->folderService) return std::nullopt;
    std::vector<DWORD> ids;
    for (const auto& entry : m->folders) ids.push_back(entry.first);
    return ids;
  }
  bool HasFolderService() override { return m->folderService; }
  std::optional<QString> FolderName(DWORD folder) override {
    const auto found = m->folders.find(folder);
    if (!m->folderService || found == m->folders.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::vector<DWORD>> FolderContacts(DWORD folder) override {
    // Checked against folders and not folderContacts, so a known folder without contacts gives an
    // empty list and an unknown one gives no value.
    if (!m->presentationService || !m->folders.count(folder)) return std::nullopt;
    return m->folderContacts[folder];
  }
  std::optional<DWORD> ContactFolder(DWORD uin, DWORD, HRESULT* result) override {
    // Lets the caller tell two kinds of "no folder" apart: S_OK means the contact is in none,
    // E_FAIL means there was no service to ask.
    if (result) *result = m->presentationService ? S_OK : E_FAIL;
    // Folders are searched in id order, so a uin listed in two folders is found in the lower one.
    for (const auto& [folder, uins] : m->folderContacts)
      if (std::find(uins.begin(), uins.end(), uin) != uins.end()) return folder;
    return std::nullopt;
  }
  HRESULT ContactInfo(DWORD uin, ContactRecord& record) override {
    // A missing service gives E_FAIL and an unknown uin E_NOTFOUND; record is left untouched in
    // both cases.
    if (!m->infoService) return E_FAIL;
    const auto found = m->info.find(uin);
    if (found == m->info.end()) return E_NOTFOUND;
    record = found->second;
    return S_OK;
  }
  WORD ContactStatus(DWORD uin) override {
    const auto found = m->statuses.find(uin);
    return found == m->statuses.end() ? 255 : found->second;
  }
  bool IsBuddy(DWORD uin) override { return m->buddies.count(uin) > 0; }
  std::optional<std::vector<DWORD>> Buddies() override {
    if (!m->relationService) return std::nullopt;
    return std::vector<DWORD>(m->buddies.begin(), m->buddies.end());
  }
  // Indexing the map adds an empty text for an unknown uin, so the answer is then an empty string.
  QString LongNickname(DWORD uin) override { return m->longNicks[uin]; }

  // Like the folder requests below, this reports success at once and never calls the sink, so no
  // reply follows by itself.
  HRESULT DeleteBuddy(DWORD uin, IKeyedSinkBase*) override {
    m->deletedBuddies.push_back(uin);
    return S_OK;
  }
  HRESULT AddFolder(const QString& name, ISinkHelper*) override {
    // Recorded before the result is returned, so refused names are in the list as well.
    m->addedFolders.push_back(name);
    return m->addFolderResult;
  }
  HRESULT RenameFolder(DWORD folder, const QString& name, ISinkHelper*) override {
    m->renamedFolders.emplace_back(folder, name);
    return S_OK;
  }
  HRESULT DeleteFolder(DWORD folder, ISinkHelper*) override {
    m->deletedFolders.push_back(folder);
    return S_OK;
  }
  HRESULT MoveContact(DWORD uin, DWORD folder, ISinkHelper*) override {
    m->moves.emplace_back(uin, folder);
    return S_OK;
  }
  HRESULT FindContact(const QString& text, IKeyedSinkBase* sink) override {
    m->finds.push_back(text);
    m->findSink = ComPtr<IKeyedSinkBase>(sink);
    return S_OK;
  }

  std::optional<INT64> UnreadMiniBlog(DWORD uin) override {
    if (!m->miniBlogs.count(uin)) return std::nullopt;
    // The item id is made from the uin so that MiniBlogText() can find its way back: 20001 gives
    // 200010, and 200010 / 10 gives 20001.
    return INT64(uin) * 10;
  }
  QString MiniBlogText(INT64 item) override {
    const auto found = m->miniBlogs.find(DWORD(item / 10));
    return found == m->miniBlogs.end() ? QString() : found->second;
  }
  // The item stays in miniBlogs, so UnreadMiniBlog() goes on reporting it after this.
  void MarkMiniBlogRead(INT64 item) override { m->calls.push_back("read " + std::to_string(item)); }

  std::optional<DWORD> HeadMode() override {
    // No value stands for absent settings and leaves the choice of a default to the caller.
    if (!m->settings) return std::nullopt;
    return m->headMode;
  }
  void SetHeadMode(DWORD mode) override { m->headModesStored.push_back(mode); }
  bool HasSettings() override { return m->settings; }
  bool IsPutOut(DWORD uin) override { return std::find(m->putOut.begin(), m->putOut.end(), uin) != m->putOut.end(); }
  std::vector<DWORD> PutOutList() override { return m->putOut; }
  // Takes effect at once, so the next IsPutOut() sees it. Toggling the same contact twice depends
  // on this.
  void SetPutOutList(const std::vector<DWORD>& uins) override { m->putOut = uins; }
  std::optional<SoundSettings> Sounds() override {
    if (!m->settings) return std::nullopt;
    return m->sounds;
  }
  void PlaySound(const QString& file) override { m->played.push_back(file); }

  bool HasChatSettings() override { return m->chatSettings; }
  std::optional<LONG> FindInTempBlackList(DWORD uin) override {
    const auto found = std::find(m->tempBlackList.begin(), m->tempBlackList.end(), uin);
    if (!m->chatSettings || found == m->tempBlackList.end()) return std::nullopt;
    // The answer is a position and not a uin: with {5, 7} in the list, looking up 7 gives 1.
    return LONG(found - m->tempBlackList.begin());
  }
  std::vector<DWORD> TempBlackList() override { return m->tempBlackList; }
  void SetTempBlackList(const std::vector<DWORD>& uins) override { m->tempBlackList = uins; }

  bool OpenSession(DWORD key, LONG type, IBaseData* context) override {
    DWORD to = 0;
    // The context may be null; the target then stays 0 in the recorded session.
    if (context) (void)context->GetDword(u"dwToUin", &to);
    m->opened.push_back({key, type, to});
    return true;
  }
  bool HasSession(DWORD key, LONG type) override { return m->openSessions.count({key, type}) > 0; }
  void CloseSession(DWORD key, LONG type) override { m->closed.emplace_back(key, type); }

  bool HasRecentService() override { return m->recentService; }
  std::vector<DWORD> RecentKeys(BYTE kind) override { return m->recentKeys[kind]; }
  // The key doubles as its time, which gives a fixed order without a clock: 20002 counts as later
  // than 20001.
  DWORD RecentTime(DWORD key, BYTE) override { return key; }
  HRESULT DeleteRecent(DWORD key, BYTE kind) override {
    // Without the service nothing is recorded. With it the key is noted but stays in recentKeys,
    // so a reload would bring it back.
    if (!m->recentService) return E_NOINTERFACE;
    m->recentDeleted.emplace_back(key, kind);
    return S_OK;
  }
  HRESULT ClearRecent() override {
    if (!m->recentService) return E_NOINTERFACE;
    ++m->clears;
    return m->clearResult;
  }
  DWORD UnreadCount(const QString& mainType, DWORD key) override {
    // Main type and key are looked up together, so the same number can have different counts as a
    // person and as a group.
    const auto found = m->unread.find({mainType, key});
    return found == m->unread.end() ? 0 : found->second;
  }

  std::optional<GroupFacts> Group(DWORD group) override {
    const auto found = m->groups.find(group);
    if (found == m->groups.end()) return std::nullopt;
    return found->second;
  }
  BYTE CommonPriorRecvMsgType() override { return m->commonPrior; }
  HRESULT SetGroupRecvMode(DWORD group, BYTE type) override {
    m->groupModes.emplace_back(group, type);
    // The check keeps the index operator from creating a group that the test never set up; the
    // request is recorded either way.
    if (m->groups.count(group)) m->groups[group].receiveType = type;
    return S_OK;
  }
  HRESULT QuitGroup(DWORD group) override {
    m->quitGroups.push_back(group);
    return S_OK;
  }
  void ShowGroupOption(LONG page, DWORD group) override { m->groupOptions.emplace_back(page, group); }
  bool HasDiscuss(DWORD discussion) override { return m->discussNames.count(discussion) > 0; }
  QString DiscussName(DWORD discussion) override { return m->discussNames[discussion]; }
  DWORD DiscussRecvMsgType(DWORD discussion) override { return m->discussTypes[discussion]; }
  HRESULT SetDiscussRecvMode(DWORD discussion, BYTE type) override {
    m->discussModes.emplace_back(discussion, type);
    // Unlike the group version this creates the entry if needed, so the new type can be read back
    // even for a discussion without a name.
    m->discussTypes[discussion] = type;
    return S_OK;
  }
  HRESULT QuitDiscuss(DWORD discussion) override {
    m->quitDiscussions.push_back(discussion);
    return S_OK;
  }
  void CreateDiscuss(IBaseData* request) override { m->discussRequests.emplace_back(request); }

  void ShowMsgRecord(const QString& category, DWORD key) override {
    m->calls.push_back("record " + Utf8(category) + " " + std::to_string(key));
  }
  void ShowContactInfo(DWORD uin, LONG mode) override {
    m->calls.push_back("info " + std::to_string(uin) + " " + std::to_string(mode));
  }
  void ShowSelfInfo() override { m->calls.push_back("self info"); }
  void ShowRemark(DWORD uin) override { m->calls.push_back("remark " + std::to_string(uin)); }
  void RefreshOwnInfo() override { m->calls.push_back("refresh own"); }
  HRESULT MessageBox(const QString& caption, const QString& text, UINT kind) override {
    // Kind is stored as int so that these entries share ModalRun with the dialogs.
    m->boxes.push_back({caption, text, int(kind)});
    return m->boxAnswer;
  }
  void ShowFindDlg(LONG page) override { m->calls.push_back("find " + std::to_string(page)); }
  void AddContact(IBaseData* person) override { m->addedContacts.emplace_back(person); }
  void GotoSelfPage() override { m->calls.push_back("self page"); }
  void GotoUserPage(DWORD uin) override { m->calls.push_back("user page " + std::to_string(uin)); }
  void GotoMiniBlog(DWORD uin) override { m->calls.push_back("miniblog " + std::to_string(uin)); }
  void GotoGroupDisband(DWORD group) override { m->calls.push_back("disband " + std::to_string(group)); }

  // Texts are their keys, so tests see which key a menu used.
  QString Text(const QString& key) override { return key; }
  // Records the dialog by its class and returns the scripted answer without running it, so no test
  // waits for input.
  INT_PTR RunModal(CDialog& dialog) override {
    if (auto* box = dynamic_cast<CMessageDlg*>(&dialog)) {
      m->modals.push_back({box->Caption(), box->Text(), box->Kind()});
    } else if (auto* name = dynamic_cast<CDlgGroupName*>(&dialog)) {
      m->modals.push_back({QStringLiteral("group name"), {}, 0});
      // The name is filled in whatever modalAnswer is, so a test of cancelling can have a typed
      // name too.
      name->SetGroupName(m->typedFolderName);
    } else {
      // Any other dialog leaves only this mark, which still shows that one was run.
      m->modals.push_back({QStringLiteral("other"), {}, 0});
    }
    return m->modalAnswer;
  }

 private:
  std::shared_ptr<PanelState> m;
};

// One entry of a shown menu; sub-menu entries follow their sub-menu item with depth 1.
struct MenuEntry {
  UINT id;
  bool grayed;
  bool checked;
  int depth;
  bool operator==(const MenuEntry&) const = default;
};

// Records each menu shown and answers the next scripted command; 0 when none is left or the
// command is not an enabled item of the menu.
class MenuRecorder final : public port::ui::PopupMenuRunner {
 public:
  // Becomes the current runner on construction and keeps the one it replaced. The destructor puts
  // that one back, so nested recorders must go in reverse order of their creation.
  MenuRecorder() : m_previous(port::ui::SetPopupMenuRunner(this)) {}
  ~MenuRecorder() override { port::ui::SetPopupMenuRunner(m_previous); }
  // The runner is registered by address, so a copy would not be the registered one and would reset
  // the runner a second time.
  MenuRecorder(const MenuRecorder&) = delete;
  MenuRecorder& operator=(const MenuRecorder&) = delete;

  std::vector<UINT> answers;
  std::vector<std::vector<MenuEntry>> shown;
  std::function<void()> whileOpen;  // runs while each menu is open, inside its own loop, before it answers

  UINT Run(CMenu& menu, POINT, CWnd*) override {
    std::vector<MenuEntry> entries;
    collect(menu, 0, entries);
    // Stored before whileOpen runs, so the record shows the menu as it was opened, and a callback
    // can already use find() and lastIds().
    shown.push_back(entries);
    if (whileOpen) testing_support::RunInNestedLoop(whileOpen);
    // An empty queue acts like closing the menu without a choice.
    if (answers.empty()) return 0;
    const UINT answer = answers.front();
    // The answer is used up even if the menu then turns it down. With 107 and 110 queued and 107
    // grayed, this menu returns 0 and the next one is asked for 110.
    answers.erase(answers.begin());
    // Only an enabled item of the menu can be chosen.
    for (const MenuEntry& entry : entries)
      if (entry.id == answer && !entry.grayed) return answer;
    return 0;
  }

  // The ids of the last menu in order (separators left out), sub-menu entries included.
  std::vector<UINT> lastIds() const {
    std::vector<UINT> ids;
    if (!shown.empty())
      for (const MenuEntry& entry : shown.back()) ids.push_back(entry.id);
    return ids;
  }
  const MenuEntry* find(UINT id) const {
    // Null means either that no menu was shown or that the last one lacks the id. Sub-menu entries
    // are searched as well, and the first match wins.
    if (shown.empty()) return nullptr;
    for (const MenuEntry& entry : shown.back())
      if (entry.id == id) return &entry;
    return nullptr;
  }

 private:
  // Walks the menu depth first: an item goes in before the entries of its sub-menu, which gives
  // the order that tests compare against.
  static void collect(CMenu& menu, int depth, std::vector<MenuEntry>& entries) {
    for (UINT pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
      const UINT state = menu.GetMenuState(pos, MF_BYPOSITION);
      // Separators are skipped, so the index of an entry in the record can be lower than its
      // position in the menu.
      if (state & MF_SEPARATOR) continue;
      auto* item = reinterpret_cast<CMenuXPItem*>(menu.GetMenuItemData(pos, MF_BYPOSITION));
      // The item's own data is preferred because GetMenuItemID gives no usable id for an item that
      // opens a sub-menu. This is how such an item can appear under a number like 106. Items
      // without that data fall back to the plain menu id.
      const UINT id = item && item->IsMyData() ? item->m_dwID : menu.GetMenuItemID(int(pos));
      entries.push_back({id, (state & MF_GRAYED) != 0, (state & MF_CHECKED) != 0, depth});
      if (CMenu* sub = menu.GetSubMenu(int(pos))) collect(*sub, depth + 1, entries);
    }
  }

  port::ui::PopupMenuRunner* m_previous;
};

// A hover card that records what the panel asked of it.
class FakeCard final : public HoverCard {
 public:
  // Shared by the cards of a page and by the test, so the calls can still be read after a card is
  // gone. It also holds hovered, which lets a test set it without reaching the card, for all cards
  // at once.
  struct Log {
    std::vector<std::string> calls;
    bool hovered = false;
  };
  FakeCard(std::shared_ptr<Log> log, CardKind kind) : m_log(std::move(log)), m_kind(kind) {}

  void SetId(DWORD id) override { m_id = id; }
  DWORD Id() const override { return m_id; }
  void SetPending(bool pending) override { m_pending = pending; }
  bool Hovered() const override { return m_log->hovered; }
  bool Visible() const override { return m_visible; }
  void Refresh() override { record("refresh"); }
  // Position and area are ignored; the card just becomes visible and notes the call.
  void ShowBeside(int, const CRect&) override {
    m_visible = true;
    record("show");
  }
  // Recorded even when the card is already hidden, so repeated calls show up in the log.
  void Hide() override {
    m_visible = false;
    record("hide");
  }
  bool pending() const { return m_pending; }

 private:
  void record(const char* what) {
    // Gives texts like "person show 20001". The id is the one held at the moment of the call, so
    // SetId() has to come first; before that it reads 0.
    m_log->calls.push_back(std::string(m_kind == CardKind::Group ? "group " : "person ") + what + " " +
                           std::to_string(m_id));
  }
  std::shared_ptr<Log> m_log;
  CardKind m_kind;
  DWORD m_id = 0;
  bool m_pending = false;
  bool m_visible = false;
};

}  // namespace panels_test
