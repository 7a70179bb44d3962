/*
 * Shows message boxes in the skin's own dialog and paints their icons. InstallSkinMessageBoxes
 * registers a service whose Show builds a dialog for the call, runs it modally and returns an
 * answer code such as IDYES. The constructor measures the text and fixes the layout, which
 * OnInitDialog then fills with the label and the buttons. A button's control id is its answer
 * code, so clicks, Enter and closing can all hand an id to Finish, which stores the answer and
 * ends the dialog.
 */
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/drawing.h"
#include "lookkit/message_box.h"
#include "port/ui/after_base.h"
#include "port/ui/message_box.h"
#include "port/ui/static.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kCaptionBand = 28;
constexpr int kMargin = 20;
constexpr int kIconSize = 32;
constexpr CSize kButtonSize{70, 24};
constexpr int kButtonGap = 6;
constexpr UINT kIdText = 1001;

struct Choice {
  int answer;
  const char16_t* text;
};

// Lists the buttons from left to right; the first one is also what Enter answers when no button
// has the focus. Types without a case of their own, MB_OK among them, get a single OK.
std::vector<Choice> ChoicesOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, u"确定"}, {IDCANCEL, u"取消"}};
    case MB_YESNOCANCEL:
      return {{IDYES, u"是"}, {IDNO, u"否"}, {IDCANCEL, u"取消"}};
    case MB_YESNO:
      return {{IDYES, u"是"}, {IDNO, u"否"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, u"重试"}, {IDCANCEL, u"取消"}};
    default:
      return {{IDOK, u"确定"}};
  }
}

class SkinMessageBox : public CCommonDlg {
 public:
  SkinMessageBox(CWnd* owner, const QString& text, const QString& caption, UINT type)
      : CCommonDlg(0, owner), m_text(text), m_caption(caption), m_type(type), m_choices(ChoicesOf(type)) {
    EnableMin(FALSE);
    m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
    // Wide enough for the buttons and the text up to 400 pixels a line, then wrapped.
    const QFontMetrics metrics(m_font.GetQFont());
    const int textLeft = kMargin + (HasIcon() ? kIconSize + 12 : 0);
    // Each button takes its width plus a gap, less the gap after the last: three buttons need 3 *
    // 76 - 6 = 222 pixels.
    const int buttons = int(m_choices.size()) * (kButtonSize.cx + kButtonGap) - kButtonGap;
    const int lineWidth = std::clamp(metrics.horizontalAdvance(text) + 2, 160, 400);
    const QRect textBox = metrics.boundingRect(QRect(0, 0, lineWidth, 10000), Qt::TextWordWrap, text);
    m_textRect =
        CRect(textLeft, kCaptionBand + kMargin, textLeft + lineWidth, kCaptionBand + kMargin + textBox.height());
    // A text lower than the icon is centred beside it: a 12 pixel line moves down by (32 - 12) / 2
    // = 10.
    if (HasIcon() && textBox.height() < kIconSize) m_textRect.OffsetRect(0, (kIconSize - textBox.height()) / 2);
    const int width = std::max(m_textRect.right + kMargin, buttons + 2 * kMargin);
    const int contentBottom = std::max<int>(m_textRect.bottom, kCaptionBand + kMargin + (HasIcon() ? kIconSize : 0));
    // With that one line and an icon the content ends at 28 + 20 + 32 = 80, so the height is 80 +
    // 20 + 24 + 12 = 136.
    m_templateSize = CSize(std::max(width, 240), contentBottom + kMargin + kButtonSize.cy + 12);
  }

  int Answer() const { return m_answer; }
  bool Topmost() const { return m_type & MB_TOPMOST; }

