/*
 * Drives a profile dialog against recording services and checks what a save sends, what the
 * replies change and when the dialog closes. Each test shows the dialog, types into its edits or
 * sends it commands, then reads the uploads, boxes and counters kept by m_services. A reply comes
 * only when a test hands a result to a stored sink with Answer(), so the state between sending and
 * reply can be checked too. The lists of sinks and uploads grow until a test clears them.
 */
#include "profile_fixture.h"

namespace {

using namespace info_test;

constexpr int kApply = info::kIdApply;

TEST_F(ProfileTest, OpeningShowsTheFirstPageAndAsksForFreshData) {
  CSelfInfoDlg& dialog = show();
  EXPECT_EQ(dialog.GetWindowText(), u"我的资料"_s);
  EXPECT_EQ(dialog.CurrentPage(), 0);
  EXPECT_EQ(dialog.PageList().GetItemCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.PageList().GetItemData(i), DWORD(i));
  EXPECT_EQ(dialog.GetHead().HeadPath(), u"/heads/10001_3.png"_s);
  EXPECT_FALSE(dialog.ApplyButton().IsWindowEnabled());
  EXPECT_EQ(m_services->infoRequests, std::vector<DWORD>{kSelf});
  EXPECT_EQ(m_services->nickFetches, std::vector<DWORD>{kSelf});
  // Pages get their windows when first shown.
  EXPECT_EQ(dialog.RichPage().GetSafeHwnd(), nullptr);
  dialog.PageList().SetCurSel(2);
  (void)dialog.PageList().NotifyParent(BN_CLICKED);
  EXPECT_EQ(dialog.CurrentPage(), 2);
  EXPECT_TRUE(dialog.ContactPage().IsWindowVisible());
  EXPECT_FALSE(basic().IsWindowVisible());
  dialog.SendMessage(info::UM_HEAD_LINK_CLICKED);
  EXPECT_EQ(m_services->headPageVisits, 1);

  // The replies reload the pages: information into every page, the long nickname into the
  // basic one; failures change nothing.
  (void)m_services->record(kSelf)->SetStr(u"strName", u"张三丰");
  (void)m_services->record(kSelf)->SetStr(u"strEmail", u"new@zv");
  m_services->longNicks[kSelf] = u"新签名"_s;
  // The record already holds the new name, so the old text still in the edit shows that a
  // timed-out reply does not reload the page.
  Answer(m_services->infoRequestSinks[0], CallbackResult::TimeOut);
  EXPECT_EQ(basic().NameEdit().GetWindowText(), u"张三"_s);
  Answer(m_services->infoRequestSinks[0], CallbackResult::Success);
  EXPECT_EQ(basic().NameEdit().GetWindowText(), u"张三丰"_s);
  EXPECT_EQ(dialog.ContactPage().GetEdit(6022)->GetWindowText(), u"new@zv"_s);
  Answer(m_services->nickFetchSinks[0], CallbackResult::Success);
  EXPECT_EQ(basic().LongNickEdit().GetWindowText(), u"新签名"_s);
  // Loading is not a change.
  EXPECT_FALSE(dialog.InfoChanged() || dialog.LongNickChanged());
}

// Typing into one edit marks only that part as changed, and IDOK uploads only the marked part. The
// profile is not forgotten on sending; the dialog first waits for the reply.
TEST_F(ProfileTest, EachChangeSendsOnlyItsOwnUpload) {
  show();
  type(basic().LongNickEdit(), u"新签名"_s);
  EXPECT_TRUE(m_dialog->LongNickChanged());
  EXPECT_TRUE(m_dialog->ApplyButton().IsWindowEnabled());
  command(IDOK);
  EXPECT_EQ(m_services->nickUploads, std::vector<QString>{u"新签名"_s});
  EXPECT_TRUE(m_services->infoUploads.empty());
  EXPECT_EQ(m_services->forgottenOwnProfile, 0);
  Answer(m_services->nickUploadSinks[0], CallbackResult::Success);
  EXPECT_TRUE(closed());

  m_services->forgottenOwnProfile = 0;
  show();
  type(basic().NameEdit(), u"李四"_s);
  EXPECT_TRUE(m_dialog->InfoChanged());
  command(IDOK);
  EXPECT_TRUE(m_services->nickUploads.size() == 1);
  ASSERT_EQ(m_services->infoUploads.size(), 1u);
  IBaseData* sent = m_services->infoUploads[0].get();
  EXPECT_EQ(Str(sent, u"strName"), u"李四"_s);
  WORD year = 0;
  BYTE month = 0, day = 0, gender = 0;
  DWORD city = 0;
  EXPECT_EQ(sent->GetWord(u"wBirthYear", &year), S_OK);
  EXPECT_EQ(sent->GetByte(u"cBirthMonth", &month), S_OK);
  EXPECT_EQ(sent->GetByte(u"cBirthDay", &day), S_OK);
  EXPECT_EQ(sent->GetByte(u"cGender", &gender), S_OK);
  EXPECT_EQ(sent->GetDword(u"dwCity", &city), S_OK);
  // The upload carries the other basic fields too, though only the name was edited. The month goes
  // out counted from 1, while the month list counts from 0, with January as entry 0.
  EXPECT_EQ((std::tuple{year, month, day, gender, city}),
            (std::tuple{WORD(1980), BYTE(1), BYTE(31), BYTE(1), kBeijingCity}));
  // Pages never shown have nothing to give.
  EXPECT_FALSE(Has(sent, u"dwInvestExperience"));
  EXPECT_FALSE(Has(sent, u"strEmail"));
  Answer(m_services->infoUploadSinks[0], CallbackResult::Success);
  EXPECT_TRUE(closed());
}

// Both kinds of save wait for two replies. The first clears only its own change mark; the second
// finishes the save, after which OK closes the dialog and Apply leaves it open with the button
// greyed.
TEST_F(ProfileTest, BothUploadsEndTheSaveOnlyAfterTheSecondReply) {
  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "Apply" : "OK");
    m_services->forgottenOwnProfile = 0;
    // Emptied so that index 0 below means the sink of this round and not one left from the OK
    // round.
    m_services->infoUploadSinks.clear();
    m_services->nickUploadSinks.clear();
    show();
    type(basic().NameEdit(), u"李四"_s);
    type(basic().LongNickEdit(), u"新签名"_s);
    command(apply ? kApply : IDOK);
    ASSERT_EQ(m_services->infoUploadSinks.size(), 1u);
    ASSERT_EQ(m_services->nickUploadSinks.size(), 1u);
    EXPECT_EQ(m_dialog->ApplyButton().IsWindowEnabled(), !apply);
    Answer(m_services->infoUploadSinks[0], CallbackResult::Success);
    EXPECT_EQ(m_services->forgottenOwnProfile, 0);
    EXPECT_FALSE(m_dialog->InfoChanged());
    EXPECT_TRUE(m_dialog->LongNickChanged());
    Answer(m_services->nickUploadSinks[0], CallbackResult::Success);
    if (apply) {
      EXPECT_EQ(m_services->forgottenOwnProfile, 0);
      EXPECT_FALSE(m_dialog->ApplyButton().IsWindowEnabled());
      EXPECT_FALSE(m_dialog->InfoChanged() || m_dialog->LongNickChanged());
      // Nothing left unsaved: closing asks nothing.
      command(IDCANCEL);
      EXPECT_TRUE(m_services->boxes.empty());
    }
    EXPECT_TRUE(closed());
    EXPECT_EQ(m_services->forgottenOwnProfile, 1);
  }
}

