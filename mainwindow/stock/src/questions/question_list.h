// The owner-drawn, scrolled list of the question centre: the page of question rows on screen,
// drawn in the header's columns, sorted by a header column, kept current by the service's
// events. In the mode of questions to answer a click on an unresolved row sends a receipt and
// the reply link opens the answer dialog.
#pragma once

#include <memory>

#include "groupmgmt/reply_sink.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "questions/question_event_sink.h"
#include "questions/question_rows.h"
#include "questions/stock_answer_dlg.h"

class QScrollBar;

namespace homedeck::questions {
class QuestionServices;
inline constexpr int kQuestionLineStep = 48;
inline constexpr COLORREF kQuestionListBackground = RGB(0xEF, 0xF9, 0xFC);
}  // namespace homedeck::questions

class ZV_TEST_API CQuestionList : public CWnd, public homedeck::questions::QuestionEvents {
 public:
  explicit CQuestionList(std::shared_ptr<homedeck::questions::QuestionServices> services);
  ~CQuestionList() override;

  void LoadQuestions(IBaseArray* questions, int kind) { m_rows.LoadQuestions(questions, kind); }
  void Filter(DWORD group, BYTE type, BYTE state, int* count, int mode);
  void ShowPage(int page);
  std::vector<DWORD> GetGroups(int kind) const { return m_rows.GetGroups(kind); }
  // The user's own question, confirmed by the service.
  void AddQuestion(IBaseData* question);
  void SortByColumn(int column, int direction);
  virtual void DrawItem(CDC* dc, int shown);

  void SetMode(int mode) { m_rows.SetMode(mode); }
  int Mode() const { return m_rows.Mode(); }
  // The first shown row under the point (client coordinates); -1 when none.
  int HitTest(POINT point);
  int ScrollOffset() const { return m_offset; }
  int ContentHeight() const { return m_contentHeight; }
  bool ScrollBarShown() const;
  int SelectedRow() const { return m_selected; }
  const homedeck::questions::QuestionRows& Rows() const { return m_rows; }
  CStockAnswerDlg& AnswerDialog() { return m_answerDlg; }

  void OnNewQuestion(IBaseData* notice) override;
  void OnQuestionProcessed(IBaseData* notice) override;
  void OnQuestionListUpdated() override;
  // The service's answer to a receipt or an answer.
  void OnAnswerResult(LONG code, IBaseData* data);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FetchAll();
  void LayOut();
  int ClientHeight() const;
  int ClientWidth() const;
  void ScrollTo(int offset);
  void OnVScroll(UINT code, int position);
  void OnLButtonUp(POINT point);
  void SendProcessing(const homedeck::questions::tagQuestionItem& row, BYTE flag, const QString& answer);
  void OnAnswer(const QString& answer, DWORD index);
  void RepaintRow(int shown);
  void Paint(CDC* dc);

  std::shared_ptr<homedeck::questions::QuestionServices> m_services;
  homedeck::questions::QuestionRows m_rows;
  ComPtr<homedeck::groupmgmt::ReplySink<CQuestionList>> m_answerSink;
  ComPtr<homedeck::questions::QuestionEventSink> m_eventSink;
  int m_sortColumn = -1;
  int m_sortDirection = 0;
  int m_offset = 0;
  int m_contentHeight = 0;
  int m_selected = -1;
  int m_hover = -1;
  int m_lastHit = -1;
  QScrollBar* m_bar = nullptr;
  CFont m_font;
  CFont m_heavyFont;
  CStockAnswerDlg m_answerDlg;
};
