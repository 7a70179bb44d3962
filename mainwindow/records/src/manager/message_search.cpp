// The message manager's search: the scope and time-range boxes, the query to the history, its
// results in the search dialog, the link back to them and opening a result's conversation.
#include <QDateTime>

#include "common/ask_user.h"
#include "groupmgmt/reply_sink.h"
#include "interfaces/contact_folders.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_storage.h"
#include "kernel/web/contact_queries.h"
#include "manager/manager_colours.h"
#include "manager/msg_mgr_dlg.h"
#include "manager/search_terms.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/path_util.h"
#include "storage/config.h"
#include "view/record_markup.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;
using BaseData::ReadDword;
using BaseData::ReadStr;

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// The entries follow the order of the category kinds from kKindRoot to kKindSystem, because
// updateScope passes a kind on as the index to select. A new entry in the middle would make the
// box show the wrong category.
const char16_t* const kScopeCategories[] = {
    u"全部", MsgAspect::kBuddy, MsgAspect::kGroup, MsgAspect::kDiscuss, MsgAspect::kTempSession, u"系统消息"};

// False means the folder could not be read and leaves `uins` untouched; an empty folder gives true
// with an empty vector, so the caller can tell the two apart.
bool FolderContacts(const ServiceSource& services, DWORD folder, std::vector<DWORD>& uins) {
  const auto presentation = FindService<IIMContactPresentationMgr>(services);
  ComPtr<IBaseArray> found;
  if (!presentation || FAILED(presentation->GetContactsInFolder(folder, found.put())) || !found) return false;
  uins = BaseData::DwordsOf(found.get());
  return true;
}

// The members of a group or discussion as (name, Uin).
std::vector<std::pair<QString, DWORD>> Members(const ServiceSource& services, int kind, DWORD number) {
  ComPtr<IBaseArray> list;
  if (kind == kKindGroup) {
    ComPtr<IGroup> group;
    if (const auto groups = FindService<IGroupMgr>(services);
        groups && SUCCEEDED(groups->GetGroup(number, group.put())) && group)
      (void)group->GetMemberList(list.put());
  } else {
    ComPtr<IDiscuss> discussion;
    if (const auto discussions = FindService<IDiscussMgr>(services);
        discussions && SUCCEEDED(discussions->GetDiscuss(number, discussion.put())) && discussion)
      (void)discussion->GetMemberList(list.put());
  }
  // From here on both sources are read alike. A group or discussion that could not be opened
  // leaves `list` null and gives no members.
  std::vector<std::pair<QString, DWORD>> members;
  UINT count = 0;
  if (!list || FAILED(list->GetCount(&count))) return members;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> member;
    DWORD uin = 0;
    // An element may be a data object or a bare number. The object is tried first; failing that
    // the number is read and the name looked up. An element that is neither is skipped.
    if (SUCCEEDED(list->GetData(i, member.put())) && member) {
      // The two lists name the number differently, and only the group's record supplies the name
      // here; a discussion member's name is looked up by number.
      uin = kind == kKindGroup ? ReadDword(member.get(), u"dwUin") : ReadDword(member.get(), u"dwMemUin");
      const QString name = kind == kKindGroup ? ReadStr(member.get(), u"strName") : ContactUtil::GetContactName(uin);
      members.emplace_back(name, uin);
    } else if (SUCCEEDED(list->GetDword(i, &uin))) {
      members.emplace_back(ContactUtil::GetContactName(uin), uin);
    }
  }
  return members;
}

}  // namespace

// Builds the search row once; the scope box is filled last, with its first entry selected. The
// link back is created without WS_VISIBLE and disabled, and stays hidden until a search shows it.
void CMsgMgrDlg::createSearch() {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  (void)m_scope.Create(child | CBS_DROPDOWNLIST, CRect(8, 66, 108, 220), this, kIdSearchScope);
  (void)m_range.Create(child | CBS_DROPDOWNLIST, CRect(114, 66, 214, 220), this, kIdSearchRange);
  (void)m_searchEdit.Create(child | WS_TABSTOP | ES_AUTOHSCROLL, CRect(220, 66, 400, 88), this, kIdSearchEdit);
  m_searchEdit.SetLimitText(20);
  (void)m_searchButton.Create({}, child, CRect(406, 64, 466, 90), this, kIdSearchButton);
  const QString skin = PathUtil::GetSkinDir() + u"msgmgr/"_s;
  (void)m_searchButton.SetBitmaps(skin + u"search-n.bmp"_s, skin + u"search-h.bmp"_s, skin + u"search-d.bmp"_s);
  (void)m_backLinkWindow.Create(u"返回搜索结果"_s, WS_CHILD, CRect(0, 0, 80, 14), this, kIdBackToResults);
  (void)m_backLink.Attach(m_backLinkWindow.GetSafeHwnd(), 1);
  m_backLink.SetCorlor(kLinkColour, kLinkColour, kManagerBandColour);
  // A click on the link arrives at the dialog as WM_BACK_TO_RESULTS, which leads to
  // OnBackToResults.
  m_backLink.SetNotify(1, WM_BACK_TO_RESULTS, 0);
  (void)m_backLinkWindow.EnableWindow(FALSE);
  (void)m_tip.Create(this);
  resetScope(0);
}

