// The my-profile dialog over the fakes: the signed-in user's cached record, long nickname and
// a small area table; the dialog shown through the main window's holder, which forgets it
// when the dialog asks to be deleted.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "calendar/birthday_util.h"
#include "info/self_info_dlg.h"
#include "info_fakes.h"
#include "testing/event_loop.h"

namespace info_test {

namespace info = homedeck::info;

inline constexpr DWORD kBeijing = 110000;
inline constexpr DWORD kBeijingCity = 110100;
inline constexpr DWORD kBeijingSuburb = 110200;
inline constexpr DWORD kShanghai = 310000;
inline constexpr DWORD kShanghaiCity = 310100;

class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() {
    IBaseData* own = m_services->record(kSelf);
    (void)own->SetStr(u"strName", u"张三");
    (void)own->SetByte(u"cGender", 1);
    (void)own->SetWord(u"wHeadIndex", 3);
    (void)own->SetWord(u"wBirthYear", 1980);
    (void)own->SetByte(u"cBirthMonth", 1);
    (void)own->SetByte(u"cBirthDay", 31);
    (void)own->SetDword(u"dwCity", 110105);
    (void)own->SetDword(u"dwCareer", 2);
    (void)own->SetDword(u"dwInvestLevel", 2);
    (void)own->SetDword(u"dwInvestExperience", 0b11);
    (void)own->SetDword(u"dwSelStkMode", 0b1000'0001);
    (void)own->SetDword(u"dwOperateStyle", 0b1000);
    (void)own->SetDword(u"dwStockYears", 2001);
    (void)own->SetStr(u"strEmail", u"z@zv");
    (void)own->SetStr(u"strMobile", u"139");
    m_services->longNicks[kSelf] = u"旧签名"_s;
    m_services->subAreas = {
        {0, {kBeijing, kShanghai}}, {kBeijing, {kBeijingCity, kBeijingSuburb}}, {kShanghai, {kShanghaiCity}}};
    m_services->areaNames = {{kBeijing, u"北京市"_s},
                             {kBeijingCity, u"北京城区"_s},
                             {kBeijingSuburb, u"北京郊区"_s},
                             {kShanghai, u"上海市"_s},
                             {kShanghaiCity, u"上海城区"_s}};
    m_services->onForgetOwnProfile = [this] { m_window.Forget(); };
  }
  ~ProfileTest() override {
    m_window.Forget();
    EXPECT_TRUE(testing_support::runUntil([&] { return m_guard.isNull(); }));
  }

  CSelfInfoDlg& show() {
    m_window.Show();
    m_dialog = m_window.GetDialog();
    m_guard = m_dialog->LifeGuard();
    return *m_dialog;
  }
  // The dialog asked to be deleted, and went.
  bool closed() {
    return m_services->forgottenOwnProfile > 0 && testing_support::runUntil([&] { return m_guard.isNull(); });
  }

  // The user picks an entry of a list / types into an edit / clicks a button.
  static void pick(CComboBox& list, int index) {
    (void)list.SetCurSel(index);
    (void)list.NotifyParent(CBN_SELCHANGE);
  }
  static void type(CEdit& edit, const QString& text) { edit.GetLineEdit()->setText(text); }
  void command(int id) { m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  CBasicInfoDlg& basic() { return m_dialog->BasicPage(); }
  std::vector<QString> boxTexts() const {
    std::vector<QString> texts;
    for (const Box& box : m_services->boxes) texts.push_back(box.text);
    return texts;
  }

  std::shared_ptr<FakeInfoServices> m_services = std::make_shared<FakeInfoServices>();
  info::OwnProfileWindow m_window{m_services};
  CSelfInfoDlg* m_dialog = nullptr;
  QPointer<QObject> m_guard;
};

}  // namespace info_test
