/*
 * Builds and tracks the context menu of the message view or the input box, then carries out the
 * chosen item. Show remembers which box and which object the menu was opened on, and Command uses
 * both afterwards, so a command that depends on them must follow the Show it belongs to. The
 * entries depend on the box and on what kind of object was hit. Settings and the emoticon store
 * are looked up through the service source when needed.
 */
#include "window/box_menus.h"

#include <vector>

#include <QTextCursor>
#include <QTextEdit>

#include "interfaces/custom_face.h"
#include "interfaces/talkpane_setting.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "port/ui/file_open.h"
#include "port/ui/menu.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "talkpane/messageview/rich_objects.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {

// These ids are stored in m_box to tell the two boxes apart in Command.
constexpr UINT kInputBoxMenu = 19005;
constexpr UINT kViewMenu = 19006;

QString MenuText(UINT id) {
  switch (id) {
    case kMenuCut:
      return DOR::LoadStringW(u"RichEditCut"_s);
    case kMenuCopy:
      return DOR::LoadStringW(u"RichEditCopy"_s);
    case kMenuPaste:
      return DOR::LoadStringW(u"RichEditPaste"_s);
    case kMenuSelectAll:
      return DOR::LoadStringW(u"RichEditSelectAll"_s);
    case kMenuClear:
      return DOR::LoadStringW(u"RichEditClear"_s);
    case kMenuFont:
      return DOR::LoadStringW(u"RichEditFont"_s);
    case kMenuFaceShortcuts:
      return DOR::LoadStringW(u"RichEditUseShortCut"_s);
    case kMenuSaveAs:
      return DOR::LoadStringW(u"RichEditSaveAs"_s);
    case kMenuAddFace:
      return DOR::LoadStringW(u"RichEditAddFace"_s);
    case kMenuOpenFile:
      return DOR::LoadStringW(u"FileLinkOpenFile"_s);
    case kMenuOpenFolder:
      return DOR::LoadStringW(u"FileLinkOpenFileDir"_s);
    default:
      return {};
  }
}

}  // namespace

UINT BoxMenus::Show(CWnd& owner, UINT message, WPARAM withObject, LPARAM object, CChatRichEdit* view,
                    CChatRichEdit* input) {
  const bool inputBox = message == kMsgInputMenu;
  CChatRichEdit* box = inputBox ? input : view;
  QTextEdit* edit = box ? box->GetTextEdit() : nullptr;
  if (!edit) return 0;
  m_box = inputBox ? kInputBoxMenu : kViewMenu;
  // The object is kept past the end of the menu, since AddFace and OpenLinkedFile query it when
  // the command runs. Opening a menu without an object clears the earlier one.
  m_object = ComPtr<IUnknown>(withObject ? reinterpret_cast<IUnknown*>(object) : nullptr);
  box->SetFocus();
  const bool noSelection = !edit->textCursor().hasSelection();
  const bool empty = edit->document()->isEmpty();
  // Rich content on the clipboard counts as well as what the text editor itself can paste.
  const bool canPaste = edit->canPaste() || RichEditCanPasteRich();
  BOOL faces = FALSE;
  const auto settings = FindService<ITalkpaneSetting>(m_services);
  std::vector<UINT> entries;
  if (inputBox) {
    // The plain input menu holds the face shortcut item, whose check mark comes from the settings,
    // so it is not opened without them. The menu for an object has no such item and opens anyway.
    if (!settings && !withObject) return 0;
    if (settings) (void)settings->GetFaceCfg(&faces);
    if (withObject)
      entries = {kMenuCut, kMenuCopy, kMenuPaste, kMenuSelectAll, kMenuSaveAs, kMenuAddFace, kMenuFont};
    else
      entries = {kMenuCut, kMenuCopy, kMenuPaste, kMenuSelectAll, kMenuFont, kMenuFaceShortcuts};
  } else {
    ComPtr<IRichFileLink> fileLink;
    // Asking for the file link interface tells a linked file from other objects. It is tried
    // first, because a file link also counts as an object and would otherwise get the picture
    // entries.
    if (m_object) (void)m_object->QueryInterface(uuidof<IRichFileLink>(), reinterpret_cast<void**>(fileLink.Put()));
    if (fileLink)
      entries = {kMenuOpenFile, kMenuOpenFolder};
    else if (withObject)
      entries = {kMenuCopy, kMenuSelectAll, kMenuSaveAs, kMenuAddFace, kMenuClear};
    else
      entries = {kMenuCopy, kMenuSelectAll, kMenuClear};
  }
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  for (UINT id : entries) {
    UINT flags = MF_STRING;
    // Cut and copy need a selection. Select all is greyed for an empty input box but not for an
    // empty view.
    if ((id == kMenuCut || id == kMenuCopy) && noSelection) flags |= MF_GRAYED;
    if (id == kMenuSelectAll && inputBox && empty) flags |= MF_GRAYED;
    if (id == kMenuPaste && !canPaste) flags |= MF_GRAYED;
    if (id == kMenuFaceShortcuts && faces) flags |= MF_CHECKED;
    (void)menu.AppendODMenu(flags, new CMenuXPText(id, MenuText(id)));
  }
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  // TPM_RETURNCMD makes the call answer the chosen id instead of posting WM_COMMAND, so the caller
  // has to pass the id on.
  return *menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, &owner);
}

