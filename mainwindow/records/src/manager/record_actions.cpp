// Export and deletion of a tree node's history, and the tree's context menu that offers them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/ask_user.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_folders.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_storage.h"
#include "interfaces/storage_file.h"
#include "kernel/contacts/contact_util.h"
#include "lookkit/menu_xp.h"
#include "manager/msg_mgr_dlg.h"
#include "port/bstr.h"
#include "port/ui/dialog_service.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_read.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;

namespace {

// A new export file at `path` holding the byte-order mark the history's exports start with.
ComPtr<IFile> NewExportFile(const QString& path) {
  // The path is made absolute and loses its leading slashes because it is appended to the
  // "OSRoot:" prefix: "/home/a/log.txt" becomes "OSRoot:home/a/log.txt".
  QString rest = QFileInfo(path).absoluteFilePath();
  while (rest.startsWith(u'/')) rest.remove(0, 1);
  ComPtr<IFile> file;
  if (rest.isEmpty() ||
      !StorageBase::File::CreateFileW(u"OSRoot:"_s + rest, FileOpen::Create | FileOpen::ReadWrite, file.put()))
    return {};
  static const char kBom[] = "\xEF\xBB\xBF";
  // The length is given explicitly because the array holds four bytes: the three of the mark and
  // the string's terminating zero, which must not reach the file.
  CBuffer bom(kBom, 3);
  // A file without its mark counts as a failure, so the caller gets null and exports nothing into
  // it.
  if (FAILED(file->Write(bom.GetBuffer()))) return {};
  return file;
}

QString DeleteQuestion(int kind) {
  switch (kind) {
    case kKindRoot:
      return u"你确定删除所有记录吗?"_s;
    case kKindGroup:
      return u"您确定删除选中群的所有消息记录吗?"_s;
    case kKindDiscussion:
      return u"您确定删除选中讨论组的所有消息记录吗?"_s;
    case kKindTemporaryContact:
    case kKindContact:
      return u"您确定删除选中联系人的所有消息记录吗?"_s;
    case kKindSystemCategory:
      return u"您确定删除选中系统消息的所有消息记录吗?"_s;
    // Friends, groups, discussions, temporary chats, system messages and contact folders share
    // this wording; they stand for several conversations at once.
    default:
      return u"您确认要删除所选分组的所有记录信息?"_s;
  }
}

void DeleteConversations(IMsgStorage* storage, const QString& aspect, const std::vector<DWORD>& keys) {
  ComPtr<IMsgAspect> found;
  // Only S_OK counts as opened, so a success code such as S_FALSE ends here as well. Below, a list
  // that fails to delete does not stop the ones after it.
  if (storage->OpenAspect(BStr(aspect).get(), found.put()) != S_OK || !found) return;
  for (const DWORD key : keys) (void)found->DeleteRecordList(LONG(key), FALSE);
}

QString MenuText(UINT command) {
  switch (command) {
    case kMenuExport:
      return DOR::LoadStringW(u"MsgMgrMenuExport"_s);
    case kMenuDelete:
      return DOR::LoadStringW(u"MsgMgrMenuDel"_s);
    case kMenuRefresh:
      return DOR::LoadStringW(u"MsgMgrMenuRefresh"_s);
    case kMenuViewGroup:
      return DOR::LoadStringW(u"MsgMgrMenuViewGroup"_s);
    case kMenuViewContact:
    case kMenuViewTemporary:
      return DOR::LoadStringW(u"MsgMgrMenuViewContact"_s);
    default:
      return DOR::LoadStringW(u"MsgMgrMenuSendMsg"_s);
  }
}

}  // namespace

// The conversations a category of contacts spans, all under "我的好友"; nothing when the
// folder's contacts cannot be read.
std::optional<std::vector<DWORD>> CMsgMgrDlg::keysOfKind(int kind, HTREEITEM node) const {
  // Going through a set leaves the friends' numbers unique and in ascending order. An empty result
  // is still a value, which callers treat differently from nullopt: empty means no conversations,
  // nullopt means do not act.
  if (kind == kKindFriends) {
    std::set<DWORD> friends;
    (void)ContactUtil::GetBuddyList(friends);
    return std::vector<DWORD>(friends.begin(), friends.end());
  }
  if (kind == kKindTemporary) return temporaryContacts();
  // From here on only a folder is left, and its tree item's data is the folder number handed to
  // the contact service.
  if (kind != kKindFolder) return std::nullopt;
  const auto presentation = FindService<IIMContactPresentationMgr>(m_services);
  ComPtr<IBaseArray> uins;
  if (!presentation || FAILED(presentation->GetContactsInFolder(DWORD(m_tree.GetItemData(node)), uins.put())))
    return std::nullopt;
  return BaseData::DwordsOf(uins.get());
}

