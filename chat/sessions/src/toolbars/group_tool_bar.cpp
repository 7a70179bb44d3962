/*
 * Fills the toolbar from tables chosen by the mode and the teaching flag. Both Create and Rebuild
 * store the flag before calling Fill, which reads it. The image lists are made once and kept for
 * the life of the bar, unlike the buttons and texts, which are rebuilt.
 */
#include "toolbars/group_tool_bar.h"

#include "lookkit/drawing.h"
#include "port/ui/image_list.h"
#include "toolbars/toolbar_fill.h"
#include "toolbars/toolbar_pictures.h"
#include "toolbars/toolbar_tables.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

CGroupToolBar::CGroupToolBar() = default;
CGroupToolBar::~CGroupToolBar() = default;

BOOL CGroupToolBar::Create(CWnd* parent, int mode, BOOL teaching, const RECT& rect) {
  // A second call keeps the existing window and just refills it; the rectangle is then not used.
  if (!GetSafeHwnd() && !CreateToolBar(*this, parent, rect)) return FALSE;
  m_teaching = teaching;
  UseSharedChevron(*this);
  Fill(mode);
  ApplyColours();
  RedrawWindow();
  return TRUE;
}

void CGroupToolBar::Rebuild(BOOL teaching, const RECT& rect) {
  m_teaching = teaching;
  Fill(1);
  MoveWindow(rect);
  ApplyColours();
  RedrawWindow();
}

void CGroupToolBar::Fill(int mode) {
  DeleteAllButton();
  DeleteAllString();
  if (!AddToolButtons(*this, GroupToolButtons(mode, m_teaching != FALSE))) return;
  SetToolSpacing(*this);
  const StatePictures pictures = GroupToolPictures(mode);
  for (std::size_t state = 0; state < m_pictures.size(); ++state) {
    // The toolbar holds a plain pointer to the list, so a later fill adds to the same list instead
    // of replacing it. State 3 gives the bit 8.
    if (!m_pictures[state]) {
      m_pictures[state] = NewToolImageList(kToolPictureWidth, kToolPictureHeight, 2);
      SetImageList(m_pictures[state].get(), 1u << state);
    }
    if (state < pictures.size()) AddChatPictures(*m_pictures[state], pictures[state]);
  }
  SetDropIconPath(ChatSkinPath(u"toolbar_drop"_s), SIZE{12, 38});
  SetBackImage(lookkit::SkinPath(u"chat\\bt_back.bmp"_s));
}

void CGroupToolBar::ApplyColours() { ApplyToolColours(*this); }