// One dialog goes through all three cases. The text depends on the kind of upload as well as on
// the code: 0x2000C for the information asks for another name, while the same code for the long
// nickname gives a general failure text. The change mark survives each failure.
TEST_F(ProfileTest, FailedRepliesTellWhyAndKeepTheChangeForARetry) {
  const struct {
    bool longNick;
    DWORD retCode;
    QString text;
  } cases[] = {
      {false, 0x2000C, u"您输入的姓名中，含有敏感字符，请更换其他姓名。"_s},
      {false, 6, u"资料修改失败,可能是由于网络原因。"_s},
      {true, 0x2000C, u"资料修改失败!"_s},
  };
  show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    m_services->boxes.clear();
    if (c.longNick)
      type(basic().LongNickEdit(), u"签名"_s + QString::number(c.retCode));
    else
      type(basic().NameEdit(), u"名字"_s);
    command(kApply);
    // back() picks the sink of the latest upload, because sinks of earlier cases stay in the lists
    // while only the boxes are cleared.
    const auto& sinks = c.longNick ? m_services->nickUploadSinks : m_services->infoUploadSinks;
    Answer(sinks.back(), CallbackResult::ServerError, FailureReply(c.retCode).get());
    ASSERT_EQ(m_services->boxes.size(), 1u);
    EXPECT_EQ(m_services->boxes[0].text, c.text);
    EXPECT_EQ(m_services->boxes[0].kind, 1u);
    EXPECT_TRUE(m_dialog->ApplyButton().IsWindowEnabled());
    EXPECT_TRUE(c.longNick ? m_dialog->LongNickChanged() : m_dialog->InfoChanged());
  }
  EXPECT_EQ(m_services->forgottenOwnProfile, 0);
}

