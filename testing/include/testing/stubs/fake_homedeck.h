// The main-window manager as tests watch it: the operations below are recorded (and, given a
// journal, written to it as "homedeck.Name(arguments)" in order with other fakes sharing the
// journal); every other operation answers E_NOTIMPL.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "shared/base_data.h"
#include "testing/stubs/homedeck_stubs.h"

namespace testing_stubs {

class FakeHomedeck final : public ComObject<FakeHomedeck, SingleThreadCount, HomedeckMgrStub> {
 public:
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

  std::vector<Box> boxes;
  HRESULT boxAnswer = S_OK;  // what ShowMessageBox answers
  std::vector<Notice> notices;
  std::vector<std::pair<DWORD, ComPtr<IBaseData>>> lectures;
  std::vector<DWORD> contactInfos;  // ShowContactInfo in mode 0 (the information page)
  std::vector<DWORD> groupInfos;    // ShowGroupOption on page 3 with nothing else given
  int startups = 0;
  HRESULT startupResult = S_OK;   // what Startup answers; it hands out this object as the window
  std::vector<LONG> topMost;      // ApplyTopMost flags
  std::vector<LONG> autoHide;     // ApplyAutoHide flags
  std::function<void()> onApply;  // runs inside ApplyTopMost and ApplyAutoHide

  HRESULT Reserved0(LONG flag) override { return note(QStringLiteral("homedeck.Reserved0(%1)").arg(flag)); }
  HRESULT HideAllWindows() override { return note(QStringLiteral("homedeck.HideAllWindows")); }
  HRESULT EnterMainWindow() override { return note(QStringLiteral("homedeck.EnterMainWindow")); }
  HRESULT ExpandDefaultFolders() override { return note(QStringLiteral("homedeck.ExpandDefaultFolders")); }
  HRESULT ShowMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) override {
    boxes.push_back({caption, text, kind, parent});
    (void)note(QStringLiteral("homedeck.ShowMessageBox(%1,%2,%3)").arg(caption, text).arg(kind));
    return boxAnswer;
  }
  HRESULT PopupNotice(const QString& caption, const QString& text, const QString& button, LONG kind) override {
    notices.push_back({caption, text, button, kind});
    return S_OK;
  }
  HRESULT ShowLectureNotice(DWORD key, IBaseData* data, CWnd*) override {
    lectures.emplace_back(key, data);
    return S_OK;
  }
  HRESULT ShowContactInfo(DWORD uin, LONG mode) override {
    if (mode == 0) contactInfos.push_back(uin);
    return S_OK;
  }
  HRESULT ShowGroupOption(LONG page, DWORD group, DWORD owner, const QString& name, const QString& intro,
                          DWORD option) override {
    if (page == 3 && owner == 0 && name.isEmpty() && intro.isEmpty() && option == 0) groupInfos.push_back(group);
    return S_OK;
  }
  HRESULT ApplyTopMost(LONG flag) override {
    topMost.push_back(flag);
    if (onApply) onApply();
    return S_OK;
  }
  HRESULT ApplyAutoHide(LONG flag) override {
    autoHide.push_back(flag);
    if (onApply) onApply();
    return S_OK;
  }
  HRESULT Startup(HWND* window, LONG) override {
    ++startups;
    if (window) *window = reinterpret_cast<HWND>(this);
    return startupResult;
  }

 private:
  HRESULT note(const QString& call) {
    if (m_journal) m_journal->append(call);
    return S_OK;
  }

  ~FakeHomedeck() = default;
  QStringList* m_journal = nullptr;
};

}  // namespace testing_stubs
