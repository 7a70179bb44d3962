/*
 * Fills a tree of conversation categories and a list of conversations with their last record
 * times, from the contact, group, discussion and history services. FillTree rebuilds the whole
 * tree and returns its category nodes. The single fills serve both controls: with a parent they
 * add tree nodes, with a null parent they add list rows. Temporary contacts and quit groups or
 * discussions have no source of their own; they are the history's keys minus the current members.
 */
#include "manager/category_fills.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QCollator>
#include <QDateTime>

#include "interfaces/contact_folders.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_remark.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/msg_storage.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "lookkit/sort_list.h"
#include "lookkit/vivid_tree.h"
#include "manager/head_images.h"
#include "port/bstr.h"
#include "port/ui/commctrl.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;
using BaseData::ReadStr;

namespace {

constexpr COLORREF kTreeColour = RGB(240, 250, 252);

// Serves both as the label of the tree node and as the aspect under which the last record time is
// looked up, so a new wording would change the lookup too.
const QString kSystemAspect = u"系统消息"_s;
// A category's key is its position added to kFirstSystemCategory, giving 100 to 104. Moving or
// inserting an entry shifts the keys of others, and with them the history their rows look up.
const QString kSystemCategories[] = {u"群系统消息"_s, u"加好友验证消息"_s, u"广播消息"_s, u"营销消息"_s, u"新闻资讯"_s};
constexpr DWORD kFirstSystemCategory = 100;

QString Counted(const QString& text, size_t count) {
  return count ? u"%1(%2)"_s.arg(text, QString::number(count)) : text;
}

std::vector<DWORD> Friends(const ServiceSource& services) {
  std::set<DWORD> friends;
  (void)ContactUtil::GetBuddyList(services, friends);
  return {friends.begin(), friends.end()};
}

std::vector<DWORD> Groups(const ServiceSource& services) {
  ComPtr<IBaseArray> groups;
  if (const auto manager = FindService<IGroupMgr>(services)) (void)manager->GetGroupList(groups.Put());
  return BaseData::DwordsOf(groups.get());
}

std::vector<DWORD> Discussions(const ServiceSource& services) {
  ComPtr<IBaseArray> ids;
  if (const auto manager = FindService<IDiscussMgr>(services)) (void)manager->GetDiscussList(ids.Put());
  return BaseData::DwordsOf(ids.get());
}

// The keys of the conversations the history holds under an aspect.
std::vector<DWORD> HistoryKeys(const ServiceSource& services, const QString& name) {
  ComPtr<IMsgAspect> aspect;
  ComPtr<IBaseArray> keys;
  if (const auto storage = FindService<IMsgStorage>(services);
      storage && storage->OpenAspect(BStr(name).get(), aspect.Put()) == S_OK && aspect)
    (void)aspect->GetRecordListKeys(keys.Put());
  return BaseData::DwordsOf(keys.get());
}

// The contact's name, with the remark in brackets (empty when the contact is unknown), and
// gender.
struct ContactLook {
  QString text;
  BYTE gender = 0;
};

// An empty text makes FillContacts skip the contact. One with info, an empty name and a remark
// still yields a text, the bracketed remark alone.
ContactLook Contact(const ServiceSource& services, DWORD uin) {
  ComPtr<IBaseData> info;
  if (const auto contacts = FindService<IContactInfoCore>(services)) (void)contacts->GetContactInfo(uin, 3, info.Put());
  if (!info) return {};
  ContactLook look{ReadStr(info.get(), u"strName")};
  (void)info->GetByte(u"cGender", &look.gender);
  ComPtr<IBaseData> remark;
  if (const auto remarks = FindService<IContactRemarkMgr>(services);
      remarks && SUCCEEDED(remarks->GetRemarkInfo(uin, remark.Put())))
    if (const QString r = ReadStr(remark.get(), u"strRemark"); !r.isEmpty()) look.text += u"("_s + r + u")"_s;
  return look;
}

// The known flag tells a group with an empty name from one without info; FillGroups drops only the
// latter.
QString GroupName(const ServiceSource& services, DWORD number, bool* known) {
  ComPtr<IGroup> group;
  ComPtr<IBaseData> info;
  if (const auto groups = FindService<IGroupMgr>(services);
      groups && SUCCEEDED(groups->GetGroup(number, group.Put())) && group)
    (void)group->GetInfo(info.Put());
  *known = bool(info);
  return ReadStr(info.get(), u"strGroupName");
}

// "%d-%d-%d %02d:%02d:%02d" of the conversation's last record, empty without one.
QString LastTime(const ServiceSource& services, const QString& aspect, DWORD key) {
  const auto storage = FindService<IMsgStorage>(services);
  LONG time = 0;
  if (!storage || FAILED(storage->GetLastMsgTime(BStr(aspect).get(), LONG(key), &time)) || time == 0) return {};
  // The cast to DWORD keeps a time past the signed 32-bit range positive: a LONG of -2147483648
  // becomes 2147483648, a moment in 2038, instead of a date in 1901.
  const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(DWORD(time)));
  return u"%1-%2-%3 "_s.arg(at.date().year()).arg(at.date().month()).arg(at.date().day()) +
         at.time().toString(u"hh:mm:ss"_s);
}

}  // namespace

