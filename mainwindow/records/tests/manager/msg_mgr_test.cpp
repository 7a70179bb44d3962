// The message manager over a seeded history: the category tree with left groups and
// discussions and temporary contacts, node kinds, the conversation list, the conversation
// records, the splitter's limits, export files and deletion per node kind.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "../view/history_fixture.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "manager/msg_mgr_dlg.h"
#include "manager/msg_mgr_toolbar.h"
#include "manager/search_terms.h"
#include "port/ui/commctrl.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/image_size.h"
#include "shared/path_util.h"
#include "storage/file_view.h"
#include "testing/ui/fake_dialogs.h"
#include "testing/ui/fake_web_page.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;
using namespace records_test;
using testing_ui::State;

namespace {

constexpr DWORD kStranger = 30003;  // not a buddy: a temporary contact
// Has stored records but is not entered in State().groups, which is what puts it under the left
// groups with its number as its name.
constexpr DWORD kLeftGroup = 800;
constexpr DWORD kLeftDiscussion = 900;
const QString kDiscussAspect = QString::fromUtf16(MsgAspect::kDiscuss);

class MessageManagerTest : public ::testing::Test, protected HistoryFixture {
 protected:
  void SetUp() override {
    openHistory();
    // The program's file views: export files are made through the whole-disk view.
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    // Only kBuddy is made a buddy. kStranger gets a contact name but no buddy entry, so its
    // conversation, though saved under the same aspect, counts as temporary.
    core.addBuddy(kBuddy);
    State().contacts[kBuddy] = {u"Peer"_s};
    State().contacts[kStranger] = {u"Stranger"_s};
    State().remarks->records[kBuddy] = u"broker"_s;
    State().groups[kGroup] = {.name = u"Alpha"_s};
    save(kBuddyAspect, kBuddy, {u"buddy says hi"_s});
    // The braces give text, time and sender. The later day makes the stranger's row differ from
    // the others in the conversation list.
    save(kBuddyAspect, kStranger, {u"stranger asks"_s, kDayTwo, kStranger});
    save(kGroupAspect, kGroup, {u"group talk"_s});
    save(kGroupAspect, kLeftGroup, {u"old group"_s});
    save(kDiscussAspect, kLeftDiscussion, {u"old discussion"_s});
    // Created last, because the tree is filled from the history and contacts as they stand at this
    // moment. What a test saves afterwards needs OnRefresh before it shows.
    ASSERT_TRUE(manager.Create(kMsgMgrTemplate, nullptr));
  }

  VividTree& tree() { return manager.Tree(); }
  // The index counts from 0; an index past the last child gives null.
  HTREEITEM child(HTREEITEM parent, int index) {
    HTREEITEM item = tree().GetChildItem(parent);
    while (item && index-- > 0) item = tree().GetNextSiblingItem(item);
    return item;
  }
  QStringList childTexts(HTREEITEM parent) {
    QStringList texts;
    for (HTREEITEM c = tree().GetChildItem(parent); c; c = tree().GetNextSiblingItem(c)) texts << tree().GetItemText(c);
    return texts;
  }
  // Joins the first two columns, name and time, as "name|time", so that one comparison covers a
  // whole row.
  QStringList rows() {
    QStringList texts;
    for (int row = 0; row < manager.List().GetItemCount(); ++row)
      texts << manager.List().GetItemText(row, 0) + u"|"_s + manager.List().GetItemText(row, 1);
    return texts;
  }
  // Asks the storage itself and not the dialog, so it proves what a deletion did to the history. A
  // conversation that cannot be opened counts as 0, the same as an emptied one.
  LONG stored(const QString& aspect, DWORD key) {
    ComPtr<IMsgAspect> found;
    ComPtr<IMsgRecordList> list;
    LONG count = 0;
    if (storage->OpenAspect(BStr(aspect).get(), found.Put()) == S_OK &&
        found->OpenRecordList(LONG(key), list.Put()) == S_OK)
      (void)list->GetRecordCount(&count);
    return count;
  }
  // Boxes pile up in State() over a test, so tests clear them before the step whose messages they
  // compare.
  std::vector<QString> boxTexts() {
    std::vector<QString> texts;
    for (const auto& box : State().homedeck->boxes) texts.push_back(box.text);
    return texts;
  }