// Here the upload call itself fails, so the box appears without any reply. The long nickname goes
// first: when it cannot be sent, the information is not tried. In the second round the nickname
// call succeeds, the information fails, and the name stays marked as changed.
TEST_F(ProfileTest, SendingFailuresStopTheSave) {
  m_services->uploadNickResult = E_FAIL;
  show();
  type(basic().NameEdit(), u"李四"_s);
  type(basic().LongNickEdit(), u"新签名"_s);
  command(IDOK);
  EXPECT_EQ(boxTexts(), std::vector<QString>{u"网络连接超时，请重试!\n(错误码:0x00000001)"_s});
  EXPECT_TRUE(m_services->infoUploads.empty());  // the information is not sent either

  m_services->boxes.clear();
  m_services->uploadNickResult = S_OK;
  m_services->uploadInfoResult = E_FAIL;
  command(IDOK);
  EXPECT_EQ(boxTexts(), std::vector<QString>{u"由于网络问题，无法成功保存，请检查您的网络连接!"_s});
  EXPECT_TRUE(m_dialog->InfoChanged());
  EXPECT_EQ(m_services->forgottenOwnProfile, 0);
}

// S_FALSE is a success code, and the dialog takes it as a finished save: the upload is called once
// and closing needs no Answer().
TEST_F(ProfileTest, NothingToSendOrAJoinedUploadCountsAsSaved) {
  m_services->uploadInfoResult = S_FALSE;
  show();
  type(basic().NameEdit(), u"张三"_s + u"丰"_s);
  command(IDOK);
  EXPECT_EQ(m_services->infoUploads.size(), 1u);
  EXPECT_TRUE(closed());
}

// Typing sets the change mark without comparing texts, so the mark stays on after the old text is
// back. The save then uploads nothing for the nickname and must not wait for a nickname reply; the
// information reply alone closes the dialog.
TEST_F(ProfileTest, ALongNicknameTypedAndRestoredDoesNotHoldTheDialogOpen) {
  show();
  type(basic().LongNickEdit(), u"临时"_s);
  type(basic().LongNickEdit(), u"旧签名"_s);
  EXPECT_TRUE(m_dialog->LongNickChanged());
  type(basic().NameEdit(), u"李四"_s);
  command(IDOK);
  EXPECT_TRUE(m_services->nickUploads.empty());
  ASSERT_EQ(m_services->infoUploadSinks.size(), 1u);
  Answer(m_services->infoUploadSinks[0], CallbackResult::Success);
  EXPECT_TRUE(closed());

  // Alone, the restored text closes the dialog at once.
  m_services->forgottenOwnProfile = 0;
  show();
  type(basic().LongNickEdit(), u"临时"_s);
  type(basic().LongNickEdit(), u"旧签名"_s);
  command(IDOK);
  EXPECT_TRUE(m_services->nickUploads.empty());
  EXPECT_TRUE(closed());
}

