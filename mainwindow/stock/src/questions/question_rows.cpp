/*
 * Keeps the user's own questions and those put to him in two stored lists, and derives from them a
 * filtered, paged copy for display. Filter builds the copy and sets the first page, ShowPage moves
 * the range, and SortByColumn orders only the rows inside it. Since shown rows are copies, a
 * change of processing is written to the stored row and to the shown one. Loading alone shows
 * nothing; Filter must follow.
 */
#include "questions/question_rows.h"

#include <algorithm>
#include <array>

#include <QDateTime>

#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;
using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;

namespace homedeck::questions {

// An unknown flag keeps the previous state, so it cannot reset an answered row.
int StateOfProcessFlag(BYTE flag, int previous) {
  switch (flag) {
    case 0:
      return kUnresolved;
    case 1:
      return kRead;
    case 2:
      return kAnswered;
    default:
      return previous;
  }
}

// Types count from 1, so type 8 reads names[7]; a value outside 1 to 9 gives an empty text.
QString QuestionTypeName(int type) {
  static const std::array<QString, 9> names{u"买入"_s, u"卖出"_s, u"持有"_s,   u"增仓"_s, u"减仓"_s,
                                            u"空仓"_s, u"解套"_s, u"求牛股"_s, u"其他"_s};
  return type >= 1 && type <= 9 ? names[size_t(type - 1)] : QString();
}

// Zero is not special: it is formatted as the start of 1970 in local time, so callers decide
// whether there is a time to show.
QString FormatQuestionTime(DWORD seconds) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(seconds)).toLocalTime();
  return local.toString(u"yyyy-MM-dd hh:mm"_s);
}

// Rounds up and counts an empty list as one page. With fifteen rows to a page, 15 rows give 29 /
// 15 = 1, 16 give 30 / 15 = 2, and 0 gives 14 / 15 = 0, raised to 1.
int QuestionPageCount(int rows) { return std::max(1, (rows + kQuestionPageSize - 1) / kQuestionPageSize); }

// The values are passed by position, so their order has to match QuestionProcessing.
QuestionProcessing ReadProcessing(IBaseData* data) {
  return {ReadDword(data, u"dwQuestIndex"), ReadDword(data, u"dwProcessUin"), ReadStr(data, u"strProcessDesc"),
          ReadDword(data, u"dwProcessTime"), ReadByte(data, u"btProcessFlg")};
}

namespace {

QString DescriptionOf(IBaseData* question) {
  return ReadStr(question, u"strStockName") + u"("_s + ReadStr(question, u"strStockCode") + u")-"_s +
         ReadStr(question, u"strQuestionDesc");
}

// Only a priority of exactly 1 is urgent, and only while unresolved. A priority question that has
// been read is neither urgent nor plain, so its state alone orders it.
bool IsUrgent(const tagQuestionItem& row) { return row.state == kUnresolved && row.priority == 1; }
bool IsPlain(const tagQuestionItem& row) { return row.priority == 0; }

// Urgent against plain is decided before the state. Ties do not carry over: unresolved rows of
// priority 1 and 2 tie, as do 2 and 0, yet 1 and 0 do not. std::sort requires a stricter order
// than this.
bool StateColumnBefore(const tagQuestionItem& a, const tagQuestionItem& b, int direction) {
  if (direction == 0) {
    if (IsUrgent(a) && IsPlain(b)) return true;
    if (IsUrgent(b) && IsPlain(a)) return false;
    return a.state < b.state;
  }
  if (IsUrgent(a) && IsPlain(b)) return false;
  if (IsUrgent(b) && IsPlain(a)) return true;
  return a.state > b.state;
}

// Whether a goes before b when sorting by the column in the direction.
bool Before(const tagQuestionItem& a, const tagQuestionItem& b, int column, int direction) {
  // A nonzero direction puts the two text columns in ascending order, but the number columns in
  // descending order.
  const bool up = direction != 0;
  switch (column) {
    case 0: {
      const int order = QString::localeAwareCompare(a.askerText, b.askerText);
      return up ? order < 0 : order > 0;
    }
    case 1:
      return up ? a.type > b.type : a.type < b.type;
    case 2:
      return StateColumnBefore(a, b, direction);
    case 4:
      // The result column is ordered by state, not by the text of the answer.
      return up ? a.state > b.state : a.state < b.state;
    case 5: {
      const int order = QString::localeAwareCompare(a.processorText, b.processorText);
      return up ? order < 0 : order > 0;
    }
    case 6:
      return up ? a.index > b.index : a.index < b.index;
    default:  // the description keeps the order
      return false;
  }
}

}  // namespace