  testing_ui::FakeWebPages pages;
  testing_ui::FakeDialogs dialogs;
  CMsgMgrDlg manager;
};

TEST_F(MessageManagerTest, TheTreeListsEveryConversationTheHistoryKnows) {
  const CategoryNodes& n = manager.Nodes();
  EXPECT_EQ(manager.GetWindowText(), u"消息管理器"_s);
  // The number in brackets leaves out what the user has quit: two groups have records, but only
  // Alpha is counted. Discussions show no number, since the only one known is a left one.
  EXPECT_EQ(childTexts(n.root),
            (QStringList{u"我的好友(1)"_s, u"群列表(1)"_s, u"讨论组"_s, u"临时会话(1)"_s, u"系统消息"_s}));
  EXPECT_EQ(childTexts(n.groups), (QStringList{u"Alpha"_s, u"已退出的群"_s}));
  EXPECT_EQ(childTexts(n.quitGroups), QStringList{u"群(800)"_s});
  EXPECT_EQ(childTexts(n.quitDiscussions), QStringList{u"普通讨论组(900)"_s});
  EXPECT_EQ(childTexts(n.temporary), QStringList{u"Stranger"_s});
  EXPECT_EQ(childTexts(n.system),
            (QStringList{u"群系统消息"_s, u"加好友验证消息"_s, u"广播消息"_s, u"营销消息"_s, u"新闻资讯"_s}));
  // The manager opens on the root, which has no conversations of its own to list.
  EXPECT_EQ(manager.CurrentNode(), n.root);
  EXPECT_EQ(manager.List().GetItemCount(), 0);
}

// A group or discussion the user has left is still a group or discussion, for the menu and
// the toolbar alike.
// The 16 x 16 image a picture file becomes in an image list; null when it does not load.
QImage ListImage(const QString& file) {
  // Passing the file through an image list of the tree's picture size gives it the same scaling
  // and masking, so that the results can be compared pixel by pixel with the images in the
  // manager's list.
  CImageList list;
  (void)list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  if (file.endsWith(u".ico"_s)) {
    HICON icon = LoadIconFromFile(file, 16, 16);
    (void)list.Add(icon);
    (void)DestroyIcon(icon);
  } else {
    // Magenta is the mask colour: pixels of exactly RGB(255, 0, 255) become transparent in the
    // list.
    const std::unique_ptr<CBitmap> picture(loadPicture(file));
    (void)list.Add(picture.get(), RGB(255, 0, 255));
  }
  return list.GetImage(0);
}

// Tree and list show one image list: a friend's own head, the gender heads for contacts
// without one, the group's head (image 0 for a left group), the discussion mark and the
// system-message mark.
TEST_F(MessageManagerTest, NodesAndRowsShowTheirHeadPictures) {
  // A second temporary contact, so that both gender heads appear. Its number follows kStranger's,
  // which makes it child 1 of the temporary node.
  constexpr DWORD kOtherStranger = 30004;
  State().contacts[kBuddy].gender = 2;  // a head of her own: number 0, not the female head
  State().contacts[kStranger].gender = 1;
  State().contacts[kOtherStranger] = {u"Other"_s, 0, 2};
  save(kBuddyAspect, kOtherStranger, {u"other asks"_s, kDayOne, kOtherStranger});
  // The default heads live in the program's skin folder, as the program names it.
  const QString skin = PathUtil::GetSkinDir();
  ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, skin, u"platformsys:"_s, 1, 0));
  // A shared_ptr runs its deleter even when it holds null, which a unique_ptr would not do. The
  // view is therefore removed when the test ends, also when an ASSERT returns early, and cannot
  // leak into the next test.
  const std::shared_ptr<void> removeView(nullptr,
                                         [](void*) { (void)StorageBase::FileView::DeleteFileView(u"platformsys:"_s); });
  // SetUp built the tree before the skin view, the genders and the second stranger existed, so the
  // heads have to be loaded again. The node handles are read only after this.
  manager.OnRefresh();

  const QImage male = ListImage(skin + u"Head/0.jpg"_s);
  const QImage female = ListImage(skin + u"Head/6.jpg"_s);
  const QImage group = ListImage(skin + u"Main/group.bmp"_s);
  const QImage discussion = ListImage(skin + u"Main/discuss.bmp"_s);
  const QImage system = ListImage(lookkit::ResourcePath(6188, u"ico"_s));
  const QImage pictures[] = {male, female, group, discussion, system};
  for (const QImage& picture : pictures) {
    ASSERT_FALSE(picture.isNull());
    // Each picture must equal only itself. If two files looked alike, or had failed to load in the
    // same way, the comparisons below could pass with the wrong head.
    EXPECT_EQ(std::count(std::begin(pictures), std::end(pictures), picture), 1);
  }

  CImageList* list = manager.Heads().List();
  // Both controls must hold this very list, because image numbers read from a node or a row are
  // looked up in it below.
  ASSERT_EQ(tree().GetImageList(TVSIL_NORMAL), list);
  ASSERT_EQ(manager.List().GetImageList(LVSIL_SMALL), list);
  // Compares the image behind the number and not the number itself, so the test does not depend on
  // the order in which heads are added. The selected state must use the same image.
  const auto nodeImage = [&](HTREEITEM node) {
    int image = -1;
    int selected = -1;
    EXPECT_TRUE(tree().GetItemImage(node, image, selected));
    EXPECT_EQ(image, selected);
    return list->GetImage(image);
  };
  const CategoryNodes& n = manager.Nodes();
  const std::tuple<HTREEITEM, const char*, QImage> cases[] = {
      {child(n.groups, 0), "group", group},
      {child(n.quitGroups, 0), "left group", male},
      {child(n.quitDiscussions, 0), "left discussion", discussion},
      {child(n.temporary, 0), "male stranger", male},
      {child(n.temporary, 1), "female stranger", female},
      {child(n.system, 0), "first system category", system},
      {child(n.system, 4), "last system category", system},
  };
  for (const auto& [node, name, picture] : cases) EXPECT_EQ(nodeImage(node), picture) << name;
  // The root's image number leads to no picture, which the list reports as a null image.
  EXPECT_TRUE(nodeImage(n.root).isNull());

  // Asks the row for its image number only; the mask keeps GetItem from filling in other fields.
  const auto rowImage = [&](int row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    EXPECT_TRUE(manager.List().GetItem(&item));
    return list->GetImage(item.iImage);
  };
  manager.SelectNode(n.friends);
  ASSERT_EQ(manager.List().GetItemCount(), 1);
  EXPECT_EQ(rowImage(0), male);
  manager.SelectNode(n.system);
  // Row 4 is the fifth and last system category, matching the tree's child 4 above.
  EXPECT_EQ(rowImage(4), system);
  manager.SelectNode(n.groups);
  EXPECT_EQ(rowImage(0), group);
}

