/*
 * Shows one page of question rows in a window that paints itself, and turns mouse input and
 * service events into changes of those rows. QuestionRows holds the data and the page range; this
 * class adds geometry, scrolling, hover and selection. LayOut places the rows in content
 * coordinates, and painting, hit tests and scrolling call it first, so they work from current
 * rectangles. Clicks send a receipt or an answer through SendProcessing, and the row changes only
 * when OnAnswerResult gets the reply. Pushed events reach the same rows through the event sink.
 */
#include "questions/question_list.h"

#include <algorithm>

#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalBlocker>

#include "interfaces/stock_question.h"
#include "lookkit/drawing.h"
#include "manager/window_front.h"
#include "port/messages.h"
#include "port/ui/commctrl.h"
#include "questions/question_columns.h"
#include "questions/question_services.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "widgetry/paint_messages.h"
#include "widgetry/skin_bar.h"

using namespace Qt::StringLiterals;
using namespace homedeck::questions;

namespace {

constexpr int kBarWidth = 14;
// With this return code the processing data is still applied although the call did not succeed,
// and the row stays shown.
constexpr DWORD kMustSolveType = 0x0204FF07;
constexpr DWORD kAlreadySolved = 0x0204FF08;
constexpr UINT kSingleLine = DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kWrapped = DT_WORDBREAK | DT_NOPREFIX;

// The height of 1 << 20 leaves the text practically unbounded downwards, so only the width wraps
// it. Text 36 pixels high gives 47; a line of 12 would give 23 and is raised to the minimum of 28.
int WrappedHeight(const QFont& font, int width, const QString& text) {
  const QRect bound = QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
  return std::max(bound.height() + 11, 28);
}

// The uin as "(uin)" after its text, or alone when the text is empty.
QString WithUin(const QString& text, DWORD uin) {
  return text.isEmpty() ? QString::number(uin) : text + u"(%1)"_s.arg(uin);
}

// The size differs between the pictures, so it is handed back with the name. The priority matters
// only while the question is unresolved. An unknown state gives an empty name, and DrawItem then
// draws no picture.
QString StatePicture(const tagQuestionItem& row, int* width, int* height) {
  *width = 14;
  *height = 11;
  switch (row.state) {
    case kUnresolved:
      return row.priority ? u"main\\State4.png"_s : u"main\\State2.png"_s;
    case kRead:
      *height = 12;
      return u"main\\State1.png"_s;
    case kAnswered:
      *width = 16;
      *height = 12;
      return u"main\\State3.png"_s;
    default:
      return {};
  }
}

// The result column's two lines of an open question (its state, then the reply link or "已阅"),
// each as tall as the font's line, so that no font taller than twelve pixels cuts them.
CRect StateLine(int left, int right, int top, int lineHeight) { return {left, top + 3, right, top + 3 + lineHeight}; }
// DrawItem and OnLButtonUp both take the link's place from here, so that what is drawn and what
// can be clicked agree. With top 3 and a line of 12, the state runs from 6 to 18 and this line
// from 19 to 31.
CRect SecondLine(int left, int right, int top, int lineHeight) {
  const CRect state = StateLine(left, right, top, lineHeight);
  return {left, state.bottom + 1, right, state.bottom + 1 + lineHeight};
}

}  // namespace