bool BoxMenus::Command(UINT id, CChatRichEdit* view, CChatRichEdit* input) {
  // Anything but the view's id means the input box, including the 0 that m_box holds before the
  // first menu.
  CChatRichEdit* box = m_box == kViewMenu ? view : input;
  QTextEdit* edit = box ? box->GetTextEdit() : nullptr;
  switch (id) {
    case kMenuCut:
      if (box) box->SendMessage(WM_CUT);
      return true;
    case kMenuCopy:
      if (box) box->SendMessage(WM_COPY);
      return true;
    case kMenuPaste:
      // Paste goes to the input box whatever box the last menu was on, so the view's content
      // cannot be changed this way.
      if (input) input->SendMessage(WM_PASTE);
      return true;
    case kMenuSelectAll:
      if (edit) edit->selectAll();
      return true;
    case kMenuClear:
      // Clearing concerns the message view alone. The objects are cleared while the text still
      // holds them, and the document is emptied last.
      if (view && view->GetTextEdit()) {
        view->GetTextEdit()->selectAll();
        RichEditClearObjects(*view);
        view->GetTextEdit()->clear();
      }
      return true;
    case kMenuFaceShortcuts:
      if (const auto settings = FindService<ITalkpaneSetting>(m_services)) {
        // The setting is read again at this point and its opposite stored; if reading leaves the
        // value FALSE, the shortcuts are switched on.
        BOOL faces = FALSE;
        (void)settings->GetFaceCfg(&faces);
        (void)settings->SetFaceCfg(!faces);
      }
      return true;
    case kMenuSaveAs:
      if (box) RichEditSavePictureAs(*box);
      return true;
    case kMenuAddFace:
      AddFace();
      return true;
    case kMenuOpenFile:
    case kMenuOpenFolder:
      OpenLinkedFile(id);
      return true;
    default:
      return false;
  }
}

void BoxMenus::AddFace() {
  const auto faces = FindService<ICustomFaceMgr>(m_services);
  if (!m_object || !faces) return;
  QString path;
  ComPtr<IRichSysFace> face;
  ComPtr<IRichPicObj> picture;
  // A system face is tried before a picture, since the two find their file differently: face index
  // 5 becomes Face\5.gif in the skin, while a picture gives its own path. An object that is
  // neither leaves the path empty, and no dialog opens.
  if (SUCCEEDED(m_object->QueryInterface(uuidof<IRichSysFace>(), reinterpret_cast<void**>(face.Put()))) && face) {
    LONG index = 0;
    (void)face->GetFaceIndex(&index);
    path = lookkit::SkinPath(u"Face\\%1.gif"_s.arg(index));
  } else if (SUCCEEDED(m_object->QueryInterface(uuidof<IRichPicObj>(), reinterpret_cast<void**>(picture.Put()))) &&
             picture) {
    BStr file;
    (void)picture->GetFilePath(file.Put());
    path = StorageBase::File::ConvertToPureFile(file.ToQString());
  }
  if (!path.isEmpty()) (void)faces->ShowAddFaceDialog(BStr(path).get());
}

void BoxMenus::OpenLinkedFile(UINT id) {
  ComPtr<IRichFileLink> link;
  // The object may be absent or of another kind, so the link is asked for again here; without it
  // the command does nothing.
  if (!m_object || FAILED(m_object->QueryInterface(uuidof<IRichFileLink>(), reinterpret_cast<void**>(link.Put()))) ||
      !link)
    return;
  BStr file;
  if (FAILED(link->GetFile(file.Put()))) return;
  if (id == kMenuOpenFile)
    (void)port::ui::InstalledFileOpener().OpenFile(file.ToQString());
  else
    (void)port::ui::InstalledFileOpener().ShowInFolder(file.ToQString());
}

}  // namespace talkpane
