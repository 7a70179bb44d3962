/*
 * Builds the message manager's toolbar: three picture buttons whose commands count up from
 * kToolExport. Init loads the pictures first, then makes the window, adds the buttons, and finally
 * sets texts, tips, images and colours, which need the buttons in place.
 */
#include "manager/msg_mgr_toolbar.h"

#include <vector>

#include <QImage>

#include "manager/manager_colours.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "shared/path_util.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;

namespace {
constexpr COLORREF kBarColour = RGB(211, 230, 240);
constexpr int kPicture = 24;
constexpr DWORD kControlStyle = 0x118C12;
constexpr DWORD kButtonStyle = 0x61;
}  // namespace

CMsgMgrToolBar::CMsgMgrToolBar() = default;
CMsgMgrToolBar::~CMsgMgrToolBar() = default;

void CMsgMgrToolBar::LoadImages() {
  m_images = std::make_unique<CImageList>();
  (void)m_images->Create(kPicture, kPicture, ILC_COLOR24 | ILC_MASK, 4, 1);
  const QImage strip = port::ui::LoadImage(PathUtil::GetSkinDir() + u"msgmgr/toolbar.bmp"_s);
  // Cuts the strip into 24-pixel squares, so picture 2 starts at x = 48. If the bitmap cannot be
  // loaded the list stays empty and Init still goes on.
  for (int i = 0; i < 3 && !strip.isNull(); ++i)
    (void)m_images->Add(strip.copy(i * kPicture, 0, kPicture, kPicture), kTransparentMask);
}

BOOL CMsgMgrToolBar::Init(CWnd* parent) {
  LoadImages();
  if (!CreateEx(parent, kControlStyle, WS_CHILD | WS_VISIBLE, CRect(), kMsgMgrToolBarId)) return FALSE;
  DeleteAllButton();
  DeleteAllString();
  std::vector<tagDORTBBUTTON> records;
  // Button i takes picture i and command kToolExport + i; the tip lookups below rely on
  // kToolDelete and kToolRefresh falling in that run.
  for (int i = 0; i < 3; ++i) records.push_back({int(kToolExport) + i, i, i, kButtonStyle, 0});
  // On failure here the window already exists, though Init returns FALSE.
  if (!AddButtons(int(records.size()), records.data())) return FALSE;
  (void)SetButtonText(0, DOR::LoadStringW(u"MsgMgrExport"_s));
  SetButtonTip(CommandToIndex(int(kToolExport)), DOR::LoadStringW(u"MsgMgrExport"_s));
  SetButtonTip(CommandToIndex(int(kToolDelete)), DOR::LoadStringW(u"MsgMgrDel"_s));
  SetButtonTip(CommandToIndex(int(kToolRefresh)), DOR::LoadStringW(u"MsgMgrResresh"_s));
  // The toolbar gets a raw pointer while m_images keeps ownership.
  SetImageList(m_images.get(), 1);
  SetBackColor(kBarColour);
  SetClientEdgeColor(kBarColour, kBarColour);
  const std::pair<COLORREF, DWORD> colours[] = {
      {RGB(80, 141, 193), 0x200}, {RGB(255, 255, 255), 0x400}, {RGB(240, 244, 247), 4},    {RGB(240, 244, 247), 2},
      {RGB(150, 165, 178), 0x20}, {RGB(150, 165, 178), 0x100}, {RGB(150, 165, 178), 0x10}, {RGB(150, 165, 178), 0x80}};
  for (const auto& [colour, part] : colours) SetButtonColor(colour, part);
  return TRUE;
}
