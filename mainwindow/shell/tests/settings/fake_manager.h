// A main-window manager that records what the settings component asks of it.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "interfaces/homedeck.h"
#include "testing/stubs/homedeck_stubs.h"

namespace homedeck_test {

class FakeManager final : public ComObject<FakeManager, SingleThreadCount, testing_stubs::HomedeckMgrStub> {
 public:
  struct Box {
    QString caption;
    QString text;
    UINT kind;
    CWnd* parent;
  };
  std::vector<LONG> topMost;
  std::vector<LONG> autoHide;
  std::vector<Box> boxes;
  // Called inside ApplyTopMost and ApplyAutoHide, to look at the store at that moment.
  std::function<void()> onApply;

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
  HRESULT ShowMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) override {
    boxes.push_back({caption, text, kind, parent});
    return S_OK;
  }

 private:
  ~FakeManager() override = default;
};

}  // namespace homedeck_test
