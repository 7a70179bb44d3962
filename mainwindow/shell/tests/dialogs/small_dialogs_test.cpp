/*
 * Drives the folder name, remark and about dialogs the way a user would: text goes in through the
 * real line edit, buttons are clicked, and the result is read from the controls, the dialog's
 * return value and the fakes. Modal cases hand RunWith a callback that acts while the dialog is
 * open; the others call Create or ShowModeless and look at the window directly. The remark and
 * folder tests share a FakeDialogServices, which collects message boxes in boxes and holds uploads
 * until the test calls answer with a code. Tests that count those records in a loop must clear
 * them on each turn.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include "dialog_fakes.h"
#include "dialogs/about_dlg.h"
#include "dialogs/group_name_dlg.h"
#include "dialogs/remark_dlg.h"
#include "kernel/version.h"
#include "lookkit/url_open.h"
#include "port/messages.h"

using namespace Qt::StringLiterals;
namespace dlg = homedeck::dialogs;
using dialogs_test::Click;
using dialogs_test::FakeDialogServices;
using dialogs_test::RunWith;

namespace {

// The dialog control is a CWnd, and the line edit is looked up among the descendants of its
// widget. Gives null both when the id is unknown and when the control holds no line edit.
QLineEdit* LineOf(CDialog& dialog, int id) {
  CWnd* edit = dialog.GetDlgItem(id);
  return edit ? edit->Widget()->findChild<QLineEdit*>() : nullptr;
}

// A failed ASSERT_NE returns from this helper only, so the calling test goes on with the field
// unchanged.
void Type(CDialog& dialog, int id, const QString& text) {
  QLineEdit* line = LineOf(dialog, id);
  ASSERT_NE(line, nullptr);
  // As typed: the edit's limit holds.
  line->selectAll();
  // The old text is gone before the insert, so the limit applies to the new text alone, and typing
  // an empty string leaves an empty field.
  line->del();
  line->insert(text);
}

// The control must exist, since its pointer is used unchecked. GetWindowRect answers in screen
// coordinates, so the conversion is needed before comparing with offsets from the dialog's client
// area.
CRect ClientRectOf(CDialog& dialog, int id) {
  CRect rect;
  dialog.GetDlgItem(id)->GetWindowRect(&rect);
  dialog.ScreenToClient(&rect);
  return rect;
}

// Each test gets a fresh fixture and so fresh services, but turns of a loop within one test share
// them.
class SmallDialogsTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeDialogServices> m_services = std::make_shared<FakeDialogServices>();
};

// --- Folder name ------------------------------------------------------------------------

TEST_F(SmallDialogsTest, FolderNameIsTrimmedAndBlankNamesAreRefused) {
  // The flag accepted settles the dialog result, whether it stayed open and whether a box is due;
  // name is compared only for accepted input.
  struct Case {
    QString typed;
    bool accepted;
    QString name;
  };
  const Case cases[] = {
      {u"  股票  "_s, true, u"股票"_s},
      {u"朋友"_s, true, u"朋友"_s},
      {u"   "_s, false, QString()},
      {QString(), false, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    m_services->boxes.clear();
    CDlgGroupName dialog(u"添加分组"_s, u"请输入分组名"_s, nullptr, m_services);
    bool stayedOpen = false;
    const INT_PTR result = RunWith(dialog, [&](CDialog& d) {
      Type(d, dlg::kIdNameEdit, c.typed);
      Click(d, IDOK);
      stayedOpen = d.IsWindowVisible();
      // A refused name leaves the dialog open, so the callback has to cancel it to end the modal
      // run. That is why refused cases expect IDCANCEL.
      if (stayedOpen) Click(d, IDCANCEL);
    });
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    EXPECT_EQ(stayedOpen, !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(dialog.GetGroupName(), c.name);
      EXPECT_TRUE(m_services->boxes.empty());
    } else {
      // Exactly one box per refusal: three blanks count as empty just as no text does, because the
      // name is trimmed before the check.
      ASSERT_EQ(m_services->boxes.size(), 1u);
      EXPECT_EQ(m_services->boxes[0].caption, u"提示"_s);
      EXPECT_EQ(m_services->boxes[0].text, u"分组名称不能为空!"_s);
      EXPECT_EQ(m_services->boxes[0].kind, dlg::kKindOk);
    }
  }
}

TEST_F(SmallDialogsTest, FolderNameDialogShowsTitlePromptAndAtMostTwentyCharacters) {
  CDlgGroupName dialog(u"添加分组"_s, u"请输入分组名"_s, nullptr, m_services);
  dialog.SetGroupName(u"旧名"_s);
  ASSERT_TRUE(dialog.Create(6020, nullptr));
  EXPECT_EQ(dialog.GetWindowText(), u"添加分组"_s);
  EXPECT_EQ(dialog.GetDlgItem(dlg::kIdNamePrompt)->GetWindowText(), u"请输入分组名"_s);
  EXPECT_EQ(dialog.GetDlgItem(dlg::kIdNameEdit)->GetWindowText(), u"旧名"_s);
  // 25 characters go in and the edit keeps the first 20.
  Type(dialog, dlg::kIdNameEdit, QString(25, u'组'));
  EXPECT_EQ(dialog.GetDlgItem(dlg::kIdNameEdit)->GetWindowText(), QString(20, u'组'));

  CRect client;
  dialog.GetClientRect(&client);
  // Both buttons are 70 by 24 and sit 5 pixels above the bottom. Cancel ends 7 pixels from the
  // right; OK ends at right - 81, which leaves a gap of 4 before Cancel starts at right - 77.
  EXPECT_EQ(ClientRectOf(dialog, IDCANCEL),
            CRect(client.right - 77, client.bottom - 29, client.right - 7, client.bottom - 5));
  EXPECT_EQ(ClientRectOf(dialog, IDOK),
            CRect(client.right - 151, client.bottom - 29, client.right - 81, client.bottom - 5));
}

// --- Remark -----------------------------------------------------------------------------

TEST_F(SmallDialogsTest, RemarkLoadsTheContactsRemarkOrNothing) {
  m_services->remarkService->records[42] = u"老王"_s;
  struct Case {
    DWORD uin;
    bool service;
    QString shown;
  };
  // Contact 42 has a record and 43 has none. The last case asks for 42 again with the service
  // absent, so the stored record must not show.
  const Case cases[] = {{42, true, u"老王"_s}, {43, true, QString()}, {42, false, QString()}};
  for (const Case& c : cases) {
    m_services->remarksPresent = c.service;
    CDlgReMark dialog(m_services);
    // The contact has to be set before Create, which is when the remark is loaded.
    dialog.m_dwUin = c.uin;
    ASSERT_TRUE(dialog.Create(6184, nullptr));
    EXPECT_EQ(dialog.Remark(), c.shown);
    EXPECT_EQ(dialog.GetDlgItem(dlg::kIdRemarkEdit)->GetWindowText(), c.shown);
  }
}

TEST_F(SmallDialogsTest, RemarkUploadsTheTypedTextUntrimmedAndClosesOnlyOnSuccess) {
  struct Case {
    QString typed;
    LONG code;
  };
  // Unlike a folder name, a remark keeps its outer spaces and may be empty. The nine digits test
  // the length limit as well: left(8) below expects "12345678" to be uploaded.
  const Case cases[] = {{u" 王五 "_s, CallbackResult::Success},
                        {QString(), CallbackResult::Success},
                        {u"123456789"_s, CallbackResult::TimeOut}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    m_services->boxes.clear();
    m_services->remarkService->uploads.clear();
    CDlgReMark dialog(m_services);
    dialog.m_dwUin = 42;
    dialog.m_nModal = 1;
    bool openAfterAnswer = false;
    const INT_PTR result = RunWith(dialog, [&](CDialog& d) {
      Type(d, dlg::kIdRemarkEdit, c.typed);
      Click(d, IDOK);
      // Without an upload there is nothing to answer. Ending with -2 stops the run with a value
      // that matches neither expected result, so the test fails instead of waiting.
      if (m_services->remarkService->uploads.empty()) return d.EndDialog(-2);
      EXPECT_TRUE(d.IsWindowVisible());  // waits for the answer
      // The answer takes effect within this call, so the next line already sees whether the dialog
      // closed.
      m_services->remarkService->answer(c.code);
      openAfterAnswer = d.IsWindowVisible();
      if (openAfterAnswer) Click(d, IDCANCEL);
    });
    const bool success = c.code == CallbackResult::Success;
    EXPECT_EQ(result, success ? IDOK : IDCANCEL);
    EXPECT_EQ(openAfterAnswer, !success);
    ASSERT_EQ(m_services->remarkService->uploads.size(), 1u);
    const auto& upload = m_services->remarkService->uploads[0];
    EXPECT_EQ(upload.uin, 42u);
    // Holds for the empty text too: clearing a remark is still sent as a remark.
    EXPECT_TRUE(upload.hadRemark);
    EXPECT_EQ(upload.remark, c.typed.left(8));
    if (success) {
      EXPECT_TRUE(m_services->boxes.empty());
    } else {
      ASSERT_EQ(m_services->boxes.size(), 1u);
      EXPECT_EQ(m_services->boxes[0].text, u"修改备注姓名失败!"_s);
      EXPECT_EQ(m_services->boxes[0].caption, u"提示"_s);
    }
  }
}

TEST_F(SmallDialogsTest, RemarkOkWithoutTheServiceDoesNothing) {
  CDlgReMark dialog(m_services);
  dialog.m_dwUin = 42;
  ASSERT_TRUE(dialog.Create(6184, nullptr));
  // The service goes away only after the dialog was created, so it is the OK click that meets its
  // absence. The window must survive and nothing may be sent.
  m_services->remarksPresent = false;
  Click(dialog, IDOK);
  EXPECT_TRUE(IsWindow(dialog.GetSafeHwnd()));
  EXPECT_TRUE(m_services->remarkService->uploads.empty());
}

TEST_F(SmallDialogsTest, ModelessRemarkClosesEveryWayAndOpensAgainForAnotherContact) {
  m_services->remarkService->records[1] = u"甲"_s;
  m_services->remarkService->records[2] = u"乙"_s;
  m_services->remarkService->records[3] = u"丙"_s;
  // Cancel, WM_CLOSE and the caption's close handler end the dialog at once, while OK needs a
  // successful answer first.
  const std::function<void(CDlgReMark&)> closers[] = {
      [](CDlgReMark& d) { Click(d, IDCANCEL); },
      [](CDlgReMark& d) { d.SendMessage(WM_CLOSE); },
      [](CDlgReMark& d) { d.OnBnClickedButtonClose(); },
      [this](CDlgReMark& d) {
        Click(d, IDOK);
        m_services->remarkService->answer(CallbackResult::Success);
      },
  };
  CDlgReMark dialog(m_services);
  DWORD uin = 1;
  for (const auto& close : closers) {
    dialog.ShowModeless(uin);
    ASSERT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.m_nModal, 0);
    EXPECT_EQ(dialog.GetDlgItem(dlg::kIdRemarkEdit)->GetWindowText(), m_services->remarkService->records[uin]);
    close(dialog);
    // The window itself must be gone, not just hidden, while the dialog object lives on and opens
    // a new window on the next turn.
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    // Runs through 1, 2, 3 and back to 1, so every opening is for another contact than the one
    // before.
    uin = uin % 3 + 1;
  }
}

TEST_F(SmallDialogsTest, OpenModelessRemarkSwitchedToAnotherContactShowsThatRemark) {
  m_services->remarkService->records[1] = u"甲"_s;
  m_services->remarkService->records[2] = u"乙"_s;
  CDlgReMark dialog(m_services);
  dialog.ShowModeless(1);
  // The second call meets a window that is already open. Both the text and the contact used by the
  // upload must switch, or OK would store one contact's remark under another.
  dialog.ShowModeless(2);
  EXPECT_EQ(dialog.GetDlgItem(dlg::kIdRemarkEdit)->GetWindowText(), u"乙"_s);
  Click(dialog, IDOK);
  ASSERT_EQ(m_services->remarkService->uploads.size(), 1u);
  EXPECT_EQ(m_services->remarkService->uploads[0].uin, 2u);
  EXPECT_EQ(m_services->remarkService->uploads[0].remark, u"乙"_s);
}

TEST_F(SmallDialogsTest, AnswerAfterTheRemarkDialogIsGoneReachesNobody) {
  {
    // The inner scope destroys the dialog while its upload is still unanswered.
    CDlgReMark dialog(m_services);
    dialog.ShowModeless(7);
    Click(dialog, IDOK);
  }
  ASSERT_EQ(m_services->remarkService->uploads.size(), 1u);
  // Failed is the telling code here: a dialog that still received it would show a message box,
  // whereas a success would leave no trace in boxes.
  m_services->remarkService->answer(CallbackResult::Failed);
  EXPECT_TRUE(m_services->boxes.empty());
}

// --- About ------------------------------------------------------------------------------

TEST(AboutDlgTest, ShowsTheVersionAndLinksTheMakersHomePage) {
  CDlgZVAbout dialog;
  ASSERT_TRUE(dialog.Create(7238, nullptr));
  EXPECT_FALSE(dialog.m_bEnableMin);
  EXPECT_EQ(dialog.m_strCaption, u"关于"_s);
  EXPECT_EQ(dialog.GetDlgItem(dlg::kIdAboutVersion)->GetWindowText(), Version::GetVersionText());
  CRect client;
  dialog.GetClientRect(&client);
  EXPECT_EQ(ClientRectOf(dialog, IDOK),
            CRect(client.right - 77, client.bottom - 29, client.right - 7, client.bottom - 5));

  QUrl opened;
  const auto previous = lookkit::SetUrlOpener([&opened](const QUrl& url) {
    opened = url;
    return true;
  });
  CWnd* link = dialog.GetDlgItem(dlg::kIdAboutLink);
  ASSERT_NE(link, nullptr);
  (void)link->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
  lookkit::SetUrlOpener(previous);
  EXPECT_EQ(opened, QUrl(QString::fromUtf16(dlg::kMakerHomePage)));

  const QImage picture = link->Widget()->grab().toImage();
  EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1), QColor(240, 250, 252));
}

TEST(AboutDlgTest, OkAndTheCaptionCloseEndTheModalRun) {
  for (const bool viaCaption : {false, true}) {
    CDlgZVAbout dialog;
    const INT_PTR result = RunWith(dialog, [viaCaption](CDialog& d) {
      // The callback is given a plain CDialog, hence the cast to reach the close handler. Closing
      // by the caption counts as cancelling, so the two ways differ in their result.
      if (viaCaption)
        static_cast<CBaseDlg&>(d).OnBnClickedButtonClose();
      else
        Click(d, IDOK);
    });
    EXPECT_EQ(result, viaCaption ? IDCANCEL : IDOK);
  }
}

}  // namespace
