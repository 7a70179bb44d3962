// The main-window manager as tests watch it. Every operation is recorded in `calls` with its
// scalar arguments as text (and, given a journal, written to it as "homedeck.Name(arguments)" in
// order with other fakes sharing the journal); pointer arguments tests read are kept in typed
// records. Every operation answers S_OK unless `answers` holds another answer for its name. A
// test core can serve it as a component. The boxes (ShowMessageBox, InputBox) run `onCall`
// inside an event loop of their own, as what happens while a real box is open runs in its loop.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "interfaces/homedeck.h"
#include "shared/base_data.h"
#include "testing/nested_loop.h"
#include "testing/stubs/served_component.h"

namespace testing_stubs {

class FakeHomedeck final : public ComObject<FakeHomedeck, SingleThreadCount, IHomedeckMgr, ServedComponent> {
 public:
  struct Call {
    QString name;
    QStringList args;
    bool operator==(const Call&) const = default;
  };
  struct Box {
    QString caption, text;
    UINT kind;
    CWnd* parent = nullptr;
    // What the box shows; tests read the parent on its own.
    bool operator==(const Box& other) const {
      return caption == other.caption && text == other.text && kind == other.kind;
    }
  };
  struct Notice {
    QString caption, text, button;
    LONG kind;
  };

  FakeHomedeck() = default;
  explicit FakeHomedeck(QStringList* journal) : m_journal(journal) {}

  std::vector<Call> calls;
  std::function<void(const Call&)> onCall;  // runs as each call is recorded, before it answers
  std::map<QString, HRESULT> answers;       // by operation name; missing: S_OK
  LONG questionCentreOpen = 0;              // what IsQuestionCentreOpen answers
  HWND messageRecordWindow = nullptr;       // what OpenMessageRecord hands out

  std::vector<Box> boxes;
  std::vector<Notice> notices;
  std::vector<std::pair<DWORD, ComPtr<IBaseData>>> lectures;
  std::vector<ComPtr<IBaseArray>> discussionPresets;  // the preset of each PickForDiscussion

  // The arguments of each call of one operation, in order.
  std::vector<QStringList> argsOf(const QString& name) const {
    std::vector<QStringList> found;
    for (const Call& call : calls)
      if (call.name == name) found.push_back(call.args);
    return found;
  }

