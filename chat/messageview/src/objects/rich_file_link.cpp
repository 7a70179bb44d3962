/*
 * Shows a file as a link in a view: its icon, name and size, with a verb that opens it. SetFile
 * looks the file up once and keeps the texts, the icon and the natural size, so a later change to
 * the file shows only after another SetFile. Draw scales the icon by its bounds against that
 * natural size and shortens the texts to the room left.
 */
#include "objects/rich_file_link.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include "port/ui/file_open.h"
#include "richedit/rich_text.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconSize = 32;
constexpr int kGap = 4;
constexpr int kLinkHeight = 40;

// 44 is the icon's 32 and three gaps of 4, the same room Draw takes off its text area: a 100 pixel
// text gives a link 144 wide. From 195 on the link stays 239 wide, and Draw elides what is longer.
LONG TextWidth(int width) { return width < 195 ? LONG(width + 44) : 239; }

}  // namespace

QString FormatKBSize(qint64 bytes) {
  const qint64 kb = (bytes + 1023) / 1024;
  QString digits = QString::number(kb);
  // Working from the right keeps the positions still to come valid: 1234567 gets a comma at 4,
  // then at 1. Stopping at 0 keeps 123 from starting with one.
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
  return digits + u" KB"_s;
}

LONG FileLinkWidth(int nameWidth, int sizeWidth) { return std::max(TextWidth(nameWidth), TextWidth(sizeWidth)); }

CRichFileLink::CRichFileLink() {
  m_width = kIconSize;
  m_height = kIconSize;
}

HRESULT CRichFileLink::SetFile(BSTR path) {
  m_icon = QIcon();
  m_path = ToQString(path);
  const QFileInfo info(richedit::PlainPath(m_path));
  if (m_path.isEmpty() || !info.exists()) return E_FAIL;
  m_name = info.fileName();
  m_icon = QFileIconProvider().icon(info);
  m_size = info.size();
  m_sizeText = FormatKBSize(m_size);
  const QFontMetrics metrics(QApplication::font());
  m_width = m_naturalWidth = FileLinkWidth(metrics.horizontalAdvance(m_name), metrics.horizontalAdvance(m_sizeText));
  m_height = m_naturalHeight = kLinkHeight;
  return S_OK;
}

HRESULT CRichFileLink::GetFile(BSTR* path) {
  if (!path) return E_POINTER;
  if (m_path.isEmpty()) return E_FAIL;
  *path = ToBstr(m_path);
  return S_OK;
}

HRESULT CRichFileLink::Draw(QPainter* painter, const RECT* bounds) {
  if (!painter || !bounds) return E_UNEXPECTED;
  const QRect r(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
  const int iconWidth = kIconSize * r.width() / std::max<LONG>(m_naturalWidth, 1);
  const int iconHeight = kIconSize * r.height() / std::max<LONG>(m_naturalHeight, 1);
  m_icon.paint(painter, QRect(r.left() + kGap, r.top() + kGap, iconWidth, iconHeight));
  const QRect text(r.left() + kGap + iconWidth + kGap, r.top() + kGap, r.width() - iconWidth - 3 * kGap,
                   r.height() - 2 * kGap);
  const QFontMetrics metrics(painter->font());
  painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, metrics.elidedText(m_name, Qt::ElideRight, text.width()));
  painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                    metrics.elidedText(m_sizeText, Qt::ElideRight, text.width()));
  return S_OK;
}

// The desktop's file opener never runs a program: such files are shown in their folder.
HRESULT CRichFileLink::DoVerb(LONG verb) {
  // Other verbs do nothing, and the caller gets S_OK even when opening fails.
  if (verb == kRichVerbOpen && m_openable && !m_path.isEmpty())
    (void)port::ui::InstalledFileOpener().OpenFile(richedit::PlainPath(m_path));
  return S_OK;
}