void CMsgMgrDlg::resetScope(int selected) {
  m_scope.ResetContent();
  for (const char16_t* category : kScopeCategories) (void)m_scope.AddString(QString::fromUtf16(category));
  (void)m_scope.SetCurSel(selected);
  // The time range goes back to its first entry together with the scope, so a range the user chose
  // does not survive a change of category.
  m_range.ResetContent();
  for (const char16_t* range : kSearchRanges) (void)m_range.AddString(QString::fromUtf16(range));
  (void)m_range.SetCurSel(0);
}

void CMsgMgrDlg::replaceScopeEntry(const QString& text, DWORD data) {
  // Counts down so that deleting an entry does not shift those still to be looked at. Removing the
  // old entry first keeps a single "current" entry of this text, with the newest number.
  for (int i = m_scope.GetCount() - 1; i >= 0; --i)
    if (m_scope.GetLBText(i) == text) (void)m_scope.DeleteString(UINT(i));
  const int at = m_scope.AddString(text);
  (void)m_scope.SetItemData(at, data);
  (void)m_scope.SetCurSel(at);
}

void CMsgMgrDlg::updateScope(int kind, HTREEITEM node) {
  const DWORD key = DWORD(m_tree.GetItemData(node));
  switch (kind) {
    case kKindFolder:
      replaceScopeEntry(u"当前分组"_s, key);
      return;
    case kKindContact:
    case kKindTemporaryContact:
      replaceScopeEntry(u"当前联系人"_s, key);
      return;
    case kKindGroup:
    case kKindDiscussion: {
      // The box is rebuilt so that entry 0 is the whole conversation and the members follow it.
      // OnSearch depends on this: it passes on the number of entry 0 and whether entry 0 is the
      // one chosen.
      m_scope.ResetContent();
      (void)m_scope.SetItemData(m_scope.AddString(kind == kKindGroup ? u"当前群"_s : u"当前讨论组"_s), key);
      for (const auto& [name, uin] : Members(m_services, kind, key))
        (void)m_scope.SetItemData(m_scope.AddString(name), uin);
      (void)m_scope.SetCurSel(0);
      return;
    }
    case kKindSystemCategory:
      // A single system category has no entry of its own, so the box shows the categories with the
      // system messages selected.
      resetScope(kKindSystem);
      return;
    default:
      if (kind >= kKindRoot && kind <= kKindSystem) resetScope(kind);
  }
}

// Shows the emptied results pane first and then sends the query; the hits arrive in
// OnSearchResult. Without a message store or a valid scope it stops with the pane empty.
void CMsgMgrDlg::OnSearch() {
  m_resultCaption.clear();
  const QString text = m_searchEdit.GetWindowText();
  if (text.isEmpty()) {
    CRect edit;
    m_searchEdit.GetWindowRect(&edit);
    // GetWindowRect gives screen coordinates, so the tip is placed 20 pixels right of the edit's
    // left edge on the screen.
    const POINT at{edit.left + 20, edit.top};
    m_tip.SetShowDelay(1);
    m_tip.SetTimerHide(2000);
    m_tip.Show(DOR::LoadStringW(u"MsgMgrSearchNULL"_s), FALSE, &at);
    return;
  }
  (void)m_list.ShowWindow(SW_HIDE);
  (void)m_conversation.ShowWindow(SW_HIDE);
  m_searchResults.RecordList().ResetContent();
  (void)m_searchResults.ShowWindow(SW_SHOW);
  (void)m_backLinkWindow.ShowWindow(SW_SHOW);
  m_splitter.SetPanes(m_tree.GetSafeHwnd(), m_searchResults.GetSafeHwnd());
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return;
  // Kept before the query goes out, since OnSearchResult hands this text to the results dialog
  // along with the hits.
  m_searchText = text;
  const int chosen = m_scope.GetCurSel();
  // With no selection the text is empty and the number 0. In a group's box with group 5000 and
  // member 70 chosen, the chosen number is 70 and that of entry 0 is 5000; with entry 0 chosen
  // both are 5000 and the flag is true.
  const SearchScope scope = ScopeOf(
      m_kind, chosen >= 0 ? m_scope.GetLBText(chosen) : QString(), chosen >= 0 ? DWORD(m_scope.GetItemData(chosen)) : 0,
      m_scope.GetCount() > 0 ? DWORD(m_scope.GetItemData(0)) : 0, chosen == 0,
      [this](DWORD folder, std::vector<DWORD>& uins) { return FolderContacts(m_services, folder, uins); });
  if (!scope.valid) return;
  const LONG since = SearchStart(QDateTime::currentDateTime(), m_range.GetCurrentText());
  // A scope without keys is passed as a null array, not as an empty one.
  const ComPtr<IBaseArray> keys = scope.keys.empty() ? ComPtr<IBaseArray>() : BaseData::DwordArray(scope.keys);
  (void)storage->Search(BStr(text).get(), scope.aspect.isEmpty() ? nullptr : BStr(scope.aspect).get(), keys.get(),
                        scope.sender, 0, m_searchSink->plain(), since);
  (void)m_backLinkWindow.EnableWindow(FALSE);
}