  HRESULT Reserved0(LONG flag) override { return note(u"Reserved0", flag); }
  HRESULT HideAllWindows() override { return note(u"HideAllWindows"); }
  HRESULT MaximizeMainWindow() override { return note(u"MaximizeMainWindow"); }
  HRESULT WidenMainWindow(LONG width) override { return note(u"WidenMainWindow", width); }
  // Hands out this object as the window.
  HRESULT Startup(HWND* window, LONG flag) override {
    if (window) *window = reinterpret_cast<HWND>(this);
    return note(u"Startup", flag);
  }
  HRESULT EnterMainWindow() override { return note(u"EnterMainWindow"); }
  HRESULT SetStatusLine(const QString& text) override { return note(u"SetStatusLine", text); }
  HRESULT LogoutToLogin() override { return note(u"LogoutToLogin"); }
  HRESULT HideProgressPanel() override { return note(u"HideProgressPanel"); }
  HRESULT ShowContactInfo(DWORD uin, LONG mode) override { return note(u"ShowContactInfo", uin, mode); }
  HRESULT ForgetContactInfo(DWORD uin) override { return note(u"ForgetContactInfo", uin); }
  HRESULT ShowOrCloseWindow(DWORD key, WORD kind, WORD action) override {
    return note(u"ShowOrCloseWindow", key, kind, action);
  }
  HRESULT ApplyTopMost(LONG flag) override { return note(u"ApplyTopMost", flag); }
  HRESULT ApplyAutoHide(LONG flag) override { return note(u"ApplyAutoHide", flag); }
  HRESULT HideLoginWindow() override { return note(u"HideLoginWindow"); }
  HRESULT ShowOwnProfile() override { return note(u"ShowOwnProfile"); }
  HRESULT ForgetOwnProfile() override { return note(u"ForgetOwnProfile"); }
  HRESULT ShowMessageManager(const QString& key, LONG kind) override { return note(u"ShowMessageManager", key, kind); }
  HRESULT ForgetMessageManager() override { return note(u"ForgetMessageManager"); }
  HRESULT OpenMessageRecord(HWND, DWORD key, const QString& name, HWND* out, DWORD a, DWORD b, DWORD c,
                            DWORD d) override {
    if (out) *out = messageRecordWindow;
    return note(u"OpenMessageRecord", key, name, a, b, c, d);
  }
  HRESULT ShowRemark(DWORD uin) override { return note(u"ShowRemark", uin); }
  HRESULT PickForGroup(LONG kind, CWnd*) override { return note(u"PickForGroup", kind); }
  HRESULT Reserved1(LONG flag) override { return note(u"Reserved1", flag); }
  HRESULT PickForDiscussion(IBaseArray* preset, LONG kind, CWnd*) override {
    discussionPresets.emplace_back(preset);
    return note(u"PickForDiscussion", kind);
  }
  HRESULT Reserved2(LONG flag) override { return note(u"Reserved2", flag); }
  HRESULT ShowGroupOption(LONG page, DWORD group, DWORD owner, const QString& name, const QString& intro,
                          DWORD option) override {
    return note(u"ShowGroupOption", page, group, owner, name, intro, option);
  }
  HRESULT ForgetGroupOption(DWORD group) override { return note(u"ForgetGroupOption", group); }
  HRESULT FocusStockSearch() override { return note(u"FocusStockSearch"); }
  HRESULT RepaintContactList(LONG flag) override { return note(u"RepaintContactList", flag); }
  HRESULT Reserved3() override { return note(u"Reserved3"); }
  HRESULT PickContactsModal(IBaseArray*) override { return note(u"PickContactsModal"); }
  HRESULT ShowMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) override {
    boxes.push_back({caption, text, kind, parent});
    return note(u"ShowMessageBox", caption, text, kind);
  }
  HRESULT ShowOwnStockDialog(LONG page) override { return note(u"ShowOwnStockDialog", page); }
  HRESULT InputBox(const QString& caption, const QString& prompt, QString*, LONG kind) override {
    return note(u"InputBox", caption, prompt, kind);
  }
  HRESULT PopupNotice(const QString& caption, const QString& text, const QString& button, LONG kind) override {
    notices.push_back({caption, text, button, kind});
    return note(u"PopupNotice", caption, text, button, kind);
  }
  HRESULT ExpandDefaultFolders() override { return note(u"ExpandDefaultFolders"); }
  HRESULT RefreshOwnInfo() override { return note(u"RefreshOwnInfo"); }
  HRESULT HoverOwnCard(LONG x, LONG y) override { return note(u"HoverOwnCard", x, y); }
  HRESULT ShowRegister() override { return note(u"ShowRegister"); }
  HRESULT SelectLoginAccount(LPCWSTR account) override {
    return note(u"SelectLoginAccount", QString::fromUtf16(account));
  }
  // Keeps the classroom; a null one answers S_FALSE.
  HRESULT SetActiveClassroom(void* classroom) override {
    m_classroom = classroom;
    const HRESULT result = note(u"SetActiveClassroom");
    return classroom ? result : S_FALSE;
  }
  void* GetActiveClassroom() override { return m_classroom; }
  HRESULT ShowQuestionDialog(LONG kind, BYTE value, DWORD_PTR owner) override {
    return note(u"ShowQuestionDialog", kind, value, qulonglong(owner));
  }
  HRESULT CloseQuestionDialog(LONG kind) override { return note(u"CloseQuestionDialog", kind); }
  LONG IsQuestionCentreOpen() override { return questionCentreOpen; }
  HRESULT AddQuestionRecord(IBaseData*) override { return note(u"AddQuestionRecord"); }
  HRESULT ShowLectureNotice(DWORD key, IBaseData* data, CWnd*) override {
    lectures.emplace_back(key, data);
    return note(u"ShowLectureNotice", key);
  }
  HRESULT CloseLectureNotice(DWORD key) override { return note(u"CloseLectureNotice", key); }
  HRESULT ShowGroupHall() override { return note(u"ShowGroupHall"); }

 private:
  static QString text(const QString& value) { return value; }
  template <typename Number>
  static QString text(Number value) {
    return QString::number(value);
  }

  template <typename... Args>
  HRESULT note(const char16_t* name, const Args&... args) {
    Call call{QString::fromUtf16(name), {text(args)...}};
    if (m_journal) {
      const QString args = call.args.isEmpty() ? QString() : QLatin1Char('(') + call.args.join(u',') + QLatin1Char(')');
      m_journal->append(QStringLiteral("homedeck.") + call.name + args);
    }
    calls.push_back(call);
    if (onCall && (call.name == u"ShowMessageBox" || call.name == u"InputBox"))
      testing_support::RunInNestedLoop([this, &call] { onCall(call); });
    else if (onCall)
      onCall(call);
    const auto answer = answers.find(call.name);
    return answer == answers.end() ? S_OK : answer->second;
  }

  ~FakeHomedeck() = default;
  QStringList* m_journal = nullptr;
  void* m_classroom = nullptr;
};

}  // namespace testing_stubs