void CMsgMgrDlg::ExportRecord(HTREEITEM node, int kind) {
  // Lets through exactly the kinds from kKindRoot (0) to kKindContact (11). kKindNone is -1 and
  // stops here.
  if (!node || kind < kKindRoot || kind > kKindContact) return;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString suggested = m_tree.GetItemText(node) + u".txt"_s;
  const auto chosen =
      port::ui::SaveFile(GetSafeHwnd(), documents.isEmpty() ? suggested : QDir(documents).filePath(suggested),
                         u"文本文件(*.txt)|*.txt||"_s);
  // OwnerGone() is asked before the result is read and before any member is used again, since the
  // dialog has run in between. An empty path means that no file was chosen.
  if (chosen.OwnerGone() || chosen->isEmpty()) return;
  QString path = *chosen;
  // Only a name without a suffix gets one: "log" becomes "log.txt", while "log.csv" and "v1.2"
  // stay as typed, the latter because "2" counts as its suffix.
  if (QFileInfo(path).suffix().isEmpty()) path += u".txt"_s;
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return;

  bool written = false;
  const QString aspect = AspectOfKind(kind);
  // These kinds are exported as a list of conversation keys into a file opened here, which is why
  // the byte-order mark is written on this path only.
  if (kind == kKindFriends || kind == kKindTemporary || kind == kKindFolder) {
    const auto keys = keysOfKind(kind, node);
    // The file is created only once the keys are known, so an unreadable folder leaves an existing
    // file at that path untouched. A non-null file also implies that keys holds a value, which
    // makes the dereference below valid.
    const ComPtr<IFile> file = keys ? NewExportFile(path) : ComPtr<IFile>();
    written = file && SUCCEEDED(storage->ExportRecordLists(BStr(aspect).get(), BaseData::DwordArray(*keys).get(),
                                                           file.get(), 0));
  } else {
    // The history writes these files itself and answers success even when it could not: the
    // file it leaves behind tells.
    (void)QFile::remove(path);
    // With the old file removed first, a leftover from an earlier export cannot be taken for the
    // result of this one.
    HRESULT result = E_FAIL;
    // The root has no aspect and uses its own call. For the others, kinds up to kKindSystem (5)
    // are whole categories and pass 0 as the key; a kKindGroup node (7) passes its item data, the
    // group's number.
    if (kind == kKindRoot)
      result = storage->ExportAll(BStr(path).get());
    else
      result = storage->ExportRecordList(BStr(aspect).get(), kind <= kKindSystem ? 0 : LONG(m_tree.GetItemData(node)),
                                         BStr(path).get());
    written = SUCCEEDED(result) && QFileInfo(path).isFile();
  }
  (void)AskUser(m_services, written ? u"导出成功!"_s : u"导出失败!"_s, homedeck::kBoxOk, this);
}

// The node matters only for kinds that address a folder or a single conversation; the root and the
// whole-aspect cases ignore it. The storage is looked up before the question, so nobody is asked
// to confirm a deletion that cannot start.
void CMsgMgrDlg::DeleteRecord(int kind, HTREEITEM node) {
  if (kind < kKindRoot || kind > kKindContact) return;
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return;
  if (!AskUser(m_services, DeleteQuestion(kind), homedeck::kBoxYesNo, this)) return;
  switch (kind) {
    case kKindRoot:
      (void)storage->DeleteAllRecords();
      return;
    case kKindFriends:
    case kKindGroups:
    case kKindDiscussions:
    case kKindSystem:
      (void)storage->DeleteAspect(BStr(AspectOfKind(kind)).get(), FALSE);
      return;
    case kKindTemporary:
    case kKindFolder:
      // When the contacts cannot be read, keysOfKind answers nullopt and nothing is deleted.
      if (const auto keys = keysOfKind(kind, node)) DeleteConversations(storage.get(), AspectOfKind(kind), *keys);
      return;
    // Single groups, discussions, contacts, temporary contacts and system categories end here,
    // with the conversation's key in the node's item data.
    default:
      deleteConversation(AspectOfKind(kind), node);
  }
}

void CMsgMgrDlg::deleteConversation(const QString& aspect, HTREEITEM node) {
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage || !node) return;
  const DWORD key = DWORD(m_tree.GetItemData(node));
  DeleteConversations(storage.get(), aspect, {key});
  // The conversation pane is set up again for the same aspect and key after the deletion, so it
  // does not go on showing the list as it was before.
  m_conversation.InitData(aspect, key, 0);
}

void CMsgMgrDlg::DeleteListRow() {
  // Starting from -1 finds the first selected row, so one call deletes one conversation even if
  // more rows are selected.
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  // The rows belong to the category shown: a group row is a group's conversation.
  const QString aspect = AspectOfKind(m_kind);
  const auto storage = FindService<IMsgStorage>(m_services);
  // An empty aspect, as for the root, cannot say which history a row belongs to, so nothing is
  // asked or deleted.
  if (row < 0 || aspect.isEmpty() || !storage) return;
  if (!AskUser(m_services, u"您确定删除选中联系人的所有消息记录吗?"_s, homedeck::kBoxYesNo, this)) return;
  DeleteConversations(storage.get(), aspect, {DWORD(m_list.GetItemData(row))});
}

