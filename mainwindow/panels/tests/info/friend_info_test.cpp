/*
 * Checks the contact information window by opening it over fake services and comparing its labels,
 * buttons and colours. A buddy is filled at once from the cached record and requested again, while
 * another contact is searched on the server and stays empty until the answer arrives. The fake
 * keeps each request's call-back, so a test decides when and with which result it is answered.
 * Services must be set up before the window opens, since it reads them while opening. The window
 * deletes itself through the event loop after closing, so the fixture watches a guard object to
 * learn when it is gone.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "info/friend_info_dlg.h"
#include "info_fakes.h"
#include "testing/event_loop.h"

namespace {

using namespace info_test;
namespace info = homedeck::info;

constexpr DWORD kBuddy = 20002;
// Deliberately absent from the fixture's buddy list, which is what sends the window to the server
// search.
constexpr DWORD kStranger = 30003;

// Holds one dialog at a time. The dialog owns itself, so the fixture keeps a plain pointer for
// access and a guard for its lifetime.
class FriendInfoTest : public ::testing::Test {
 protected:
  FriendInfoTest() {
    // The cached record behind most tests. The experience value 0b101 has bits 0 and 2 set,
    // matching the two experience texts stored below, and the e-mail holds markup that must be
    // shown literally.
    IBaseData* buddy = m_services->record(kBuddy);
    (void)buddy->SetStr(u"strName", u"王小明同学们");
    (void)buddy->SetWord(u"wHeadIndex", 7);
    (void)buddy->SetByte(u"cGender", 2);
    (void)buddy->SetDword(u"dwBlood", 4);
    (void)buddy->SetDword(u"dwInvestLevel", 0);
    (void)buddy->SetDword(u"dwInvestExperience", 0b101);
    (void)buddy->SetDword(u"dwCareer", 3);
    (void)buddy->SetDword(u"dwCity", 110100);
    (void)buddy->SetStr(u"strEmail", u"<b>a@b</b>");
    (void)buddy->SetStr(u"strAddress", u"一号路");
    // kSelf is listed as well, so that the window can be opened for the own Uin without a server
    // search.
    m_services->buddies = {kBuddy, kSelf};
    m_services->areaNames[110100] = u"北京"_s;
    m_services->longNicks[kBuddy] = u"签名"_s;
    m_services->remarks[kBuddy] = u"老王"_s;
    m_services->texts[u"CONTACT_InvestExperience_0"_s] = u"股票"_s;
    m_services->texts[u"CONTACT_InvestExperience_2"_s] = u"基金"_s;
    m_services->texts[u"CONTACT_Career_3"_s] = u"教师"_s;
  }
  // DestroyWindow only starts the end; the object goes later in the event loop. A test that closes
  // the dialog itself must set m_dialog to null, or this would use a deleted object.
  ~FriendInfoTest() override {
    if (m_dialog) m_dialog->DestroyWindow();
    EXPECT_TRUE(testing_support::runUntil([&] { return m_guard.isNull(); }));
  }

  // Returns null when no dialog of the expected type was made, so callers assert on the result.
  // The guard is taken at once, while the dialog surely exists.
  CFriendInfoDlg* open(DWORD uin, LONG showRemark = 1) {
    m_dialog = dynamic_cast<CFriendInfoDlg*>(info::NewContactInfo(uin, showRemark, m_services));
    if (m_dialog) m_guard = m_dialog->LifeGuard();
    return m_dialog;
  }
  // Needs an open dialog. It waits until the old one is really gone before opening the next, so
  // sinks counted afterwards belong to the new window.
  void reopen(DWORD uin, LONG showRemark) {
    m_dialog->DestroyWindow();
    ASSERT_TRUE(testing_support::runUntil([&] { return m_guard.isNull(); }));
    ASSERT_NE(open(uin, showRemark), nullptr);
  }
  QString label(int id) { return m_dialog->GetView().LabelText(id); }
  // Looks at the control's own style bit, because IsWindowVisible would also depend on whether the
  // dialog itself is on the screen.
  bool shown(int id) {
    CWnd* control = m_dialog->GetView().GetDlgItem(id);
    return control && (control->GetStyle() & WS_VISIBLE);
  }

  std::shared_ptr<FakeInfoServices> m_services = std::make_shared<FakeInfoServices>();
  CFriendInfoDlg* m_dialog = nullptr;
  // Becomes null by itself when the guarded object is deleted, which is the signal the waits look
  // for.
  QPointer<QObject> m_guard;
};

// Walks through a buddy's window: the first fill from the cache, the requests sent on opening and
// on OK, and the refill after a reply.
TEST_F(FriendInfoTest, BuddyIsShownFromTheCacheAndFetchedAgain) {
  ASSERT_NE(open(kBuddy), nullptr);
  EXPECT_EQ(m_dialog->GetWindowText(), u"王小明同学们的资料"_s);
  // The path combines the Uin with the head index 7 from the record.
  EXPECT_EQ(m_dialog->GetHead().HeadPath(), u"/heads/20002_7.png"_s);
  EXPECT_EQ(label(info::kIdUin), u"20002 (通过输入查询ID进行搜索)"_s);
  EXPECT_EQ(label(info::kIdName), u"王小明同学们"_s);
  EXPECT_EQ(label(info::kIdLongNick), u"签名"_s);
  EXPECT_EQ(label(info::kIdGenderLabel), u"女"_s);
  EXPECT_EQ(label(info::kIdBlood), u"AB型"_s);
  EXPECT_EQ(label(info::kIdInvestLevelLabel), QString());  // level 0 reads key "_-1", which has no text
  // Each set bit adds the text for its position and a space: bit 0 the first, bit 2 the second,
  // and bit 1 is clear and adds nothing.
  EXPECT_EQ(label(info::kIdInvestExperience), u"股票 基金 "_s);
  EXPECT_EQ(label(info::kIdCareerLabel), u"教师"_s);
  EXPECT_EQ(label(info::kIdCityLabel), u"full:北京"_s);
  EXPECT_EQ(label(info::kIdStockYears), QString());
  EXPECT_EQ(label(info::kIdEmail), u"<b>a@b</b>"_s);  // names and details stay plain text
  EXPECT_EQ(label(info::kIdEmail + 4), u"一号路"_s);
  EXPECT_EQ(label(info::kIdRemark), u"老王"_s);
  EXPECT_EQ(m_dialog->GetView().GetDlgItem(info::kIdRemarkButton)->GetWindowText(), u"修改"_s);
  EXPECT_TRUE(m_services->searches.empty());

  // Six characters make the name label 78 pixels wide; the CFA mark sits right after it.
  CWnd* name = m_dialog->GetView().GetDlgItem(info::kIdName);
  CRect rect;
  name->GetWindowRect(&rect);
  m_dialog->GetView().ScreenToClient(&rect);
  EXPECT_EQ(rect.Width(), 78);
  EXPECT_EQ(m_dialog->GetView().CfaMark(), CPoint(rect.right + 1, rect.top));

  // Opening asked for both once; OK asks again.
  EXPECT_EQ(m_services->infoRequests, std::vector<DWORD>{kBuddy});
  EXPECT_EQ(m_services->nickFetches, std::vector<DWORD>{kBuddy});
  m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(m_services->infoRequests.size(), 2u);
  EXPECT_EQ(m_services->nickFetches.size(), 2u);

  // A successful reply refills from the new cache; any other code is ignored.
  (void)m_services->record(kBuddy)->SetStr(u"strName", u"王五");
  // The cache already holds the new name, so an unchanged label shows that the time-out caused no
  // refill. The same sink is then answered with success, and the name and title follow.
  Answer(m_services->infoRequestSinks[0], CallbackResult::TimeOut);
  EXPECT_EQ(label(info::kIdName), u"王小明同学们"_s);
  Answer(m_services->infoRequestSinks[0], CallbackResult::Success);
  EXPECT_EQ(label(info::kIdName), u"王五"_s);
  EXPECT_EQ(m_dialog->GetWindowText(), u"王五的资料"_s);
  m_services->longNicks[kBuddy] = u"新签名"_s;
  // Index 1 is the request made by OK, so a reply to the later request is taken too.
  Answer(m_services->nickFetchSinks[1], CallbackResult::Success);
  EXPECT_EQ(label(info::kIdLongNick), u"新签名"_s);
}

TEST_F(FriendInfoTest, RemarkControlsFollowTheFlagTheRelationAndTheRemarkEvent) {
  ASSERT_NE(open(kBuddy), nullptr);
  EXPECT_TRUE(shown(info::kIdRemarkButton));
  // Clicks the real button, so the path from the button to the services call is covered, not just
  // the handler.
  m_dialog->GetView().GetDlgItem(info::kIdRemarkButton)->SendMessage(BM_CLICK);
  EXPECT_EQ(m_services->remarkEdits, std::vector<DWORD>{kBuddy});

  // Event 5 for this contact reloads the remark; for another contact or event it does not.
  m_services->remarks[kBuddy] = QString();
  // The fake's remark is already empty here. Either wrong event would clear the label if the
  // window did not compare both the event number and the Uin.
  m_services->fireInfoEvent(5, kBuddy + 1);
  m_services->fireInfoEvent(4, kBuddy);
  EXPECT_EQ(label(info::kIdRemark), u"老王"_s);
  m_services->fireInfoEvent(5, kBuddy);
  EXPECT_EQ(label(info::kIdRemark), QString());
  EXPECT_EQ(m_dialog->GetView().GetDlgItem(info::kIdRemarkButton)->GetWindowText(), u"添加"_s);
  reopen(kBuddy, 0);
  // Every sink of the first window left with it; the new window registered its own.
  EXPECT_EQ(m_services->infoSinks.size(), 2u);
  // Show-remark flag 0 hides the remark controls.
  for (const int id : {info::kIdRemarkCaption, info::kIdRemark, info::kIdRemarkButton}) EXPECT_FALSE(shown(id)) << id;

  // So does a relation of type 0 or 2 read after the cache fill.
  for (const DWORD relation : {0u, 2u}) {
    // Set before reopening, because the relation is read while the window opens; the flag is 1
    // here, so the relation alone hides the controls.
    m_services->relations[kBuddy] = relation;
    reopen(kBuddy, 1);
    for (const int id : {info::kIdRemarkCaption, info::kIdRemark, info::kIdRemarkButton})
      EXPECT_FALSE(shown(id)) << id << " relation " << relation;
  }

  // The own Uin never opens the remark editor.
  reopen(kSelf, 1);
  m_dialog->GetView().GetDlgItem(info::kIdRemarkButton)->SendMessage(BM_CLICK);
  // Still the single entry from the click at the start of the test, so the click for the own Uin
  // added none.
  EXPECT_EQ(m_services->remarkEdits, std::vector<DWORD>{kBuddy});
}

// A contact outside the buddy list is searched by its number as text, and the window fills only
// from a successful answer.
TEST_F(FriendInfoTest, StrangerIsSearchedOnTheServer) {
  ASSERT_NE(open(kStranger), nullptr);
  ASSERT_EQ(m_services->searches, std::vector<QString>{u"30003"_s});
  // Until the answer only the static texts show.
  EXPECT_EQ(label(info::kIdName), QString());
  EXPECT_FALSE(m_dialog->GetView().IsCfa());

  // The search answer uses other field names than the cached record, such as strUserName for
  // strName and cSex for cGender, yet must end in the same labels.
  ComPtr<IBaseData> found;
  ASSERT_TRUE(BaseData::CreateData(found.Put()));
  (void)found->SetDword(u"dwUin", kStranger);
  (void)found->SetStr(u"strUserName", u"路人");
  (void)found->SetByte(u"cSex", 1);
  (void)found->SetInt64(u"qwBirth", QDateTime(QDate(1965, 7, 21), QTime(12, 0)).toSecsSinceEpoch());
  (void)found->SetDword(u"dwAreaCode", 110100);
  (void)found->SetBool(u"bIsCFA", TRUE);
  // The failed answer carries complete data, so the empty name shows that the result code is
  // checked before the data is used.
  Answer(m_services->searchSinks[0], CallbackResult::Failed, found.get());
  EXPECT_EQ(label(info::kIdName), QString());
  Answer(m_services->searchSinks[0], CallbackResult::Success, found.get());
  EXPECT_EQ(label(info::kIdUin), u"30003 (通过输入查询ID进行搜索)"_s);
  EXPECT_EQ(label(info::kIdName), u"路人"_s);
  EXPECT_EQ(label(info::kIdGenderLabel), u"男"_s);
  EXPECT_EQ(label(info::kIdZodiacAnimal), u"蛇"_s);
  EXPECT_EQ(label(info::kIdStarSign), u"狮子座"_s);  // the 21st starts the second sign of July
  // The age is the plain difference of the years: in 2024 it is 2024 - 1965 = 59, also before the
  // birthday in July.
  EXPECT_EQ(label(info::kIdAge), QString::number(QDate::currentDate().year() - 1965));
  EXPECT_EQ(label(info::kIdCityLabel), u"full:北京"_s);
  EXPECT_TRUE(m_dialog->GetView().IsCfa());
}

// Closing reports the contact as forgotten straight away, while the object is deleted later, so
// the test waits for the guard before it answers the old requests.
TEST_F(FriendInfoTest, ClosingForgetsTheWindowAndLateRepliesReachNobody) {
  ASSERT_NE(open(kBuddy), nullptr);
  m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(m_services->forgottenContacts, std::vector<DWORD>{kBuddy});
  ASSERT_TRUE(testing_support::runUntil([&] { return m_guard.isNull(); }));
  // Stops the fixture's destructor from closing a dialog that no longer exists.
  m_dialog = nullptr;
  // The fake still holds the call-backs: answering them now must touch nothing.
  Answer(m_services->infoRequestSinks[0], CallbackResult::Success);
  Answer(m_services->nickFetchSinks[0], CallbackResult::Success);
  m_services->fireInfoEvent(5, kBuddy);
  // The event just fired had no listener left: the window removed its sinks when it closed.
  EXPECT_TRUE(m_services->infoSinks.empty());
}

// Samples one pixel of the band at the left edge and one of the form beside it, and expects a
// different colour in each.
TEST_F(FriendInfoTest, HeadBandAndFormArePaintedInTheirColours) {
  ASSERT_NE(open(kBuddy), nullptr);
  (void)m_dialog->ShowWindow(SW_SHOWNA);
  const QImage image = m_dialog->Widget()->grab().toImage();
  EXPECT_EQ(QColor(image.pixel(10, 300)), QColor(225, 242, 249));
  // The form's free area, right of the remark button.
  EXPECT_EQ(QColor(image.pixel(148 + 360, 34 + 380)), QColor(240, 250, 252));
}

TEST_F(FriendInfoTest, WithoutTheInformationServiceNothingIsFilled) {
  // Must be set before opening. The buddy's record still exists in the fake, so the empty labels
  // come from the missing service and not from missing data.
  m_services->hasCore = false;
  ASSERT_NE(open(kBuddy), nullptr);
  // The window itself still opens; only the fill fails, and it reports this with E_FAIL, leaving
  // name and head picture empty.
  EXPECT_EQ(m_dialog->Refill(), E_FAIL);
  EXPECT_EQ(label(info::kIdName), QString());
  EXPECT_EQ(m_dialog->GetHead().HeadPath(), QString());
}

}  // namespace