TEST_F(MessageManagerTest, EveryNodeHasItsKind) {
  const CategoryNodes& n = manager.Nodes();
  // The nodes that gather left groups and left discussions have the kind of their parent category,
  // and a left group has the kind of a present one. Code that must tell them apart has to look at
  // the node and not the kind.
  const std::pair<HTREEITEM, int> cases[] = {{n.root, kKindRoot},
                                             {n.friends, kKindFriends},
                                             {n.groups, kKindGroups},
                                             {n.quitGroups, kKindGroups},
                                             {child(n.groups, 0), kKindGroup},
                                             {child(n.quitGroups, 0), kKindGroup},
                                             {n.discussions, kKindDiscussions},
                                             {n.quitDiscussions, kKindDiscussions},
                                             {child(n.quitDiscussions, 0), kKindDiscussion},
                                             {n.temporary, kKindTemporary},
                                             {child(n.temporary, 0), kKindTemporaryContact},
                                             {n.system, kKindSystem},
                                             {child(n.system, 2), kKindSystemCategory}};
  for (const auto& [node, kind] : cases)
    EXPECT_EQ(KindOfNode(tree(), n, node), kind) << tree().GetItemText(node).toStdString();
}

TEST_F(MessageManagerTest, CategoriesListTheirConversationsAndConversationsShowTheirRecords) {
  const CategoryNodes& n = manager.Nodes();
  manager.SelectNode(n.groups);
  // The second column is the time of the conversation's record. The left group is missing here
  // because it is listed under its own node.
  EXPECT_EQ(rows(), QStringList{u"Alpha|2026-3-4 09:05:07"_s});
  manager.SelectNode(n.quitDiscussions);
  EXPECT_EQ(rows(), QStringList{u"普通讨论组(900)|2026-3-4 09:05:07"_s});
  manager.SelectNode(n.temporary);
  EXPECT_EQ(rows(), QStringList{u"Stranger|2026-3-5 18:00:00"_s});
  // A child of a hidden window is never visible, so this checks the list only if the manager
  // itself is shown.
  EXPECT_TRUE(manager.List().IsWindowVisible() || !manager.IsWindowVisible());

  // Opening the row shows the conversation; a temporary contact is searched as a contact.
  manager.List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Opens the selected row as if its tree node had been chosen: the current node moves from the
  // category to the contact.
  manager.OpenListRow();
  EXPECT_EQ(manager.CurrentNode(), child(n.temporary, 0));
  // KindOfNode calls this node kKindTemporaryContact, while the current kind becomes kKindContact.
  // The two values differ on purpose of the search scope, so they cannot be swapped for one
  // another.
  EXPECT_EQ(manager.CurrentKind(), kKindContact);
  EXPECT_EQ(manager.ConversationDialog().View().GetRecordCount(), 1);
  // The caption is set only while the manager is visible, and in this test it stays hidden unless
  // the platform shows it.
  EXPECT_EQ(manager.Caption(), manager.IsWindowVisible() ? u"与Stranger的消息记录"_s : QString());

  manager.LocateConversation(kGroupAspect, kGroup);
  EXPECT_EQ(manager.CurrentNode(), child(n.groups, 0));
  EXPECT_EQ(manager.CurrentKind(), kKindGroup);
  EXPECT_EQ(manager.ConversationDialog().View().GetRecordCount(), 1);
  // The same call finds a left group too, although its node lies one level deeper, below
  // quitGroups.
  manager.LocateConversation(kGroupAspect, kLeftGroup);
  EXPECT_EQ(manager.CurrentNode(), child(n.quitGroups, 0));
}

