/*
 * Builds the session toolbar from tables selected by the mode. Create stores the mode before
 * filling, since Fill reads it to choose both buttons and pictures. Each complete fill makes new
 * image lists, which this object owns while the toolbar merely uses them.
 */
#include "toolbars/buddy_tool_bar.h"

#include "port/ui/image_list.h"
#include "toolbars/toolbar_fill.h"
#include "toolbars/toolbar_pictures.h"
#include "toolbars/toolbar_tables.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

CBuddyToolBar::CBuddyToolBar() = default;
CBuddyToolBar::~CBuddyToolBar() = default;

BOOL CBuddyToolBar::Create(CWnd* parent, int mode, const RECT& rect) {
  if (!CreateToolBar(*this, parent, rect)) return FALSE;
  m_mode = mode;
  Fill();
  ApplyColours();
  RedrawWindow();
  return TRUE;
}

void CBuddyToolBar::Fill() {
  DeleteAllButton();
  DeleteAllString();
  // When the buttons cannot be added, the earlier pictures and background stay in place.
  if (!AddToolButtons(*this, SessionToolButtons(m_mode))) return;
  SetToolSpacing(*this);
  const StatePictures pictures = SessionToolPictures(m_mode);
  for (std::size_t state = 0; state < m_pictures.size(); ++state) {
    // The lists go to the toolbar before the old ones are freed.
    auto list = NewToolImageList(kToolPictureWidth, kToolPictureHeight, 2);
    if (state < pictures.size()) AddChatPictures(*list, pictures[state]);
    // The state number becomes a bit: 0, 1 and 2 select the lists 1, 2 and 4.
    SetImageList(list.get(), 1u << state);
    m_pictures[state] = std::move(list);
  }
  SetDropIconPath(ChatSkinPath(u"toolBuddybar_drop"_s), SIZE{12, 38});
  SetBackImage(ChatSkinPath(u"bt_back.bmp"_s));
}

void CBuddyToolBar::ApplyColours() { ApplyToolColours(*this); }