namespace homedeck::records {

CategoryFills::CategoryFills(ServiceSource services, VividTree& tree, CSortListCtrl& list, HeadImages& heads)
    : m_services(std::move(services)), m_tree(tree), m_list(list), m_heads(heads) {}

// The one image stands for both the normal and the selected state, so the icon stays the same when
// the node is selected.
HTREEITEM CategoryFills::InsertNode(const QString& text, HTREEITEM parent, DWORD data, int image) {
  const HTREEITEM item = m_tree.InsertItem(text, image, image, parent);
  (void)m_tree.SetItemData(item, data);
  return item;
}

// The row keeps only the key, not the aspect, so whoever reads it back must know which category
// was filled: the same number could be a contact or a group.
void CategoryFills::AddRow(const QString& text, const QString& aspect, DWORD key, int image) {
  const int row = m_list.AddItem(image, {text, LastTime(m_services, aspect, key)});
  (void)m_list.SetItemData(row, key);
}

// The latest conversation first; conversations without records last.
void CategoryFills::SortList() { m_list.Sort(1, FALSE); }

// With history for 11, 12 and 13, and 12 on the friend list, the result is 11 and 13, in the
// history's order.
std::vector<DWORD> CategoryFills::TemporaryContacts() const {
  const std::vector<DWORD> friends = Friends(m_services);
  std::vector<DWORD> others;
  for (const DWORD key : HistoryKeys(m_services, QString::fromUtf16(MsgAspect::kBuddy)))
    if (std::find(friends.begin(), friends.end(), key) == friends.end()) others.push_back(key);
  return others;
}

void CategoryFills::FillContacts(const std::vector<DWORD>& uins, HTREEITEM parent, bool sorted) {
  const QString aspect = QString::fromUtf16(MsgAspect::kBuddy);
  for (const DWORD uin : uins) {
    const ContactLook look = Contact(m_services, uin);
    if (look.text.isEmpty()) continue;
    const int image = m_heads.ContactImage(uin, look.gender);
    if (parent)
      (void)InsertNode(look.text, parent, uin, image);
    else
      AddRow(look.text, aspect, uin, image);
  }
  if (!parent && sorted) SortList();
}

void CategoryFills::FillGroups(HTREEITEM parent) {
  struct Named {
    QString name;
    DWORD number;
  };
  std::vector<Named> groups;
  for (const DWORD number : Groups(m_services)) {
    bool known = false;
    const QString name = GroupName(m_services, number, &known);
    if (known) groups.push_back({name, number});
  }
  // Tree nodes are sorted by name under the collator's rules, with the number deciding between
  // equal names so that their order is fixed. List rows keep the order of GetGroupList here,
  // whereas FillDiscussions sorts its rows and leaves its nodes unsorted.
  if (parent) {
    QCollator collator;
    std::stable_sort(groups.begin(), groups.end(), [&](const Named& a, const Named& b) {
      const int order = collator.compare(a.name, b.name);
      return order != 0 ? order < 0 : a.number < b.number;
    });
  }
  for (const Named& g : groups) {
    if (parent)
      (void)InsertNode(g.name, parent, g.number, m_heads.GroupImage(g.number));
    else
      AddRow(g.name, QString::fromUtf16(MsgAspect::kGroup), g.number, m_heads.GroupImage(g.number));
  }
}

void CategoryFills::FillDiscussions(HTREEITEM parent) {
  for (const DWORD id : Discussions(m_services)) {
    if (parent)
      (void)InsertNode(ContactUtil::GetDiscussName(m_services, id), parent, id, m_heads.DiscussionImage());
    else
      AddRow(ContactUtil::GetDiscussName(m_services, id), QString::fromUtf16(MsgAspect::kDiscuss), id,
             m_heads.DiscussionImage());
  }
  if (!parent) SortList();
}

void CategoryFills::FillSystem(HTREEITEM parent) {
  DWORD key = kFirstSystemCategory;
  for (const QString& text : kSystemCategories) {
    if (parent)
      (void)InsertNode(text, parent, key, m_heads.SystemImage());
    else
      AddRow(text, kSystemAspect, key, m_heads.SystemImage());
    ++key;
  }
}

// A stored conversation missing from the current list counts as quit, so an empty current list
// puts every stored one here. No name is looked up; the label carries the number, as in 群(123). An
// aspect other than the group one is handled as discussions.
void CategoryFills::FillQuit(const QString& aspect, HTREEITEM parent) {
  const bool groups = aspect == QString::fromUtf16(MsgAspect::kGroup);
  const std::vector<DWORD> current = groups ? Groups(m_services) : Discussions(m_services);
  for (const DWORD key : HistoryKeys(m_services, aspect)) {
    if (std::find(current.begin(), current.end(), key) != current.end()) continue;
    const QString text = (groups ? u"群(%1)"_s : u"普通讨论组(%1)"_s).arg(key);
    const int image = groups ? m_heads.GroupImage(key) : m_heads.DiscussionImage();
    if (parent)
      (void)InsertNode(text, parent, key, image);
    else
      AddRow(text, aspect, key, image);
  }
}

// Handles from an earlier call are dead once the tree is cleared here, so the caller must switch
// to the returned ones.
CategoryNodes CategoryFills::FillTree() {
  // The images are built first because both controls share this list and the fills below put its
  // indexes into the nodes.
  m_heads.Build();
  (void)m_list.SetImageList(m_heads.List(), LVSIL_SMALL);
  (void)m_tree.SetImageList(m_heads.List(), TVSIL_NORMAL);
  (void)m_tree.DeleteAllItems();
  (void)m_tree.SetItemHeight(20);
  (void)m_tree.SetBkColor(kTreeColour);
  CategoryNodes nodes;
  nodes.root = InsertNode(u"全部"_s, TVI_ROOT, 0);
  const std::vector<DWORD> friends = Friends(m_services);
  nodes.friends = InsertNode(Counted(QString::fromUtf16(MsgAspect::kBuddy), friends.size()), nodes.root, 0);
  nodes.groups = InsertNode(Counted(QString::fromUtf16(MsgAspect::kGroup), Groups(m_services).size()), nodes.root, 0);
  nodes.discussions =
      InsertNode(Counted(QString::fromUtf16(MsgAspect::kDiscuss), Discussions(m_services).size()), nodes.root, 0);
  nodes.temporary = InsertNode(QString::fromUtf16(MsgAspect::kTempSession), nodes.root, 0);
  nodes.system = InsertNode(kSystemAspect, nodes.root, 0);
  FillSystem(nodes.system);

  ComPtr<IBaseArray> folders;
  const auto folderMgr = FindService<IContactFolderMgr>(m_services);
  if (folderMgr) (void)folderMgr->GetFolderIds(folders.Put());
  const auto presentation = FindService<IIMContactPresentationMgr>(m_services);
  for (const DWORD folder : BaseData::DwordsOf(folders.get())) {
    ComPtr<IBaseData> record;
    (void)folderMgr->GetFolder(folder, record.Put());
    const QString name = ReadStr(record.get(), u"strFolderName");
    // A folder without a name is left out together with its contacts, though the friends label
    // still counts them, since it uses the whole buddy list.
    if (name.isEmpty()) continue;
    ComPtr<IBaseArray> uins;
    if (presentation) (void)presentation->GetContactsInFolder(folder, uins.Put());
    const std::vector<DWORD> contacts = BaseData::DwordsOf(uins.get());
    // The number is the folder's full size. FillContacts leaves out unknown contacts, so a folder
    // labelled 5 can have 4 nodes.
    const HTREEITEM node = InsertNode(presentation ? u"%1(%2)"_s.arg(name, QString::number(contacts.size())) : name,
                                      nodes.friends, folder);
    FillContacts(contacts, node, false);
  }

  FillGroups(nodes.groups);
  // Inserted after FillGroups has sorted and added the groups, so it takes no part in the sorting.
  // Its data is 0, while its siblings carry group numbers.
  nodes.quitGroups = InsertNode(u"已退出的群"_s, nodes.groups, 0);
  FillDiscussions(nodes.discussions);
  nodes.quitDiscussions = InsertNode(u"已退出的讨论组"_s, nodes.discussions, 0);
  FillQuit(QString::fromUtf16(MsgAspect::kGroup), nodes.quitGroups);
  FillQuit(QString::fromUtf16(MsgAspect::kDiscuss), nodes.quitDiscussions);

  const std::vector<DWORD> temporary = TemporaryContacts();
  FillContacts(temporary, nodes.temporary, false);
  // Counted from the nodes because FillContacts may have dropped some contacts: with 5 in
  // temporary, 2 of them unknown, the label says 3.
  int shown = 0;
  for (HTREEITEM c = m_tree.GetChildItem(nodes.temporary); c; c = m_tree.GetNextSiblingItem(c)) ++shown;
  (void)m_tree.SetItemText(nodes.temporary,
                           u"%1(%2)"_s.arg(QString::fromUtf16(MsgAspect::kTempSession), QString::number(shown)));
  // Clears the rows an earlier category left. The list then stays empty until a fill runs without
  // a parent.
  m_list.DeleteAllItems();

  (void)m_tree.Expand(nodes.root, TVE_EXPAND);
  return nodes;
}

}  // namespace homedeck::records