// Only a click changes the right pane; moving the selection with the keyboard does not.
TEST_F(MessageManagerTest, AClickOnANodeShowsIt) {
  const CategoryNodes& n = manager.Nodes();
  // The tree needs a real size and a shown window, or the item rectangles used for the clicks
  // would be of no use.
  manager.MoveWindow(0, 0, 900, 600);
  (void)manager.ShowWindow(SW_SHOW);
  // TRUE asks for the rectangle of the text alone, so the click lands on the label and not on the
  // expand button or the empty space beside it. A failed ASSERT leaves only this lambda, not the
  // test.
  const auto click = [&](HTREEITEM item) {
    CRect rect;
    ASSERT_TRUE(tree().GetItemRect(item, &rect, TRUE));
    QTest::mouseClick(tree().Widget(), Qt::LeftButton, {}, QPoint(rect.CenterPoint().x, rect.CenterPoint().y));
  };
  click(n.groups);
  EXPECT_EQ(manager.CurrentNode(), n.groups);
  EXPECT_EQ(rows(), QStringList{u"Alpha|2026-3-4 09:05:07"_s});
  (void)tree().SelectItem(n.system);
  // The tree's selection is now on the system node, but the current node and the single row still
  // belong to the groups.
  EXPECT_EQ(manager.CurrentNode(), n.groups);
  EXPECT_EQ(manager.List().GetItemCount(), 1);
}

// The toolbar lies below the caption band the skin's top frame draws, and the toolbar, the
// search row and the panes below it do not cover one another.
TEST_F(MessageManagerTest, TheToolbarTheSearchRowAndThePanesKeepClearOfTheCaptionAndEachOther) {
  manager.MoveWindow(0, 0, 760, 520);
  // The caption's height is read from the skin's picture, so the test still holds when a skin with
  // another band is used.
  const int caption = port::ui::ImageFileSize(PathUtil::GetSkinDir() + u"msgmgr/BackgroundT.bmp"_s).height();
  ASSERT_GT(caption, 0);
  // Window rectangles are in screen coordinates; they are turned into the manager's client
  // coordinates to be compared with the caption's height.
  const auto placeOf = [&](int id) {
    CRect rect;
    manager.GetDlgItem(id)->GetWindowRect(&rect);
    manager.ScreenToClient(&rect);
    return rect;
  };
  const CRect toolbar = placeOf(int(kMsgMgrToolBarId));
  EXPECT_GE(toolbar.top, caption);
  const int controls[] = {int(kMsgMgrToolBarId), kIdSearchEdit, kIdSearchButton, kIdConversationList, kIdCategoryTree};
  for (int a : controls)
    for (int b : controls) {
      // Takes each pair once and skips a control paired with itself, which would always overlap.
      if (a >= b) continue;
      const CRect first = placeOf(a);
      const CRect second = placeOf(b);
      // Two rectangles are apart when one ends where the other begins, or before, on either axis.
      // Touching edges are allowed.
      const bool apart = first.right <= second.left || second.right <= first.left || first.bottom <= second.top ||
                         second.bottom <= first.top;
      EXPECT_TRUE(apart) << a << " and " << b;
    }
}

TEST_F(MessageManagerTest, TheSplitterKeepsTheTreeAndThePaneWide) {
  manager.MoveWindow(0, 0, 900, 600);
  const auto treeRight = [&] {
    CRect rect;
    tree().GetWindowRect(&rect);
    manager.ScreenToClient(&rect);
    return int(rect.right);
  };
  // A drop at 50 is too far left, so the tree keeps its least width of 100; the drop at 300 lies
  // within the limits and is taken as it is.
  manager.OnSplitterDropped(50);
  EXPECT_EQ(treeRight(), 100);
  manager.OnSplitterDropped(300);
  EXPECT_EQ(treeRight(), 300);
  CRect client;
  manager.GetClientRect(&client);
  manager.OnSplitterDropped(int(client.right));
  // A drop at the right edge is pulled back to leave room for the pane: in a client area 900 wide
  // the tree would end at 900 - 10 - 350 = 540.
  EXPECT_EQ(treeRight(), client.right - 10 - 350);
}