// The name lookup captures m_services because the parameter has already been moved from; this
// needs m_services to be declared before m_rows.
CQuestionList::CQuestionList(std::shared_ptr<QuestionServices> services)
    : m_services(std::move(services)),
      m_rows([services = m_services](DWORD uin) { return services->ContactName(uin); }),
      m_answerSink(homedeck::groupmgmt::ReplySink<CQuestionList>::Make(this, &CQuestionList::OnAnswerResult)),
      m_eventSink(QuestionEventSink::Make(this)) {
  m_services->RegisterQuestionSink(m_eventSink.get());
  (void)m_font.CreateFont(12, 0, 0, 90, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  (void)m_heavyFont.CreateFont(12, 0, 0, 90, 900, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

// Both sinks were given this list and are reference counted, so they may outlive it. They are
// detached before the members go, so that a late reply or event does not reach a destroyed object.
CQuestionList::~CQuestionList() {
  m_services->UnregisterQuestionSink(m_eventSink.get());
  m_eventSink->Detach();
  m_answerSink->Detach();
  if (m_hWnd) DestroyWindow();
}

// Clear empties the shown rows as well, so the list stays blank until Filter runs again. Without a
// question manager nothing is loaded.
void CQuestionList::FetchAll() {
  m_rows.Clear();
  const ComPtr<IStockQuestionMgr> questions = m_services->Questions();
  if (!questions) return;
  for (BYTE kind : {StockQuestionIdentity::kAdmin, StockQuestionIdentity::kUser}) {
    ComPtr<IBaseArray> list;
    if (SUCCEEDED(questions->GetStockQuestionList(kind, list.Put())) && list) m_rows.LoadQuestions(list.get(), kind);
  }
}

// The count covers the matches on all pages, not just the visible one; a null pointer is allowed
// when the caller does not need it.
void CQuestionList::Filter(DWORD group, BYTE type, BYTE state, int* count, int mode) {
  const int shown = m_rows.Filter(group, type, state, mode);
  if (count) *count = shown;
  Invalidate();
}

void CQuestionList::ShowPage(int page) {
  m_rows.ShowPage(page);
  Invalidate();
}

void CQuestionList::AddQuestion(IBaseData* question) {
  m_rows.AddOwnQuestion(question, m_services->SelfUin());
  Invalidate();
}

void CQuestionList::SortByColumn(int column, int direction) {
  m_sortColumn = column;
  m_sortDirection = direction;
  m_rows.SortByColumn(column, direction);
  Invalidate();
}

int CQuestionList::ClientHeight() const {
  CRect client;
  GetClientRect(&client);
  return client.Height();
}

int CQuestionList::ClientWidth() const {
  CRect client;
  GetClientRect(&client);
  return client.Width();
}

bool CQuestionList::ScrollBarShown() const { return m_bar && !m_bar->isHidden(); }

// Stacks the page's rows from y = 2 in content coordinates, which scrolling does not change. A row
// is as tall as the higher of its wrapped description and answer plus 18, so two short texts give
// 28 + 18 = 46.
void CQuestionList::LayOut() {
  std::vector<tagQuestionItem>& shown = m_rows.Shown();
  const int right = ClientWidth() - 2;
  int y = 2;
  int total = 0;
  for (int i = m_rows.PageBegin(); i < m_rows.PageEnd(); ++i) {
    tagQuestionItem& row = shown[size_t(i)];
    const int height =
        std::max(WrappedHeight(m_font.GetQFont(), kQuestionColumnWidths[kDescriptionColumn], row.description),
                 WrappedHeight(m_font.GetQFont(), kQuestionColumnWidths[kResultColumn], row.answer)) +
        18;
    row.row = CRect(2, y, right, y + height);
    y += height;
    total += height;
  }
  const int client = ClientHeight();
  m_contentHeight = std::max(total, client);
  if (m_bar) {
    // Without the block, a range change that clamps the bar's value would emit valueChanged and
    // enter ScrollTo, which calls LayOut again.
    const QSignalBlocker block(m_bar);
    const bool visible = m_contentHeight > client + 1;
    m_bar->setRange(0, std::max(0, m_contentHeight - client));
    m_bar->setPageStep(client);
    m_bar->setSingleStep(kQuestionLineStep);
    m_bar->setGeometry(ClientWidth() - kBarWidth, 0, kBarWidth, client);
    m_bar->setVisible(visible);
  }
  // A page change or a removed row can leave the offset beyond the new end: content of 640 in a
  // client of 400 allows 240 at most, so 300 becomes 240.
  m_offset = std::clamp(m_offset, 0, std::max(0, m_contentHeight - client));
}

// The result is an index into all shown rows, not a place on the page: with fifteen rows to a
// page, the first row of page 2 is 15.
int CQuestionList::HitTest(POINT point) {
  LayOut();
  const CPoint content(point.x, point.y + m_offset + 4);
  for (int i = m_rows.PageBegin(); i < m_rows.PageEnd(); ++i)
    if (m_rows.Shown()[size_t(i)].row.PtInRect(content)) return i;
  return -1;
}

// Writing the clamped offset back to the bar has to be silent, since the bar's valueChanged signal
// calls this method.
void CQuestionList::ScrollTo(int offset) {
  LayOut();
  m_offset = std::clamp(offset, 0, std::max(0, m_contentHeight - ClientHeight()));
  if (m_bar) {
    const QSignalBlocker block(m_bar);
    m_bar->setValue(m_offset);
  }
  Invalidate();
}

// Line, page and end codes all move by one step of 48 pixels. ScrollTo clamps any overshoot, so a
// step up from 30 asks for -18 and lands on 0.
void CQuestionList::OnVScroll(UINT code, int position) {
  LayOut();
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      if (m_offset > 0) ScrollTo(m_offset - kQuestionLineStep);
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      if (m_offset + ClientHeight() < m_contentHeight) ScrollTo(m_offset + kQuestionLineStep);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      if (position < m_contentHeight) ScrollTo(position);
      break;
    default:
      break;
  }
}

// Callers pass -1 for "no row", so the range test is needed here. The rectangle comes from the
// last LayOut and is shifted from content to client coordinates.
void CQuestionList::RepaintRow(int shown) {
  if (shown < 0 || shown >= int(m_rows.Shown().size())) return;
  CRect area = m_rows.Shown()[size_t(shown)].row;
  area.OffsetRect(0, -m_offset);
  area.left = 0;
  area.top -= 2;
  if (area.top < 0 && area.bottom > ClientHeight()) return;
  InvalidateRect(&area, FALSE);
}

// The background is filled in client coordinates before the origin moves; after the shift by
// -m_offset, DrawItem can use the rows' content coordinates as they are. The old origin and font
// are put back because the dc belongs to the caller.
void CQuestionList::Paint(CDC* dc) {
  LayOut();
  dc->FillSolidRect(CRect(0, 0, ClientWidth(), ClientHeight()), kQuestionListBackground);
  CFont* oldFont = dc->SelectObject(&m_font);
  dc->SetBkMode(TRANSPARENT);
  const CPoint oldOrigin = dc->SetViewportOrg(0, -m_offset);
  for (int i = m_rows.PageBegin(); i < m_rows.PageEnd(); ++i) {
    const CRect& row = m_rows.Shown()[size_t(i)].row;
    // Skips rows outside the view: with an offset of 48 and a client height of 400, a row is drawn
    // if its top is less than 448 and its bottom greater than 48.
    if (row.top < ClientHeight() + m_offset && row.bottom > m_offset) DrawItem(dc, i);
  }
  dc->SetViewportOrg(oldOrigin.x, oldOrigin.y);
  dc->SelectObject(oldFont);
}

void CQuestionList::DrawItem(CDC* dc, int shown) {
  tagQuestionItem& item = m_rows.Shown()[size_t(shown)];
  const CRect r = item.row;
  // Selection wins over hover, and hover over the stripes. The stripes count from the page's first
  // row, so each page starts with the same picture.
  const QString background = shown == m_selected                ? u"main\\LnbkSel.bmp"_s
                             : shown == m_hover                 ? u"main\\LnbkHour.bmp"_s
                             : (shown - m_rows.PageBegin()) % 2 ? u"main\\Lnbk2.bmp"_s
                                                                : u"main\\Lnbk1.bmp"_s;
  DrawResPictrue(lookkit::SkinPath(background), dc, r.left, r.top, r.Width(), r.Height());
  dc->SetTextColor(RGB(0, 0, 0));
  int x = 1;
  int shrink = 1;
  // The user's own questions leave out the asker column. The other columns then move left by its
  // 130 pixels, because x advances only for columns that are drawn.
  for (int column = Mode() == kQuestionsToAnswer ? 0 : 1; column < kQuestionColumnCount; ++column) {
    const int width = kQuestionColumnWidths[size_t(column)];
    const CRect cell(x, r.top + 3, x + width, r.bottom - shrink);
    const CRect text(cell.left + 3, cell.top + 3, cell.right, cell.bottom);
    switch (column) {
      case 0:
        dc->DrawText(WithUin(item.askerText, item.asker), text, kSingleLine);
        break;
      case 1:
        dc->DrawText(QuestionTypeName(item.type), text, kSingleLine | DT_CENTER);
        break;
      case 2: {
        int w = 0;
        int h = 0;
        const QString picture = StatePicture(item, &w, &h);
        if (!picture.isEmpty())
          DrawResPictrue(lookkit::SkinPath(picture), dc, cell.left + width / 2 - 7, r.top + 6, w, h);
        break;
      }
      case 3: {
        CFont* old = dc->SelectObject(item.state == kUnresolved ? &m_heavyFont : &m_font);
        dc->DrawText(item.description, text, kWrapped);
        dc->SelectObject(old);
        break;
      }
      case 4: {
        const int top = r.top + 3;
        // The lowest 15 pixels of the cell belong to the time, so the answer's rectangle already
        // ends 18 above the bottom.
        if (item.state == kAnswered) {
          dc->DrawText(item.answer, CRect(x + 3, top + 3, cell.right, cell.bottom - 18), kWrapped);
          dc->DrawText(FormatQuestionTime(item.processTime), CRect(x + 3, cell.bottom - 15, cell.right, cell.bottom),
                       kSingleLine);
          break;
        }
        const QString state = item.state == kUnresolved ? u"未处理"_s : FormatQuestionTime(item.processTime);
        const int line = dc->GetTextExtent(state).cy;
        dc->DrawText(state, StateLine(x + 3, cell.right, top, line), kSingleLine);
        const CRect below = SecondLine(x + 3, cell.right, top, line);
        if (Mode() == kQuestionsToAnswer) {
          const COLORREF old = dc->SetTextColor(RGB(0, 0, 255));
          dc->DrawText(u"回复"_s, below, kSingleLine);
          CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
          CPen* oldPen = dc->SelectObject(&blue);
          dc->MoveTo(below.left, below.bottom + 1);
          dc->LineTo(below.left + dc->GetTextExtent(u"回复"_s).cx, below.bottom + 1);
          // The blue pen is a local object, so it has to leave the dc before it is destroyed at
          // the end of the block.
          dc->SelectObject(oldPen);
          dc->SetTextColor(old);
        } else if (state != u"未处理"_s) {
          dc->DrawText(u"已阅"_s, below, kSingleLine);
        }
        break;
      }
      case 5:
        // A processor of 0 is shown by its text alone, as WithUin would add "(0)" to it.
        dc->DrawText(item.processor ? WithUin(item.processorText, item.processor) : item.processorText, text,
                     kSingleLine | DT_CENTER);
        break;
      default:
        // The index is also read as seconds since 1970, so this column's text and its sort order
        // in QuestionRows rest on the same value.
        dc->DrawText(FormatQuestionTime(item.index), text, kSingleLine);
        break;
    }
    x += width;
    ++shrink;
  }
}

// The flag is 1 for a receipt and 2 for an answer, the values that StateOfProcessFlag turns into
// read and answered. The row itself is left alone here, so a request that cannot be built changes
// nothing on screen.
void CQuestionList::SendProcessing(const tagQuestionItem& row, BYTE flag, const QString& answer) {
  const ComPtr<IStockQuestionMgr> questions = m_services->Questions();
  ComPtr<IBaseData> request;
  if (!questions || !BaseData::CreateData(request.Put()) || !request) return;
  (void)request->SetDword(u"dwQuestIndex", row.index);
  (void)request->SetByte(u"btProcessFlg", flag);
  (void)request->SetStr(u"strProcessDesc", BaseData::Wide(answer));
  (void)request->SetDword(u"dwAskerUin", row.asker);
  (void)questions->AdmAnswerStockQuestion(row.group, request.get(), m_answerSink->Plain());
}

void CQuestionList::OnLButtonUp(POINT point) {
  if (Mode() != kQuestionsToAnswer) return;
  const int hit = HitTest(point);
  if (hit < 0) return;
  // A copy, because replies and events can erase or move shown rows, and a reference would not
  // survive that.
  const tagQuestionItem row = m_rows.Shown()[size_t(hit)];
  if (row.state != kAnswered) {
    // The link rectangle of the row, in content coordinates (column 4 of the row).
    int x = 1;
    // The asker column counts because this point is reached only in the mode that draws it. The
    // sum is 1 + 130 + 60 + 60 + 260 = 511, so the link runs from 514 to 691.
    for (int column = 0; column < kResultColumn; ++column) x += kQuestionColumnWidths[size_t(column)];
    const int top = row.row.top + 3;
    CRect link = SecondLine(x + 3, x + 180, top, QFontMetrics(m_font.GetQFont()).height());
    link.OffsetRect(0, -m_offset);
    if (link.PtInRect(point)) {
      // The dialog is created once and then reused, so it has to be pointed at the clicked
      // question at each opening.
      m_answerDlg.SetTarget(GetSafeHwnd(), row.index, row.description);
      if (!m_answerDlg.GetSafeHwnd()) (void)m_answerDlg.Create(kAnswerTemplate, nullptr);
      (void)m_answerDlg.ShowWindow(SW_SHOW);
      homedeck::BringToForeground(&m_answerDlg);
      homedeck::BringToTop(&m_answerDlg);
    }
  }
  // A click anywhere on an unresolved row sends the receipt, including one that has just opened
  // the answer dialog.
  if (row.state == kUnresolved) SendProcessing(row, 1, QString());
}

// The question is looked up again by its index, since its position may have changed while the
// dialog was open. If it is no longer among the shown rows, or has no asker, the answer is dropped
// without a message.
void CQuestionList::OnAnswer(const QString& answer, DWORD index) {
  const int shown = m_rows.FindShown(index);
  if (shown < 0 || m_rows.Shown()[size_t(shown)].asker == 0) return;
  SendProcessing(m_rows.Shown()[size_t(shown)], 2, answer);
}

// Applies the processing on success and also on kMustSolveType, where the second argument is true
// and holds the row in the list whatever the filter says. Other failures change no row and only
// show a message.
void CQuestionList::OnAnswerResult(LONG code, IBaseData* data) {
  const DWORD retCode = BaseData::ReadDword(data, u"dwRetCode");
  if (code == CallbackResult::Success || retCode == kMustSolveType) {
    m_rows.TakeOwnProcessing(ReadProcessing(data), code != CallbackResult::Success);
    Invalidate();
    return;
  }
  m_services->ShowMessageBox(retCode == kAlreadySolved ? u"此问题已被其他管理员回复"_s : u"管理员答股失败"_s);
}

void CQuestionList::OnNewQuestion(IBaseData* notice) {
  m_rows.AddQuestionToAnswer(notice);
  Invalidate();
}

void CQuestionList::OnQuestionProcessed(IBaseData* notice) {
  m_rows.TakePushedProcessing(ReadProcessing(notice));
  Invalidate();
}

// Filter has to follow FetchAll, which leaves no rows shown. It also returns the list to its first
// page and drops a column sort.
void CQuestionList::OnQuestionListUpdated() {
  const DWORD group = m_rows.Group();
  const BYTE type = m_rows.TypeFilter();
  const BYTE state = m_rows.StateFilter();
  FetchAll();
  (void)m_rows.Filter(group, type, state, Mode());
  Invalidate();
}

LRESULT CQuestionList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = widgetry::AnswerPaintMessages(message, wParam, [this](CDC* dc) { Paint(dc); }))
    return *answer;
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      FetchAll();
      m_bar = widgetry::CreateSkinBar(Widget());
      // The bar is also the connection's context object, so the lambda is not called once the bar
      // is gone.
      QObject::connect(m_bar, &QAbstractSlider::valueChanged, m_bar, [this](int value) { ScrollTo(value); });
      break;
    case WM_VSCROLL:
      OnVScroll(LOWORD(DWORD(wParam)), int(HIWORD(DWORD(wParam))));
      return 0;
    case WM_MOUSEWHEEL:
      // The high word is the signed wheel delta. Only its sign counts, so a message moves one step
      // however large the turn was.
      OnVScroll(SHORT(HIWORD(DWORD(wParam))) <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      return TRUE;
    case WM_MOUSEMOVE: {
      // Hover tracking ends once it has fired, so each move asks for it again. The hover time of 1
      // makes the highlight follow almost at once.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), 1};
      (void)::TrackMouseEvent(&track);
      const int hit = HitTest(point);
      if (hit != m_lastHit) {
        m_lastHit = hit;
        RepaintRow(hit);
      }
      // Moving from row 2 to row 3 takes the highlight off row 2 here; row 3 gets its own with the
      // next hover message.
      if (hit < 0 || hit != m_hover) {
        RepaintRow(m_hover);
        m_hover = -1;
      }
      return 0;
    }
    case WM_MOUSEHOVER: {
      const int hit = HitTest(point);
      if (hit >= 0) {
        m_lastHit = m_hover = hit;
        RepaintRow(hit);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      m_lastHit = m_hover = -1;
      Invalidate();
      return 0;
    case WM_LBUTTONDOWN:
      // A click that meets no row gives -1 and so clears the selection.
      m_selected = HitTest(point);
      (void)SetFocus();
      Invalidate();
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(point);
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (widgetry::ForwardScrollCustomDraw(reinterpret_cast<NMHDR*>(lParam), &result)) return result;
      break;
    }
    default:
      if (message == UM_ANSWER_QUESTION) {
        // The text is read through a borrowed pointer and not deleted here, so it must stay alive
        // until this message has been handled. A null pointer is ignored.
        if (const auto* answer = reinterpret_cast<const QString*>(wParam)) OnAnswer(*answer, DWORD(lParam));
        return 0;
      }
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