// The three common commands come first, and the node's place decides what follows. A group under
// the quit node has that node as its parent and so matches no test here: it can be exported and
// deleted, but gets no chat or view command, although KindOfNode calls it a group.
std::vector<UINT> CMsgMgrDlg::MenuCommands(HTREEITEM node) const {
  std::vector<UINT> commands{kMenuExport, kMenuDelete, kMenuRefresh};
  const HTREEITEM parent = m_tree.GetParentItem(node);
  if (parent == m_nodes.groups && node != m_nodes.quitGroups)
    commands.insert(commands.end(), {kMenuChatGroup, kMenuViewGroup});
  if (parent == m_nodes.discussions && node != m_nodes.quitDiscussions) commands.push_back(kMenuChatDiscussion);
  if (parent == m_nodes.temporary) commands.insert(commands.end(), {kMenuChatTemporary, kMenuViewTemporary});
  // Contacts sit two levels below the friends node, with a folder between, so the grandparent is
  // compared. A folder itself does not match.
  if (parent && m_tree.GetParentItem(parent) == m_nodes.friends)
    commands.insert(commands.end(), {kMenuChatContact, kMenuViewContact});
  return commands;
}

void CMsgMgrDlg::RunMenuCommand(UINT command, HTREEITEM node) {
  const int kind = KindOfNode(m_tree, m_nodes, node);
  // The item data serves as the contact, group or discussion number for the chat and view
  // commands; export and deletion read it again from the node.
  const DWORD number = DWORD(m_tree.GetItemData(node));
  // The type tells the session manager what the number means: 0 a contact, 1 a group, 2 a
  // temporary chat, 3 a discussion. The returned session is released when the lambda ends.
  const auto openChat = [this, number](LONG type, IBaseData* context) {
    ComPtr<IChatSession> session;
    if (const auto sessions = FindService<IChatSessionMgr>(m_services))
      (void)sessions->OpenSession(number, type, context, session.put());
  };
  switch (command) {
    case kMenuExport:
      ExportRecord(node, kind);
      break;
    case kMenuDelete:
      DeleteRecord(kind, node);
      break;
    case kMenuRefresh:
      OnRefresh();
      break;
    case kMenuChatContact:
      openChat(0, nullptr);
      break;
    case kMenuChatTemporary: {
      ComPtr<IBaseData> context;
      // A temporary chat is opened with a context that names the other side, so without the data
      // object no chat is opened.
      if (BaseData::CreateData(context.put())) {
        (void)context->SetDword(u"dwToUin", number);
        openChat(2, context.get());
      }
      break;
    }
    case kMenuChatGroup:
      openChat(1, nullptr);
      break;
    case kMenuChatDiscussion:
      openChat(3, nullptr);
      break;
    case kMenuViewGroup:
      if (const auto manager = FindService<IHomedeckMgr>(m_services))
        (void)manager->ShowGroupOption(0, number, 0, {}, {}, 0);
      break;
    case kMenuViewContact:
    case kMenuViewTemporary:
      if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ShowContactInfo(number, 1);
      break;
    default:
      break;
  }
}

void CMsgMgrDlg::onTreeRightClick(HTREEITEM node) {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  for (const UINT command : MenuCommands(node))
    menu.AppendODMenu(MF_STRING, new CMenuXPText(command, MenuText(command)));
  POINT at{};
  (void)GetCursorPos(&at);
  // TPM_RETURNCMD makes the call return the chosen command instead of sending WM_COMMAND, which
  // keeps the clicked node at hand. It need not be the selected one.
  RunMenuCommand(UINT(*menu.TrackPopupMenu(TPM_LEFTBUTTON | TPM_RETURNCMD, at.x, at.y, this)), node);
}

void CMsgMgrDlg::OnToolbarExport() {
  // The kind is the menu's: groups and discussions the user has left are exported alike.
  if (const HTREEITEM node = m_tree.GetSelectedItem()) ExportRecord(node, KindOfNode(m_tree, m_nodes, node));
}

void CMsgMgrDlg::OnToolbarDelete() {
  // With focus value 0 the deletion concerns the tree alone: if no node is selected, the method
  // still returns rather than turning to the panes.
  if (m_focus == 0) {
    if (const HTREEITEM node = m_tree.GetSelectedItem()) DeleteRecord(KindOfNode(m_tree, m_nodes, node), node);
    return;
  }
  // The visible pane decides what is deleted. The tests are independent, and each is made only
  // after the deletion before it has finished.
  if (m_conversation.IsWindowVisible()) m_conversation.DeleteSelectRecord();
  if (m_searchResults.IsWindowVisible()) m_searchResults.DeleteSelectRecord();
  if (m_list.IsWindowVisible()) DeleteListRow();
}