TEST_F(MessageManagerTest, ExportWritesTheNodesHistoryAndSaysWhetherItDid) {
  const CategoryNodes& n = manager.Nodes();
  struct Case {
    HTREEITEM node;
    const char* name;
    QString holds;  // empty: the export fails
    QString lacks;
  };
  // Each case names a text that must be in the file and one from a neighbouring conversation that
  // must not. Friends and strangers share an aspect, so these pairs show that the export filters
  // by contact and not just by aspect.
  const Case cases[] = {
      {n.friends, "friends", u"buddy says hi"_s, u"stranger asks"_s},
      // Temporary chats are stored with the friends' conversations.
      {n.temporary, "temporary", u"stranger asks"_s, u"buddy says hi"_s},
      {child(n.temporary, 0), "temporary contact", u"stranger asks"_s, u"buddy says hi"_s},
      {child(n.groups, 0), "group", u"group talk"_s, u"old group"_s},
      {n.root, "everything", u"old discussion"_s, {}},
  };
  for (const Case& c : cases) {
    State().homedeck->boxes.clear();
    dialogs.saveAnswer = dir.filePath(QString::fromLatin1(c.name));
    manager.ExportRecord(c.node, KindOfNode(tree(), n, c.node));
    // The answer given to the file dialog has no extension, and the manager adds ".txt" itself.
    QFile file(dialogs.saveAnswer + u".txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
    const QByteArray bytes = file.readAll();
    // The file starts with the three bytes of the UTF-8 byte order mark, and the texts are
    // therefore searched for as UTF-8.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << c.name;
    EXPECT_TRUE(bytes.contains(c.holds.toUtf8())) << c.name;
    if (!c.lacks.isEmpty()) {
      EXPECT_FALSE(bytes.contains(c.lacks.toUtf8())) << c.name;
    }
    EXPECT_EQ(boxTexts(), std::vector<QString>{u"导出成功!"_s}) << c.name;
  }
  // The last request comes from the root case, where the proposed file name ends with the word for
  // everything.
  EXPECT_TRUE(dialogs.requests.back().initialName.endsWith(u"全部.txt"_s));

  // A file that cannot be made is reported, for the history's own files and for the lists.
  for (HTREEITEM node : {child(n.groups, 0), n.friends}) {
    State().homedeck->boxes.clear();
    // The first case above wrote friends.txt, so a path that uses it as a folder cannot be
    // created. This makes the export fail without depending on access rights.
    dialogs.saveAnswer = dir.filePath(u"friends.txt/out.txt"_s);  // below a file
    manager.ExportRecord(node, KindOfNode(tree(), n, node));
    EXPECT_EQ(boxTexts(), std::vector<QString>{u"导出失败!"_s});
  }
  // Cancel writes nothing and says nothing.
  State().homedeck->boxes.clear();
  dialogs.saveAnswer.clear();
  manager.ExportRecord(n.root, kKindRoot);
  EXPECT_TRUE(boxTexts().empty());
}

TEST_F(MessageManagerTest, DeletionAsksFirstAndDeletesOnlyTheNodesHistory) {
  const CategoryNodes& n = manager.Nodes();
  // Refused: nothing goes.
  State().homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;
  // Deleting at the root would take every conversation, so one record left in the group is enough
  // to show that the refusal held.
  manager.DeleteRecord(kKindRoot, n.root);
  EXPECT_EQ(stored(kGroupAspect, kGroup), 1);
  State().homedeck->answers.clear();

  const HTREEITEM group = child(n.groups, 0);
  // The group is shown first, so that the check below can tell that deletion also empties the open
  // view and not only the storage.
  manager.SelectNode(group);
  State().homedeck->boxes.clear();
  manager.DeleteRecord(kKindGroup, group);
  EXPECT_EQ(boxTexts(), std::vector<QString>{u"您确定删除选中群的所有消息记录吗?"_s});
  EXPECT_EQ(stored(kGroupAspect, kGroup), 0);
  EXPECT_EQ(manager.ConversationDialog().View().GetRecordCount(), 0);
  // The left group has the same kind and aspect as the deleted one; only its key keeps it.
  EXPECT_EQ(stored(kGroupAspect, kLeftGroup), 1);

  // The temporary node deletes the temporary contacts' conversations, not the buddies'.
  manager.DeleteRecord(kKindTemporary, n.temporary);
  EXPECT_EQ(stored(kBuddyAspect, kStranger), 0);
  EXPECT_EQ(stored(kBuddyAspect, kBuddy), 1);

  // A row of the left-discussions list is a discussion's conversation.
  manager.SelectNode(n.quitDiscussions);
  manager.List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Number 900 now exists both as a discussion and as a buddy. The row has to carry its aspect
  // along with its key, or the wrong conversation would be deleted.
  save(kBuddyAspect, kLeftDiscussion, {u"same number, a buddy's"_s});
  manager.DeleteListRow();
  EXPECT_EQ(stored(kDiscussAspect, kLeftDiscussion), 0);
  EXPECT_EQ(stored(kBuddyAspect, kLeftDiscussion), 1);

  manager.DeleteRecord(kKindRoot, n.root);
  EXPECT_EQ(boxTexts().back(), u"你确定删除所有记录吗?"_s);
  EXPECT_EQ(stored(kBuddyAspect, kBuddy), 0);
}

TEST_F(MessageManagerTest, RefreshRebuildsTheTreeAndSelectsTheNodeAgain) {
  // Saved after the manager was created, so the tree does not know group 801 until OnRefresh.
  save(kGroupAspect, 801, {u"another left group"_s});
  // A category is selected again without refilling the list.
  manager.SelectNode(manager.Nodes().quitGroups);
  manager.OnRefresh();
  EXPECT_EQ(childTexts(manager.Nodes().quitGroups), (QStringList{u"群(800)"_s, u"群(801)"_s}));
  EXPECT_EQ(tree().GetSelectedItem(), manager.Nodes().quitGroups);
  // The list held the left group's row before the refresh. It is empty now although the category
  // is selected again, so an empty list here does not mean an empty category.
  EXPECT_EQ(manager.List().GetItemCount(), 0);
  // A conversation is shown again.
  manager.SelectNode(child(manager.Nodes().quitGroups, 1));
  manager.OnRefresh();
  // The handles are read from Nodes() again, because the refresh built the tree anew and items
  // from before it are gone.
  EXPECT_EQ(manager.CurrentNode(), child(manager.Nodes().quitGroups, 1));
  EXPECT_EQ(manager.ConversationDialog().View().GetRecordCount(), 1);
}

TEST_F(MessageManagerTest, TheMenuOffersWhatTheNodeIs) {
  const CategoryNodes& n = manager.Nodes();
  // Every node offers export, delete and refresh. Chat and view are added only for a group the
  // user is still in and for a temporary contact, so a left group gets the short menu in spite of
  // its kind.
  const std::pair<HTREEITEM, std::vector<UINT>> cases[] = {
      {n.root, {kMenuExport, kMenuDelete, kMenuRefresh}},
      {n.quitGroups, {kMenuExport, kMenuDelete, kMenuRefresh}},
      {child(n.quitGroups, 0), {kMenuExport, kMenuDelete, kMenuRefresh}},
      {child(n.groups, 0), {kMenuExport, kMenuDelete, kMenuRefresh, kMenuChatGroup, kMenuViewGroup}},
      {child(n.temporary, 0), {kMenuExport, kMenuDelete, kMenuRefresh, kMenuChatTemporary, kMenuViewTemporary}},
      {child(n.system, 0), {kMenuExport, kMenuDelete, kMenuRefresh}}};
  for (const auto& [node, commands] : cases)
    EXPECT_EQ(manager.MenuCommands(node), commands) << tree().GetItemText(node).toStdString();

  // The commands are run directly with their node, without opening a menu, which would wait for
  // the user.
  manager.RunMenuCommand(kMenuViewTemporary, child(n.temporary, 0));
  manager.RunMenuCommand(kMenuViewGroup, child(n.groups, 0));
  EXPECT_EQ(State().homedeck->argsOf(u"ShowContactInfo"_s), (std::vector<QStringList>{{u"30003"_s, u"1"_s}}));
  EXPECT_EQ(State().homedeck->argsOf(u"ShowGroupOption"_s).size(), 1u);
}

// The toolbar deletes what the user clicked last: the tree's node, or the list's row.
TEST_F(MessageManagerTest, TheToolbarActsOnTheLastClickedPlace) {
  const CategoryNodes& n = manager.Nodes();
  // A left group: the toolbar exports and deletes it as the menu does.
  const HTREEITEM left = child(n.quitGroups, 0);
  (void)tree().SelectItem(left);
  dialogs.saveAnswer = dir.filePath(u"left.txt"_s);
  (void)manager.SendMessage(WM_COMMAND, MAKEWPARAM(kToolExport, BN_CLICKED), 0);
  // This answer already ends in ".txt", and the file is found under exactly that name: the
  // extension is not added twice.
  QFile file(dialogs.saveAnswer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("old group"));
  (void)manager.SendMessage(WM_COMMAND, MAKEWPARAM(kToolDelete, BN_CLICKED), 0);
  EXPECT_EQ(stored(kGroupAspect, kLeftGroup), 0);

  (void)manager.ShowWindow(SW_SHOW);
  manager.SelectNode(n.groups);
  manager.List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Setting the item state selects the row but sends no click. The notification is built by hand,
  // because the click is what makes the list the place the toolbar acts on.
  NMHDR click{manager.List().GetSafeHwnd(), UINT_PTR(kIdConversationList), NM_CLICK};
  (void)manager.SendMessage(WM_NOTIFY, kIdConversationList, LPARAM(&click));
  (void)manager.SendMessage(WM_COMMAND, MAKEWPARAM(kToolDelete, BN_CLICKED), 0);
  EXPECT_EQ(stored(kGroupAspect, kGroup), 0);
  // The buddy's record shows that the deletion stayed with the chosen row.
  EXPECT_EQ(stored(kBuddyAspect, kBuddy), 1);
}
}  // namespace

