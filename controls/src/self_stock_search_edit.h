// The edit of the stock search box. States: 0 the prompt is shown (grey), 1 the user is
// editing, 2 the text was set by the program (selected whole on focus or click). Reactions
// that must see the text after the edit processed a key or a paste are posted to the next
// turn of the message loop.
#pragma once

#include "port/com.h"
#include "port/ui/edit.h"
#include "port/visibility.h"

template <typename Owner>
class OwnerTimerSink;

class ZV_TEST_API CSelfStockSearchEdit : public CEdit {
 public:
  enum State { Prompt = 0, Editing = 1, ProgramText = 2 };
  // Deferred call ids.
  static constexpr UINT kCallSelectAll = 1;
  static constexpr UINT kCallTextChanged = 2;

  CSelfStockSearchEdit();
  ~CSelfStockSearchEdit() override;

  int GetState() const { return m_state; }
  void SetState(int state);
  void SetMainSearch(int mainSearch) { m_mainSearch = mainSearch; }
  // The prompt of the main-search flag.
  QString PromptText() const;
  void SelectAllText();
  void OnDeferredCall(UINT id);

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Post(UINT id);
  // Grey for the prompt, dark for a text.
  void ApplyColour();
  LRESULT ToParent(UINT message, WPARAM wParam = 0);

  int m_state = Prompt;
  int m_mainSearch = 1;
  ComPtr<OwnerTimerSink<CSelfStockSearchEdit>> m_sink;
};
