// The dialogs the manager opens for other modules: one per key where a key is given, the
// message and input boxes' answers, the lecture notices' modal runs and the dialogs it owns.
#include <gtest/gtest.h>

#include "interfaces/group_mgr.h"
#include "manager_fakes.h"
#include "shared/cs_cmd.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

namespace manager_test {
namespace {

// Four requests lead to three windows: the repeat for 20001 reuses the one already open, while the
// request after ForgetContactInfo makes a new one.
TEST(ManagerKeyedDialogs, ContactInfoIsOnePerUinUntilForgotten) {
  Harness h;
  EXPECT_EQ(h.manager->ShowContactInfo(20001, 1), S_OK);
  ASSERT_EQ(h.dialogs->contactInfo.size(), 1u);
  EXPECT_TRUE(h.dialogs->contactInfo[0]->IsWindowVisible());
  (void)h.dialogs->contactInfo[0]->ShowWindow(SW_HIDE);

  // The window was hidden just before, so the visibility check below passes only if this request
  // shows it again.
  EXPECT_EQ(h.manager->ShowContactInfo(20001, 0), S_OK);  // raises the open one
  EXPECT_EQ(h.dialogs->contactInfo.size(), 1u);
  EXPECT_TRUE(h.dialogs->contactInfo[0]->IsWindowVisible());

  (void)h.manager->ShowContactInfo(20002, 0);
  EXPECT_EQ(h.dialogs->contactInfo.size(), 2u);

  // FakeDialogs still owns the first window after this, so the test sees the forgetting only
  // through the next request for 20001 making another one.
  EXPECT_EQ(h.manager->ForgetContactInfo(20001), S_OK);
  (void)h.manager->ShowContactInfo(20001, 0);
  EXPECT_EQ(h.dialogs->calls,
            (QStringList{u"ContactInfo 20001 1"_s, u"ContactInfo 20002 0"_s, u"ContactInfo 20001 0"_s}));
}

TEST(ManagerKeyedDialogs, GroupOptionIsOnePerGroupAndSelectsThePageWhenOpen) {
  Harness h;  // no group service: the dialog is filled from the request
  EXPECT_EQ(h.manager->ShowGroupOption(0, 3001, 10000, u"name"_s, u"intro"_s, 2), S_OK);
  ASSERT_EQ(h.dialogs->groupOptions.size(), 1u);
  // The dialog sits behind a unique_ptr in FakeDialogs, so this reference stays good even when the
  // vector grows.
  FakeGroupOption& dialog = *h.dialogs->groupOptions[0];
  EXPECT_EQ(dialog.calls, QStringList{u"Request 0 3001 10000 name intro 2"_s});
  EXPECT_TRUE(dialog.window->IsWindowVisible());

  (void)h.manager->ShowGroupOption(1, 3001, 0, {}, {}, 0);
  EXPECT_EQ(h.dialogs->groupOptions.size(), 1u);
  // An open dialog gets only the page: the zero owner and empty texts of the second request must
  // not overwrite what the first one filled in.
  EXPECT_EQ(dialog.calls.last(), u"SelectPage 1"_s);

  (void)h.manager->ForgetGroupOption(3001);
  (void)h.manager->ShowGroupOption(1, 3001, 0, {}, {}, 0);
  EXPECT_EQ(h.dialogs->groupOptions.size(), 2u);
  EXPECT_EQ(h.dialogs->calls, (QStringList{u"GroupOption 3001"_s, u"GroupOption 3001"_s}));
}

// The group service's member flag decides: a member's dialog opens on the page, anyone
// else's is filled from the request.
TEST(ManagerKeyedDialogs, GroupOptionOpensOnThePageForMembers) {
  testing_ui::UiCore core;
  ASSERT_TRUE(core.ready());
  // Three cases are set up here: 3001 has the flag, 3002 is known without it, and 3003 is left out
  // on purpose.
  testing_ui::State().groups[3001].memberFlag = 1;
  testing_ui::State().groups[3002].memberFlag = 0;
  Harness h;
  ComPtr<IUnknown> groups;
  // The manager looks services up through FakeServices, which fails for an identifier it does not
  // hold, so the group service is fetched here and filed there before the first request.
  ASSERT_TRUE(CsCmd::GetService(uuidof<IGroupMgr>(), groups.PutVoid()));
  h.services->services[uuidof<IGroupMgr>()] = groups;

  (void)h.manager->ShowGroupOption(2, 3001, 0, {}, {}, 0);
  (void)h.manager->ShowGroupOption(2, 3002, 7, u"n"_s, u"i"_s, 1);
  (void)h.manager->ShowGroupOption(2, 3003, 0, {}, {}, 0);  // unknown group: from the request
  ASSERT_EQ(h.dialogs->groupOptions.size(), 3u);
  EXPECT_EQ(h.dialogs->groupOptions[0]->calls, QStringList{u"OpenOnPage 2"_s});
  EXPECT_EQ(h.dialogs->groupOptions[1]->calls, QStringList{u"Request 2 3002 7 n i 1"_s});
  // The two empty texts still take their places in the pattern, which leaves three spaces between
  // the owner 0 and the option 0.
  EXPECT_EQ(h.dialogs->groupOptions[2]->calls, QStringList{u"Request 2 3003 0   0"_s});
}

TEST(ManagerBoxes, MessageBoxSucceedsOnlyForOkOrYes) {
  const std::pair<INT_PTR, HRESULT> cases[] = {{IDOK, S_OK}, {IDYES, S_OK}, {IDNO, E_FAIL}, {IDCANCEL, E_FAIL}};
  for (const auto& [answer, result] : cases) {
    SCOPED_TRACE(answer);
    // A new harness in each round keeps the recorded calls to this round's box alone, so the list
    // can be compared whole.
    Harness h;
    h.dialogs->boxAnswer = answer;
    EXPECT_EQ(h.manager->ShowMessageBox(u"提示"_s, u"text"_s, homedeck::kBoxYesNo, nullptr), result);
    EXPECT_EQ(h.dialogs->calls, QStringList{u"Box 提示 text 2"_s});

    // FakeDialogs writes "typed text" whatever the answer is. For IDNO and IDCANCEL the old
    // "before" must survive, which shows that the manager copies the text out only on success.
    QString typed = u"before"_s;
    EXPECT_EQ(h.manager->InputBox(u"名称"_s, u"label"_s, &typed, 2), result);
    EXPECT_EQ(typed, result == S_OK ? u"typed text"_s : u"before"_s);
  }
}

TEST(ManagerLectureNotice, MissingKeyOrDataShowsNothing) {
  Harness h;
  ComPtr<IBaseData> data;
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  EXPECT_EQ(h.manager->ShowLectureNotice(0, data.get(), nullptr), S_FALSE);
  EXPECT_EQ(h.manager->ShowLectureNotice(7, nullptr, nullptr), S_FALSE);
  // A notice counts its own deletion, so zero rules out one that was made and then dropped.
  EXPECT_EQ(h.dialogs->notices.deleted, 0);
  EXPECT_EQ(h.manager->CloseLectureNotice(7), S_OK);  // nothing open
}

TEST(ManagerLectureNotice, AnswerFollowsTheModalResultAndTheNoticeIsGoneAfterwards) {
  const std::pair<INT_PTR, HRESULT> cases[] = {{IDOK, S_OK}, {IDYES, S_OK}, {IDCANCEL, S_FALSE}, {IDNO, S_FALSE}};
  for (const auto& [result, answer] : cases) {
    SCOPED_TRACE(result);
    Harness h;
    ComPtr<IBaseData> data;
    ASSERT_TRUE(BaseData::CreateData(data.Put()));
    // The counter can never be -1, so finding 0 afterwards also proves that the modal run took
    // place.
    int cleanUps = -1;
    // This runs while the notice is being made, before the manager gets it. The init capture
    // copies result because lambdas could not capture a structured binding before C++20.
    h.dialogs->prepareNotice = [&, result = result](FakeNotice& notice) {
      notice.result = result;
      notice.duringRun = [&] { cleanUps = notice.cleanUps; };
    };
    EXPECT_EQ(h.manager->ShowLectureNotice(7, data.get(), nullptr), answer);
    EXPECT_EQ(cleanUps, 0);  // not cleaned up while it runs
    // The manager gives the notice up before ShowLectureNotice returns, whichever way the run
    // ended.
    EXPECT_EQ(h.dialogs->notices.deleted, 1);
  }
}

// During the modal run: a second notice of the same key updates the open one, and closing the
// key cancels the run, after which the notice is cleaned up and deleted.
TEST(ManagerLectureNotice, SecondRequestUpdatesAndCloseCancelsTheRun) {
  Harness h;
  ComPtr<IBaseData> first;
  ComPtr<IBaseData> second;
  ASSERT_TRUE(BaseData::CreateData(first.Put()));
  ASSERT_TRUE(BaseData::CreateData(second.Put()));
  HRESULT nested = E_FAIL;
  // Valid only while the notice lives. What the checks need later is therefore copied out inside
  // the run, as the notice is deleted before the outer call returns.
  FakeNotice* seen = nullptr;
  std::vector<std::pair<IBaseData*, bool>> updates;
  int cleanUpsAtEnd = -1;
  h.dialogs->prepareNotice = [&](FakeNotice& notice) {
    seen = &notice;
    notice.duringRun = [&] {
      // Re-enters the manager from inside the outer call's modal run, with the same key 7 and
      // other data.
      nested = h.manager->ShowLectureNotice(7, second.get(), nullptr);
      EXPECT_EQ(h.manager->CloseLectureNotice(7), S_OK);
      // Closing may only ask the run to end: RunModal still uses the notice after this lambda
      // returns, so deleting it here would pull the object from under it.
      EXPECT_EQ(h.dialogs->notices.deleted, 0);  // still running
      updates = seen->updates;
      cleanUpsAtEnd = seen->cleanUps;
    };
  };
  // The fake's result stays at its default IDOK, so S_FALSE can come only from the cancel made
  // during the run.
  EXPECT_EQ(h.manager->ShowLectureNotice(7, first.get(), nullptr), S_FALSE);  // cancelled
  EXPECT_EQ(nested, S_FALSE);
  // The flag tells the two apart: the data a notice starts with comes with false, data for one
  // already open with true.
  EXPECT_EQ(updates, (std::vector<std::pair<IBaseData*, bool>>{{first.get(), false}, {second.get(), true}}));
  EXPECT_EQ(cleanUpsAtEnd, 0);
  EXPECT_EQ(h.dialogs->notices.deleted, 1);

  // The key is free again: a new notice is made.
  h.dialogs->prepareNotice = nullptr;
  EXPECT_EQ(h.manager->ShowLectureNotice(7, first.get(), nullptr), S_OK);
  // The counter belongs to FakeDialogs and adds up over both notices.
  EXPECT_EQ(h.dialogs->notices.deleted, 2);
}

// The first argument picks the window: 0 the question dialog, 1 the centre. A repeat of 0 replaces
// the dialog, a repeat of 1 keeps the centre.
TEST(ManagerOwnedDialogs, QuestionDialogIsReplacedAndTheCentreMadeOnce) {
  Harness h;
  (void)h.manager->ShowQuestionDialog(0, 0, 3001);
  (void)h.manager->ShowQuestionDialog(0, 0, 3002);
  EXPECT_EQ(h.dialogs->questionDialogs.deleted, 1);  // the first one went

  EXPECT_EQ(h.manager->IsQuestionCentreOpen(), 0);
  (void)h.manager->ShowQuestionDialog(1, 2, 3001);
  (void)h.manager->ShowQuestionDialog(1, 5, 3001);
  (void)h.manager->ShowQuestionDialog(7, 0, 0);  // unknown kind: nothing
  EXPECT_EQ(h.manager->IsQuestionCentreOpen(), 1);
  // The request with value 5 leaves no entry because the centre made with 2 was still open, and
  // kind 7 leaves none either.
  EXPECT_EQ(h.dialogs->calls,
            (QStringList{u"QuestionDialog 3001"_s, u"QuestionDialog 3002"_s, u"QuestionCentre 2 3001"_s}));
  EXPECT_TRUE(h.dialogs->lastCentre->window->IsWindowVisible());

  ComPtr<IBaseData> question;
  ASSERT_TRUE(BaseData::CreateData(question.Put()));
  (void)h.manager->AddQuestionRecord(question.get());
  EXPECT_EQ(h.dialogs->lastCentre->added, std::vector<IBaseData*>{question.get()});
  // A centre without a window takes no questions.
  h.dialogs->lastCentre->window.reset();
  (void)h.manager->AddQuestionRecord(question.get());
  EXPECT_EQ(h.dialogs->lastCentre->added.size(), 1u);

  (void)h.manager->CloseQuestionDialog(1);
  // Closing deletes the centre, so lastCentre must not be used from here on; the counters in
  // FakeDialogs remain readable.
  EXPECT_EQ(h.manager->IsQuestionCentreOpen(), 0);
  EXPECT_EQ(h.dialogs->questionCentres.deleted, 1);
  (void)h.manager->CloseQuestionDialog(0);
  // One deletion came from the replacement by 3002, the other from this close.
  EXPECT_EQ(h.dialogs->questionDialogs.deleted, 2);
}

// The second hall is still held when the manager goes; the leak check sees it deleted.
TEST(ManagerOwnedDialogs, GroupHallIsReplacedAndKnowsTheMainWindow) {
  Harness h;
  h.start(true);
  (void)h.manager->ShowGroupHall();
  (void)h.manager->ShowGroupHall();
  EXPECT_EQ(h.dialogs->groupHalls.deleted, 1);
  // Both halls must be given this handle as their main window, which is why the harness is started
  // and signed in first.
  const HWND main = h.main->Window()->GetSafeHwnd();
  EXPECT_EQ(h.dialogs->hallOwners, (std::vector<HWND>{main, main}));
}

TEST(ManagerOwnedDialogs, AGroupHallWithoutItsPageIsToldNotShown) {
  Harness h;
  h.start(true);
  // Makes NewGroupHall return null, so no hall exists that could be counted as deleted, and the
  // manager answers with a message box instead.
  h.dialogs->hallAddress = false;
  (void)h.manager->ShowGroupHall();
  EXPECT_EQ(h.dialogs->groupHalls.deleted, 0);
  EXPECT_TRUE(h.dialogs->calls.contains(u"Box 提示 群分类页面暂时无法打开 1"_s))
      << h.dialogs->calls.join(u"; "_s).toStdString();
}

TEST(ManagerClassroom, StoresThePointerUntilCleared) {
  Harness h;
  // Only its address matters; the manager hands the same pointer back.
  int classroom = 0;
  EXPECT_EQ(h.manager->GetActiveClassroom(), nullptr);
  EXPECT_EQ(h.manager->SetActiveClassroom(&classroom), S_OK);
  EXPECT_EQ(h.manager->GetActiveClassroom(), &classroom);
  EXPECT_EQ(h.manager->SetActiveClassroom(nullptr), S_FALSE);
  EXPECT_EQ(h.manager->GetActiveClassroom(), nullptr);
}

TEST(ManagerForwarding, PickersRecordsRemarksAndPopups) {
  Harness h;
  ComPtr<IBaseArray> preset;
  ASSERT_TRUE(BaseData::CreateArray(preset.Put()));
  // A real parent for the first picker only, so that its last recorded field is 1 and the others'
  // is 0.
  auto parent = NewWindow();
  (void)h.manager->PickForGroup(3001, parent.get());
  (void)h.manager->PickForDiscussion(preset.get(), 0, nullptr);
  (void)h.manager->PickContactsModal(preset.get());
  (void)h.manager->ShowRemark(20001);
  (void)h.manager->PopupNotice(u"a"_s, u"b"_s, u"c"_s, 1);
  (void)h.manager->HideAllWindows();
  // A picker entry reads mode, number, then 1 or 0 for a preset and for a parent: "Picker 1 3001 0
  // 1" has no preset but has a parent.
  EXPECT_EQ(h.dialogs->calls, (QStringList{u"Picker 1 3001 0 1"_s, u"Picker 2 0 1 0"_s, u"Picker 0 0 1 0"_s,
                                           u"Remark 20001"_s, u"Popup a b c 1"_s, u"HideAll"_s}));
}

TEST(ManagerForwarding, MessageRecordHandsOutItsWindowOrFails) {
  Harness h;
  // Starts as a non-null value so that the failing call is seen to clear it.
  HWND out = reinterpret_cast<HWND>(1);
  EXPECT_EQ(h.manager->OpenMessageRecord(nullptr, 20001, u"key"_s, &out, 9, 9, 9, 9), E_FAIL);
  EXPECT_EQ(out, nullptr);
  h.dialogs->recordWindow = NewWindow();
  EXPECT_EQ(h.manager->OpenMessageRecord(nullptr, 20001, u"key"_s, &out, 2, 1, 0, 0), S_OK);
  EXPECT_EQ(out, h.dialogs->recordWindow->GetSafeHwnd());
  // The first of the four trailing numbers arrives unchanged as the kind, while the link flag
  // arrives as 1 even where 9 was passed in all four places.
  EXPECT_EQ(h.dialogs->calls, (QStringList{u"Record 20001 key 9 1"_s, u"Record 20001 key 2 1"_s}));
}

}  // namespace
}  // namespace manager_test