QuestionRows::QuestionRows(NameOfUin names) : m_names(std::move(names)) {}

tagQuestionItem QuestionRows::RowOf(IBaseData* question) const {
  tagQuestionItem row;
  row.index = ReadDword(question, u"dwQuestIndex");
  row.group = ReadDword(question, u"dwQuestionGroupId");
  row.asker = ReadDword(question, u"dwAskerUin");
  row.askerText = m_names(row.asker);
  const BYTE type = ReadByte(question, u"btStockQuestType");
  if (type >= 1 && type <= 9) row.type = type;
  const BYTE flag = ReadByte(question, u"btProcessFlg");
  row.state = StateOfProcessFlag(flag, kUnresolved);
  row.description = DescriptionOf(question);
  row.answer = ReadStr(question, u"strProcessDesc");
  // While the flag is 0 the column names the appointed administrator, afterwards the one who
  // processed the question.
  row.processor = ReadDword(question, flag != 0 ? u"dwProcessUin" : u"dwAppointAdmUin");
  row.processorText = flag == 0 && row.processor == 0 ? QString::fromUtf16(kAllAdministrators) : m_names(row.processor);
  row.processTime = ReadDword(question, u"dwProcessTime");
  row.priority = ReadByte(question, u"btPriorityFlag");
  row.needRead = ReadByte(question, u"btNeedReadFlag");
  return row;
}

// Serves questions that have just arrived, so it reads no process flag, answer or time and leaves
// those at the row's defaults. The asker is a parameter because for an own question it is the user
// himself.
tagQuestionItem QuestionRows::NewRow(IBaseData* question, DWORD asker) const {
  tagQuestionItem row;
  row.index = ReadDword(question, u"dwQuestIndex");
  row.group = ReadDword(question, u"dwQuestionGroupId");
  row.asker = asker;
  row.askerText = m_names(asker);
  const BYTE type = ReadByte(question, u"btStockQuestType");
  if (type >= 1 && type <= 9) row.type = type;
  row.description = DescriptionOf(question);
  row.processor = ReadDword(question, u"dwAppointAdmUin");
  row.processorText = row.processor == 0 ? QString::fromUtf16(kAllAdministrators) : m_names(row.processor);
  row.priority = ReadByte(question, u"btPriorityFlag");
  row.needRead = ReadByte(question, u"btNeedReadFlag");
  return row;
}

// Appends, so a reload has to call Clear first or the rows would double. An item that cannot be
// read is skipped; a null list or a failed count changes nothing.
void QuestionRows::LoadQuestions(IBaseArray* questions, int kind) {
  UINT count = 0;
  if (!questions || FAILED(questions->GetCount(&count))) return;
  std::vector<tagQuestionItem>& rows = kind == kMyQuestions ? m_mine : m_admin;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> question;
    if (FAILED(questions->GetData(i, question.Put())) || !question) continue;
    rows.push_back(RowOf(question.get()));
  }
}

// The filter values and the mode stay, so the same filter can be applied again after a reload.
void QuestionRows::Clear() {
  m_admin.clear();
  m_mine.clear();
  m_shown.clear();
  m_begin = m_end = 0;
}

bool QuestionRows::Matches(const tagQuestionItem& row) const {
  return (m_group == 0 || row.group == m_group) && (m_type == 0 || row.type == m_type) &&
         (m_state == 0 || row.state == m_state);
}

int QuestionRows::Filter(DWORD group, BYTE type, BYTE state, int mode) {
  m_group = group;
  m_type = type;
  m_state = state;
  m_mode = mode;
  m_shown.clear();
  // Each match goes in at the front, so rows stored as 1, 2, 3 are shown as 3, 2, 1.
  for (const tagQuestionItem& row : Rows(mode))
    if (Matches(row)) m_shown.insert(m_shown.begin(), row);
  m_begin = 0;
  m_end = std::min(int(m_shown.size()), kQuestionPageSize);
  return int(m_shown.size());
}

// Pages count from 1. With fifteen rows to a page and 32 shown, page 3 starts as 30 to 45 and is
// cut to 30 to 32; page 5 becomes 32 to 32, which is empty.
void QuestionRows::ShowPage(int page) {
  const int count = int(m_shown.size());
  m_begin = (page - 1) * kQuestionPageSize;
  m_end = page * kQuestionPageSize;
  if (count - 1 < m_end) m_end = count;
  if (count == 0) m_begin = m_end = 0;
  m_begin = std::clamp(m_begin, 0, m_end);
}