void CMsgMgrDlg::OnSearchResult(LONG code, IBaseData* reply) {
  // Replies with another code change nothing on screen.
  if (code != -2) return;
  ComPtr<IBaseArray> found;
  if (reply) (void)reply->GetArray(u"arrdwID", found.put());
  const std::vector<DWORD> ids = BaseData::DwordsOf(found.get());
  QString caption;
  if (!ids.empty()) {
    caption = u"已搜索到%1条消息记录"_s.arg(ids.size());
    m_searchResults.ShowSearchResult(&ids, m_searchText);
    // Kept for a successful search only, so that OnBackToResults can put the same caption back
    // after a conversation has replaced it.
    m_resultCaption = caption;
  } else {
    caption = u"没有找到相关文字"_s;
    m_searchResults.LoadEmptyHtml();
    if (FindService<IHomedeckMgr>(m_services)) (void)AskUser(m_services, caption, homedeck::kBoxOk, this);
  }
  m_caption.SetWindowText(caption);
  (void)m_caption.ShowWindow(SW_SHOW);
}

void CMsgMgrDlg::OnBackToResults() {
  (void)m_conversation.ShowWindow(SW_HIDE);
  (void)m_list.ShowWindow(SW_HIDE);
  (void)m_searchResults.ShowWindow(SW_SHOW);
  (void)m_backLinkWindow.EnableWindow(FALSE);
  m_caption.SetWindowText(m_resultCaption);
  (void)m_caption.ShowWindow(SW_SHOW);
}

// Opens the conversation of a found record and turns to its page. Once the record itself has been
// read the answer is S_OK, even if the page cannot be worked out.
HRESULT CMsgMgrDlg::OnOpenResult(DWORD id) {
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return E_FAIL;
  BStr aspectName, listName;
  LONG key = 0;
  const HRESULT read = storage->GetRecordById(LONG(id), aspectName.put(), &key, listName.put(), nullptr, nullptr);
  if (read != S_OK) return read;
  const QString aspect = aspectName.toQString();
  // Has to come before the windows are switched: selecting the node hides and disables the link
  // back, and the lines below bring it up again.
  LocateConversation(aspect, DWORD(key));
  (void)m_conversation.ShowWindow(SW_SHOW);
  (void)m_searchResults.ShowWindow(SW_HIDE);
  (void)m_backLinkWindow.ShowWindow(SW_SHOW);
  (void)m_backLinkWindow.EnableWindow(TRUE);
  ComPtr<IMsgAspect> found;
  ComPtr<IMsgRecordList> list;
  ComPtr<IBaseArray> ids;
  if (storage->OpenAspect(BStr(aspect).get(), found.put()) != S_OK || !found ||
      found->OpenRecordList(key, list.put()) != S_OK || !list || FAILED(list->GetRecordIds(ids.put())))
    return S_OK;
  const std::vector<DWORD> all = BaseData::DwordsOf(ids.get());
  const auto at = std::find(all.begin(), all.end(), id);
  // Loads the conversation here as well, because LocateConversation loads nothing when the tree
  // has no node for it.
  m_conversation.InitData(aspect, DWORD(key), 0);
  if (at == all.end()) return S_OK;
  // The page of the record dialog that holds the record: the last page holds the last records.
  const int total = int(all.size());
  const int pages = PageCount(total, kRecordsPerPage);
  // Counts the records that come after this one, because full pages are measured from the end. If
  // a page held 20 records, the last of 45 would have 0 after it and land on page 3, the first
  // would have 44 and land on page 1.
  const int fromEnd = total - 1 - int(at - all.begin());
  m_conversation.SetCurPage(pages - fromEnd / kRecordsPerPage);
  return S_OK;
}
