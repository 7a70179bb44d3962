// A login dialog over the fakes, with helpers to reach its controls as the user would.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "login/login_dlg.h"
#include "login_fakes.h"

namespace login_test {

using namespace homedeck::login;

inline const QByteArray kAliceDigest = QByteArray::fromHex("e5e86212b9af265ceaa0d65f329d0f32");  // "secret1"
inline const QByteArray kBobDigest = QByteArray::fromHex("e10adc3949ba59abbe56e057f20f883e");    // "123456"

class LoginDialogTest : public ::testing::Test {
 protected:
  // Creates the dialog; the saved accounts and options must be set before.
  void open() {
    m_dialog = std::make_unique<CLoginDlg>(m_services);
    // A failed ASSERT leaves open() only; the test that called it goes on.
    ASSERT_TRUE(m_dialog->Create(nullptr));
  }
  void TearDown() override { m_dialog.reset(); }

  // Dereferences the fake, so it must not be called once a test has reset `centre`. accounts() has
  // the same precondition.
  FakeImCenter& centre() { return *m_services->centre; }
  FakeAccountMgr& accounts() { return *m_services->accounts; }
  CLoginDlg& dialog() { return *m_dialog; }

  CXComboBox& accountBox() { return *dynamic_cast<CXComboBox*>(m_dialog->GetDlgItem(kIdAccountBox)); }
  CEdit& passwordBox() { return *dynamic_cast<CEdit*>(m_dialog->GetDlgItem(kIdPasswordBox)); }
  CButton& check(int id) { return *dynamic_cast<CButton*>(m_dialog->GetDlgItem(id)); }
  bool ticked(int id) { return check(id).GetCheck() == BST_CHECKED; }
  // Shown whenever the dialog is (the dialog itself may be hidden).
  bool shown(int id) { return m_dialog->GetDlgItem(id)->Widget()->isVisibleTo(m_dialog->Widget()); }
  QString prompt() { return m_dialog->GetDlgItem(kIdPromptLine)->GetWindowText(); }

  // clear() empties the line from code, then the text arrives as single key events, so the control
  // reacts as it does to a user's typing.
  void typeAccount(const QString& text) {
    QLineEdit* line = accountBox().GetComboBox()->lineEdit();
    line->clear();
    QTest::keyClicks(line, text);
  }
  void typePassword(const QString& text) {
    passwordBox().GetLineEdit()->clear();
    QTest::keyClicks(passwordBox().GetLineEdit(), text);
  }
  // In Win32 a selection set from code sends no CBN_SELCHANGE, so the notification a user's choice
  // would cause is sent by hand.
  void chooseEntry(int index) {
    accountBox().SetCurSel(index);
    m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kIdAccountBox, CBN_SELCHANGE), 0);
  }
  // SendMessage returns after the handler has run, so a test can look at centre().logins right
  // after it. The command goes straight to the dialog and needs no visible button.
  void clickLogin() { m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kIdLoginButton, BN_CLICKED), 0); }

  // Declared before m_dialog, so that it is destroyed after the dialog that uses it.
  std::shared_ptr<FakeServices> m_services = std::make_shared<FakeServices>();
  std::unique_ptr<CLoginDlg> m_dialog;
};

// A result object of a refused sign-in.
inline ComPtr<IBaseData> Refusal(DWORD retCode, std::optional<DWORD> serverCode = {}, const QString& prompt = {}) {
  ComPtr<IBaseData> data;
  // The result is null here, so a caller passes on a null data object when none could be created.
  if (!BaseData::CreateData(data.Put())) return data;
  data->SetDword(u"@CallbackResult_dwRetCode", retCode);
  // Left out when not given: a missing server code is a different input from a code of 0. The
  // prompt below is likewise left unset when empty.
  if (serverCode) data->SetDword(u"ServerRetCode", *serverCode);
  if (!prompt.isEmpty()) data->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(prompt));
  return data;
}

}  // namespace login_test