TEST_F(ProfileTest, ClosingWithUnsavedChangesAsksOnce) {
  show();
  type(basic().NameEdit(), u"李四"_s);
  m_services->boxAnswer = E_FAIL;
  command(IDCANCEL);
  ASSERT_EQ(m_services->boxes.size(), 1u);
  EXPECT_EQ(m_services->boxes[0].text, u"您已经对资料做了修改，是否保存？"_s);
  EXPECT_EQ(m_services->boxes[0].kind, 2u);
  EXPECT_TRUE(m_services->infoUploads.empty());
  EXPECT_TRUE(closed());

  // Confirming saves; the reply closes.
  m_services->forgottenOwnProfile = 0;
  m_services->boxes.clear();
  m_services->boxAnswer = S_OK;
  show();
  type(basic().NameEdit(), u"李四"_s);
  // WM_CLOSE asks the same question as IDCANCEL. After a yes the dialog waits for the upload's
  // reply, and the closing that follows must not ask again, so the box count is still 1 at the
  // end.
  m_dialog->SendMessage(WM_CLOSE);
  EXPECT_EQ(m_services->boxes.size(), 1u);
  ASSERT_EQ(m_services->infoUploadSinks.size(), 1u);
  EXPECT_EQ(m_services->forgottenOwnProfile, 0);
  Answer(m_services->infoUploadSinks[0], CallbackResult::Success);
  EXPECT_TRUE(closed());
  EXPECT_EQ(m_services->boxes.size(), 1u);
}

TEST_F(ProfileTest, AnInvalidBirthdayStopsTheSaveOnTheBasicPage) {
  show();
  // 31 January becomes February: the day is gone.
  pick(basic().GetList(info::kIdMonth), 1);
  EXPECT_EQ(basic().GetList(info::kIdDay).GetCurSel(), CB_ERR);
  // Leaving the basic page first gives the check below its meaning: the refused save has to bring
  // the dialog back from page 1 to page 0.
  m_dialog->SendMessage(info::UM_SELECT_PAGE, 1);
  EXPECT_EQ(m_dialog->CurrentPage(), 1);
  EXPECT_EQ(m_dialog->PageList().GetCurSel(), 1);
  command(IDOK);
  EXPECT_EQ(boxTexts(), std::vector<QString>{u"生日不能为空!"_s});
  EXPECT_EQ(m_dialog->CurrentPage(), 0);
  EXPECT_TRUE(basic().IsWindowVisible());
  EXPECT_TRUE(m_dialog->ApplyButton().IsWindowEnabled());
  EXPECT_TRUE(m_services->infoUploads.empty());
  EXPECT_EQ(m_services->forgottenOwnProfile, 0);
}

TEST_F(ProfileTest, NoInvestmentExperienceRefusesTheSaveOnItsPage) {
  (void)m_services->record(kSelf)->SetDword(u"dwInvestExperience", 0);
  show();
  // The page with the investment fields must be shown once, because pages never shown add nothing
  // to a save. Going back to page 0 then makes the jump to page 1 visible.
  m_dialog->SendMessage(info::UM_SHOW_PAGE, 1);
  m_dialog->SendMessage(info::UM_SHOW_PAGE, 0);
  type(basic().NameEdit(), u"李四"_s);
  command(IDOK);
  EXPECT_EQ(boxTexts(), std::vector<QString>{u"投资经历不能为空!"_s});
  EXPECT_EQ(m_dialog->CurrentPage(), 1);
  EXPECT_TRUE(m_services->infoUploads.empty());
}

TEST_F(ProfileTest, WithoutTheInformationServiceTheDialogStaysEmpty) {
  m_services->hasCore = false;
  show();
  EXPECT_TRUE(m_services->infoRequests.empty());
  EXPECT_EQ(m_dialog->GetHead().HeadPath(), QString());
  EXPECT_EQ(basic().NameEdit().GetWindowText(), QString());
}

}  // namespace