namespace {

TEST(SearchStartTest, RangesRollOverAsTheCalendarDoes) {
  const QTime at(14, 30, 5);
  struct Case {
    QDate today;
    const char16_t* range;
    QDate start;  // invalid: no bound
  };
  // Months and years are subtracted first and a day that does not exist then runs on into the next
  // month. Three months before 2025-5-31 is February 31, which becomes March 3; a year before
  // 2024-2-29 becomes 2023-3-1. An unknown range sets no bound, just like the one for everything.
  const Case cases[] = {{QDate(2024, 3, 1), u"最近一周", QDate(2024, 2, 23)},
                        {QDate(2026, 1, 5), u"最近一周", QDate(2025, 12, 29)},
                        {QDate(2025, 5, 31), u"最近三个月", QDate(2025, 3, 3)},
                        {QDate(2026, 2, 15), u"最近三个月", QDate(2025, 11, 15)},
                        {QDate(2024, 2, 29), u"最近一年", QDate(2023, 3, 1)},
                        {QDate(2024, 2, 29), u"全部", QDate()},
                        {QDate(2024, 2, 29), u"其他", QDate()}};
  for (const Case& c : cases) {
    // The bound keeps today's time of day and is given in seconds since the epoch; 0 stands for no
    // bound.
    const LONG expected = c.start.isValid() ? LONG(QDateTime(c.start, at).toSecsSinceEpoch()) : 0;
    EXPECT_EQ(SearchStart(QDateTime(c.today, at), QString::fromUtf16(c.range)), expected)
        << c.today.toString(Qt::ISODate).toStdString() << " " << QString::fromUtf16(c.range).toStdString();
  }
}

// A folder lookup that knows only folder 5, with two members. For another folder it returns false
// and leaves the list alone, which ScopeOf has to turn into an invalid scope.
bool FolderOfTwo(DWORD folder, std::vector<DWORD>& uins) {
  if (folder != 5) return false;
  uins = {11, 12};
  return true;
}

TEST(SearchScopeTest, EachEntryNamesItsHistory) {
  struct Case {
    int kind;
    const char16_t* entry;
    DWORD data;
    bool first;
    SearchScope scope;
  };
  const QString buddies = QString::fromUtf16(MsgAspect::kBuddy);
  // The expected scope reads valid, aspect, keys, sender. Empty keys mean no limit to single
  // conversations, and sender 0 means no limit to one sender. For the member entry the data 42
  // becomes the sender, while the key 700 comes from the current conversation.
  const Case cases[] = {
      {kKindGroup, u"当前群", 700, true, {true, kGroupAspect, {700}, 0}},
      {kKindGroup, u"Member", 42, false, {true, kGroupAspect, {700}, 42}},
      {kKindDiscussion, u"当前讨论组", 900, true, {true, kDiscussAspect, {900}, 0}},
      {kKindRoot, u"全部", 0, true, {true, {}, {}, 0}},
      {kKindFriends, u"我的好友", 0, false, {true, buddies, {}, 0}},
      {kKindTemporary, u"临时会话", 0, false, {true, u"临时会话"_s, {}, 0}},
      {kKindFolder, u"当前分组", 5, false, {true, buddies, {11, 12}, 0}},
      {kKindFolder, u"当前分组", 6, false, {false, buddies, {}, 0}},
      {kKindContact, u"当前联系人", 20002, false, {true, buddies, {20002}, 0}},
      {kKindRoot, u"Nothing", 0, false, {false, {}, {}, 0}},
  };
  for (const Case& c : cases) {
    // The current conversation is 700, or 700 + 200 = 900 in the discussion case.
    const SearchScope got = ScopeOf(c.kind, QString::fromUtf16(c.entry), c.data,
                                    700 + (c.kind == kKindDiscussion) * 200, c.first, &FolderOfTwo);
    const auto text = QString::fromUtf16(c.entry).toStdString();
    EXPECT_EQ(got.valid, c.scope.valid) << text;
    // An invalid scope is not to be searched, so its other fields are left unchecked.
    if (!got.valid) continue;
    EXPECT_EQ(got.aspect, c.scope.aspect) << text;
    EXPECT_EQ(got.keys, c.scope.keys) << text;
    EXPECT_EQ(got.sender, c.scope.sender) << text;
  }
}

// The search button's pictures are in the manager's own skin folder; without them it is a plain
// fill.
TEST_F(MessageManagerTest, TheSearchButtonFindsItsPictures) {
  EXPECT_FALSE(manager.SearchButton().GetTile().IsRectEmpty());
}

TEST_F(MessageManagerTest, SearchShowsItsResultsAndOpensTheirConversation) {
  const CategoryNodes& n = manager.Nodes();
  (void)manager.Range().SetCurSel(3);  // 全部
  // No text: only the tip.
  manager.OnSearch();
  EXPECT_FALSE(manager.SearchDialog().IsWindowVisible() && manager.IsWindowVisible());
  EXPECT_TRUE(manager.Caption().isEmpty());

  // Of the five seeded texts only "group talk" holds this word, so one result is expected.
  manager.SearchEdit().SetWindowText(u"talk"_s);
  manager.OnSearch();
  EXPECT_EQ(manager.SearchDialog().View().GetRecordCount(), 1);
  EXPECT_EQ(manager.Caption(), manager.IsWindowVisible() ? u"已搜索到1条消息记录"_s : QString());

  // Opening the result shows its conversation.
  ComPtr<IMsgAspect> groups;
  ComPtr<IMsgRecordList> list;
  ComPtr<IBaseArray> ids;
  ASSERT_EQ(storage->OpenAspect(BStr(kGroupAspect).get(), groups.Put()), S_OK);
  ASSERT_EQ(groups->OpenRecordList(LONG(kGroup), list.Put()), S_OK);
  ASSERT_TRUE(SUCCEEDED(list->GetRecordIds(ids.Put())));
  // The group has a single record, so the first id is that of the result found above.
  const DWORD id = BaseData::DwordsOf(ids.get()).front();
  // Sends what the result view sends on a double-click. The manager has to find the conversation
  // from the record's id alone.
  EXPECT_EQ(manager.SendMessage(WM_RECORD_OPENRESULT, id, 0), S_OK);
  EXPECT_EQ(manager.CurrentNode(), child(n.groups, 0));
  EXPECT_EQ(manager.ConversationDialog().View().GetRecordCount(), 1);
  (void)manager.SendMessage(WM_BACK_TO_RESULTS, 0, 0);
  // Opening a result must leave the search view filled, or there would be nothing to go back to.
  EXPECT_EQ(manager.SearchDialog().View().GetRecordCount(), 1);

  // Nothing found: the caption, the empty page and the box say so.
  State().homedeck->boxes.clear();
  manager.SearchEdit().SetWindowText(u"absent words"_s);
  manager.OnSearch();
  EXPECT_EQ(boxTexts(), std::vector<QString>{u"没有找到相关文字"_s});
}

TEST_F(MessageManagerTest, TheScopeFollowsTheNode) {
  const CategoryNodes& n = manager.Nodes();
  const auto entries = [&] {
    QStringList texts;
    for (int i = 0; i < manager.Scope().GetCount(); ++i) texts << manager.Scope().GetLBText(i);
    return texts;
  };
  manager.SelectNode(n.groups);
  EXPECT_EQ(manager.Scope().GetCurrentText(), u"群列表"_s);
  // Six entries are offered for a category; a single conversation adds its own entry to them.
  EXPECT_EQ(entries().size(), 6);
  manager.SelectNode(child(n.temporary, 0));
  EXPECT_EQ(entries().back(), u"当前联系人"_s);
  EXPECT_EQ(manager.Scope().GetCurrentText(), u"当前联系人"_s);
  manager.SelectNode(child(n.temporary, 0));
  // Selecting the same contact twice must not add its entry a second time.
  EXPECT_EQ(entries().count(u"当前联系人"_s), 1);
  manager.SelectNode(child(n.groups, 0));
  // A group's own entry goes to the front, whereas a contact's goes to the end, so code must not
  // assume a fixed place for the current conversation.
  EXPECT_EQ(entries().front(), u"当前群"_s);
  EXPECT_EQ(manager.Scope().GetCurSel(), 0);
  manager.SelectNode(child(n.system, 1));
  // A single system category has no entry of its own and falls back to the one for all system
  // messages.
  EXPECT_EQ(manager.Scope().GetCurrentText(), u"系统消息"_s);
}

}  // namespace