  BOOL OnInitDialog() override {
    CCommonDlg::OnInitDialog();
    SetCaption(m_caption, FALSE);
    SetWindowText(m_caption);
    m_label.Create(m_text, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, m_textRect, this, kIdText);
    m_label.SetFont(&m_font);
    CRect client;
    GetClientRect(&client);
    // Aligns the row to the right, 10 pixels from the edge. In a client 240 wide, two buttons
    // start at 240 - 10 - 152 + 6 = 84, and the second ends at 230.
    int left = client.right - kMargin / 2 - int(m_choices.size()) * (kButtonSize.cx + kButtonGap) + kButtonGap;
    m_buttons.resize(m_choices.size());
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
      auto& button = m_buttons[i];
      button = std::make_unique<CButtonEx>();
      button->Create(QString::fromUtf16(m_choices[i].text), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                     CRect(left, client.bottom - 12 - kButtonSize.cy, left + kButtonSize.cx, client.bottom - 12), this,
                     UINT(m_choices[i].answer));
      button->SetDefaultBitmaps();
      left += kButtonSize.cx + kButtonGap;
    }
    if (Topmost()) SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;  // the first button has the focus
  }

  BOOL PreTranslateMessage(MSG* msg) override {
    // Enter and Escape keep their dialog meaning here: the focused (or first) button, cancel.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
      if (msg->wParam == VK_ESCAPE) {
        // Escape gives the answer of a closed box, except where that answer is IDNO: then the key
        // is swallowed and the box stays open. WM_CLOSE and CloseDialog make no such exception.
        if (port::ui::ClosedBoxAnswer(m_type) != IDNO) Finish(port::ui::ClosedBoxAnswer(m_type));
        return TRUE;
      }
      CWnd* focus = GetFocus();
      // The id of the focused button is already the answer. The label's id is excluded because it
      // is no answer code.
      Finish(focus && IsChild(focus) && focus->GetDlgCtrlID() != int(kIdText) ? focus->GetDlgCtrlID()
                                                                              : m_choices.front().answer);
      return TRUE;
    }
    return CCommonDlg::PreTranslateMessage(msg);
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(DWORD(wParam)) == BN_CLICKED)
      for (const Choice& choice : m_choices)
        if (int(LOWORD(DWORD(wParam))) == choice.answer) {
          Finish(choice.answer);
          return TRUE;
        }
    return CCommonDlg::OnCommand(wParam, lParam);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT && HasIcon()) {
      // The base call is an argument of AfterBase, so the dialog has painted itself before the
      // lambda can run; the other way round its background would cover the icon. WM_PAINT carries
      // the CDC in wParam here.
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
        const int top = kCaptionBand + kMargin;
        lookkit::DrawMessageIcon(reinterpret_cast<CDC*>(wParam),
                                 RECT{kMargin, top, kMargin + kIconSize, top + kIconSize}, m_type & MB_ICONMASK);
      });
    }
    if (message == WM_CLOSE) {
      Finish(port::ui::ClosedBoxAnswer(m_type));
      return 0;
    }
    return CCommonDlg::WindowProc(message, wParam, lParam);
  }

 protected:
  void CloseDialog() override { Finish(port::ui::ClosedBoxAnswer(m_type)); }
  // Empty, so that the stock handlers cannot end the dialog past Finish and leave m_answer unset.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  // These are the kinds DrawMessageIcon can paint. A kind added here but not there would reserve
  // an empty square.
  bool HasIcon() const {
    const UINT icon = m_type & MB_ICONMASK;
    return icon == MB_ICONERROR || icon == MB_ICONQUESTION || icon == MB_ICONWARNING || icon == MB_ICONINFORMATION;
  }
  void Finish(int answer) {
    m_answer = answer;
    EndDialog(answer);
  }

  QString m_text;
  QString m_caption;
  UINT m_type;
  std::vector<Choice> m_choices;
  // Declared before m_label, which is given its address, so it is destroyed after the label.
  CFont m_font;
  CRect m_textRect;
  CStatic m_label;
  std::vector<std::unique_ptr<CButtonEx>> m_buttons;
  int m_answer = IDCANCEL;
};

class SkinMessageBoxService : public port::ui::MessageBoxService {
 public:
  int Show(HWND owner, const QString& text, const QString& caption, UINT type) override {
    SkinMessageBox box(CWnd::FromHandle(owner), text, caption, type);
    const INT_PTR result = *box.DoModal();
    // On -1 the dialog did not run and m_answer still holds its initial IDCANCEL, which the box
    // may not even offer, so the closed-box answer is used.
    return result == -1 ? port::ui::ClosedBoxAnswer(type) : box.Answer();
  }
};

}  // namespace

namespace lookkit {

void InstallSkinMessageBoxes() {
  // Static, because the registered pointer has to stay valid after this function returns.
  static SkinMessageBoxService service;
  (void)port::ui::SetMessageBoxService(&service);
}

void DrawMessageIcon(CDC* dc, const RECT& square, UINT kind) {
  QPainter* p = dc ? dc->GetPainter() : nullptr;
  if (!p) return;
  // The half pixel puts a one-pixel outline on pixel centres, where antialiasing does not smear
  // it. A 32 pixel square gives a width of 31, so unit is 31 / 32 and the glyph is int(21.3) = 21
  // pixels high.
  const QRectF r(square.left + 0.5, square.top + 0.5, square.right - square.left - 1, square.bottom - square.top - 1);
  const qreal unit = r.width() / 32;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  QFont font = p->font();
  font.setPixelSize(int(22 * unit));
  font.setBold(true);
  p->setFont(font);
  const auto disc = [&](const QColor& fill, const QString& mark) {
    p->setPen(QPen(fill.darker(130), unit));
    p->setBrush(fill);
    p->drawEllipse(r);
    p->setPen(Qt::white);
    p->drawText(r, Qt::AlignCenter, mark);
  };
  switch (kind) {
    case MB_ICONERROR: {
      p->setPen(QPen(QColor(196, 43, 28).darker(130), unit));
      p->setBrush(QColor(220, 50, 40));
      p->drawEllipse(r);
      p->setPen(QPen(Qt::white, 3.2 * unit, Qt::SolidLine, Qt::RoundCap));
      const qreal inset = 10.5 * unit;
      const QRectF cross = r.adjusted(inset, inset, -inset, -inset);
      p->drawLine(cross.topLeft(), cross.bottomRight());
      p->drawLine(cross.topRight(), cross.bottomLeft());
      break;
    }
    case MB_ICONWARNING: {
      QPainterPath triangle;
      triangle.moveTo(r.center().x(), r.top() + 1 * unit);
      triangle.lineTo(r.right(), r.bottom() - 2 * unit);
      triangle.lineTo(r.left(), r.bottom() - 2 * unit);
      triangle.closeSubpath();
      p->setPen(QPen(QColor(190, 140, 0), unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p->setBrush(QColor(255, 200, 30));
      p->drawPath(triangle);
      p->setPen(QColor(40, 40, 40));
      p->drawText(r.adjusted(0, 6 * unit, 0, 0), Qt::AlignCenter, u"!"_s);
      break;
    }
    case MB_ICONINFORMATION:
      disc(QColor(40, 120, 215), u"i"_s);
      break;
    case MB_ICONQUESTION:
      disc(QColor(40, 120, 215), u"?"_s);
      break;
    default:
      break;
  }
  p->restore();
}

}  // namespace lookkit
