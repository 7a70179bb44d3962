// The question rows of the question centre without a window: the questions put to the user
// as administrator and the user's own questions, the rows shown for the centre's filters
// (newest first), the page on screen (fifteen rows a page), sorting that page by a header
// column, and the updates the service's answers and events bring.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

struct IBaseArray;
struct IBaseData;

namespace homedeck::questions {

inline constexpr int kQuestionPageSize = 15;
// The processor text of a question put to every administrator of its group.
inline constexpr char16_t kAllAdministrators[] = u"所有管理员";

// Mode of the list and kind of the question sets.
enum QuestionKind : int { kMyQuestions = 0, kQuestionsToAnswer = 1 };

// States of a row.
enum QuestionState : int { kUnresolved = 1, kRead = 2, kAnswered = 3 };

// The row state of the service's "btProcessFlg" (0, 1, 2); other values keep `previous`.
int StateOfProcessFlag(BYTE flag, int previous);
// Name of a question type 1 to 9 as the list draws it; empty for any other value.
QString QuestionTypeName(int type);
// Seconds since 1970 as a local "year-month-day hour:minute", two-digit month to minute.
QString FormatQuestionTime(DWORD seconds);
// The centre's page count of `rows` matching rows: whole pages, at least one.
ZV_TEST_API int QuestionPageCount(int rows);

struct tagQuestionItem {
  DWORD index = 0;
  DWORD group = 0;
  DWORD asker = 0;
  DWORD processor = 0;
  DWORD spare = 0;
  int type = 0;
  int state = kUnresolved;
  QString description;
  QString answer;
  QString processorText;
  QString askerText;
  DWORD processTime = 0;
  BYTE priority = 0;
  BYTE needRead = 0;
  CRect row;
  CRect link;
};

// What a processing (receipt or answer) of a question tells.
struct QuestionProcessing {
  DWORD index = 0;
  DWORD processor = 0;
  QString answer;
  DWORD time = 0;
  BYTE flag = 0;
};

// Reads "dwQuestIndex", "dwProcessUin", "strProcessDesc", "dwProcessTime", "btProcessFlg".
QuestionProcessing ReadProcessing(IBaseData* data);

using NameOfUin = std::function<QString(DWORD)>;

class ZV_TEST_API QuestionRows {
 public:
  explicit QuestionRows(NameOfUin names);

  // Appends one row per data object of the array to the rows of the kind.
  void LoadQuestions(IBaseArray* questions, int kind);
  void Clear();
  // Rebuilds the shown rows from the mode's rows (0 matches everything) and shows the
  // first page; the number of shown rows.
  int Filter(DWORD group, BYTE type, BYTE state, int mode);
  // Page from 1.
  void ShowPage(int page);
  // The distinct groups of the kind's rows in the order of first appearance.
  std::vector<DWORD> GetGroups(int kind) const;

  // The user's own question as the service confirmed it.
  void AddOwnQuestion(IBaseData* question, DWORD self);
  // A question newly put to the user as administrator (a pushed notice).
  void AddQuestionToAnswer(IBaseData* question);
  // A question processed by some administrator (a pushed notice): the administrator row and
  // the user's row take it; the shown row leaves while unresolved rows are shown.
  void TakePushedProcessing(const QuestionProcessing& processing);
  // The service confirmed the user's own receipt or answer: the administrator row takes it;
  // the shown row leaves when it no longer matches the state filter, unless `keepShown`.
  void TakeOwnProcessing(const QuestionProcessing& processing, bool keepShown);

  // Sorts the rows of the page on screen by a header column; equal rows keep their order.
  void SortByColumn(int column, int direction);

  int Mode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  DWORD Group() const { return m_group; }
  BYTE TypeFilter() const { return m_type; }
  BYTE StateFilter() const { return m_state; }
  const std::vector<tagQuestionItem>& Rows(int kind) const { return kind == kMyQuestions ? m_mine : m_admin; }
  std::vector<tagQuestionItem>& Shown() { return m_shown; }
  const std::vector<tagQuestionItem>& Shown() const { return m_shown; }
  int PageBegin() const { return m_begin; }
  int PageEnd() const { return m_end; }
  // The first shown row with that question index; -1 when none.
  int FindShown(DWORD index) const;

 private:
  tagQuestionItem RowOf(IBaseData* question) const;
  tagQuestionItem NewRow(IBaseData* question, DWORD asker) const;
  bool Matches(const tagQuestionItem& row) const;
  void AddShown(const tagQuestionItem& row);
  void Take(tagQuestionItem& row, const QuestionProcessing& processing) const;
  void RemoveShown(int position);

  NameOfUin m_names;
  std::vector<tagQuestionItem> m_admin;
  std::vector<tagQuestionItem> m_mine;
  std::vector<tagQuestionItem> m_shown;
  int m_begin = 0;
  int m_end = 0;
  DWORD m_group = 0;
  BYTE m_type = 0;
  BYTE m_state = 0;
  int m_mode = kQuestionsToAnswer;
};

}  // namespace homedeck::questions