std::vector<DWORD> QuestionRows::GetGroups(int kind) const {
  std::vector<DWORD> groups;
  for (const tagQuestionItem& row : Rows(kind))
    if (std::find(groups.begin(), groups.end(), row.group) == groups.end()) groups.push_back(row.group);
  return groups;
}

// On a later page the range stays where it is and the rows move down: with fifteen to a page, the
// row at 14 becomes 15, the first of page 2.
void QuestionRows::AddShown(const tagQuestionItem& row) {
  m_shown.insert(m_shown.begin(), row);
  if (m_begin == 0)
    m_end = std::min(int(m_shown.size()), kQuestionPageSize);
  else
    m_end = std::min(m_end, int(m_shown.size()));
}

void QuestionRows::AddOwnQuestion(IBaseData* question, DWORD self) {
  if (!question) return;
  const tagQuestionItem row = NewRow(question, self);
  m_mine.push_back(row);
  if (m_mode == kMyQuestions && Matches(row)) AddShown(row);
}

void QuestionRows::AddQuestionToAnswer(IBaseData* question) {
  if (!question) return;
  const tagQuestionItem row = NewRow(question, ReadDword(question, u"dwAskerUin"));
  m_admin.push_back(row);
  if (m_mode == kQuestionsToAnswer && Matches(row)) AddShown(row);
}

void QuestionRows::Take(tagQuestionItem& row, const QuestionProcessing& processing) const {
  row.processor = processing.processor;
  row.processorText =
      processing.processor == 0 ? QString::fromUtf16(kAllAdministrators) : m_names(processing.processor);
  row.answer = processing.answer;
  row.processTime = processing.time;
  row.state = StateOfProcessFlag(processing.flag, row.state);
}

int QuestionRows::FindShown(DWORD index) const {
  for (size_t i = 0; i < m_shown.size(); ++i)
    if (m_shown[i].index == index) return int(i);
  return -1;
}

// The page is not refilled: taking row 4 out of the range 0 to 15 leaves 0 to 14. If the page held
// only that row, begin and end meet and it is empty.
void QuestionRows::RemoveShown(int position) {
  m_shown.erase(m_shown.begin() + position);
  if (position < m_end) --m_end;
  m_begin = std::min(m_begin, m_end);
}

// The question may be in both stored lists, so both are searched. Under the unresolved filter the
// shown row goes whatever the flag says.
void QuestionRows::TakePushedProcessing(const QuestionProcessing& processing) {
  for (std::vector<tagQuestionItem>* rows : {&m_admin, &m_mine}) {
    const auto row = std::find_if(rows->begin(), rows->end(),
                                  [&](const tagQuestionItem& item) { return item.index == processing.index; });
    if (row != rows->end()) Take(*row, processing);
  }
  const int shown = FindShown(processing.index);
  if (shown < 0) return;
  if (m_state == kUnresolved)
    RemoveShown(shown);
  else
    Take(m_shown[size_t(shown)], processing);
}

// Unlike a pushed change, a receipt under the unresolved filter leaves its row in place, now
// marked as read, so it can still be answered. The answer, with flag 2, then removes it unless
// keepShown is set.
void QuestionRows::TakeOwnProcessing(const QuestionProcessing& processing, bool keepShown) {
  const auto row = std::find_if(m_admin.begin(), m_admin.end(),
                                [&](const tagQuestionItem& item) { return item.index == processing.index; });
  if (row != m_admin.end()) Take(*row, processing);
  const int shown = FindShown(processing.index);
  if (shown < 0) return;
  const bool leaves = (m_state == kUnresolved && processing.flag != 1) || (m_state == kRead && processing.flag == 2);
  if (leaves && !keepShown)
    RemoveShown(shown);
  else
    Take(m_shown[size_t(shown)], processing);
}

// Orders only the shown copies on the current page; the next Filter brings back the stored order.
void QuestionRows::SortByColumn(int column, int direction) {
  // Insertion sort: stable, and safe for any answer of the column's rule.
  const auto first = m_shown.begin() + m_begin;
  const auto last = m_shown.begin() + m_end;
  for (auto it = first; it != last; ++it) {
    for (auto at = it; at != first && Before(*at, *(at - 1), column, direction); --at) std::iter_swap(at, at - 1);
  }
}

}  // namespace homedeck::questions
