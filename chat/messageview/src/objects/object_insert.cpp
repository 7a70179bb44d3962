// Putting objects into a view at its selection.
#include "objects/object_insert.h"

#include "objects/rich_file_link.h"
#include "objects/rich_pic_obj.h"
#include "objects/rich_sys_face.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

namespace {

// The count of pictures loaded for insertion, 1 or 0. A picture that cannot be loaded is not
// inserted, in contrast to InsertPictureHolder.
int InsertPicture(CLinkRichEdit& control, const QString& path, bool fit) {
  if (!control.GetTextEdit()) return 0;
  const ComPtr<CRichPicObj> picture = CRichPicObj::Make();
  // Given the view's site first, the picture loads within the view's budget.
  (void)picture->SetClientSite(control.ObjectSite());
  const BStr file(path);
  if (FAILED(picture->LoadPicture(file.get(), fit ? TRUE : FALSE))) return 0;
  (void)control.InsertObject(picture.get(), kRichObjectKindPicture, -1, path);
  return 1;
}

// The view binds the face to its own object site as it inserts it.
HRESULT InsertFace(CLinkRichEdit& control, LONG index, bool fit) {
  if (!control.GetTextEdit()) return E_FAIL;
  ComPtr<IRichOleObject> object;
  if (!CreateRichSysFace(object.Put(), nullptr)) return E_OUTOFMEMORY;
  // The object is made through its general interface, but the index is set through IRichSysFace.
  // Both pointers hold a reference to the same object and release it on every early return.
  ComPtr<IRichSysFace> face;
  if (FAILED(object->QueryInterface(uuidof<IRichSysFace>(), face.PutVoid())) || !face) return E_NOINTERFACE;
  // The index is set before the insertion, so a refused index leaves the view unchanged.
  if (const HRESULT hr = fit ? face->SetFaceIndexFit(index) : face->SetFaceIndex(index); FAILED(hr)) return hr;
  return control.InsertObject(object.get(), kRichObjectKindFace, index, {}) ? S_OK : E_FAIL;
}

}  // namespace

namespace richedit {

// The result of loading is ignored on purpose of keeping the place, and null also comes back when
// the view refuses the object. The pointer carries no reference for the caller, who must take one
// to keep the object longer than the view does.
IRichOleObject* InsertPictureHolder(CLinkRichEdit& control, const QString& path) {
  if (!control.GetTextEdit()) return nullptr;
  const ComPtr<CRichPicObj> picture = CRichPicObj::Make();
  (void)picture->SetClientSite(control.ObjectSite());
  const BStr file(path);
  (void)picture->LoadPicture(file.get(), FALSE);
  if (!control.InsertObject(picture.get(), kRichObjectKindPicture, -1, path)) return nullptr;
  return picture.get();
}

// A path that SetFile refuses is not inserted, and its error code goes back to the caller. The -1
// fills the place of the face index, which only faces have.
HRESULT InsertFileLinkObject(CLinkRichEdit& control, const QString& path, bool openable) {
  if (!control.GetTextEdit()) return E_FAIL;
  const ComPtr<CRichFileLink> link = CRichFileLink::Make();
  link->SetOpenable(openable);
  const BStr file(path);
  if (const HRESULT hr = link->SetFile(file.get()); FAILED(hr)) return hr;
  return control.InsertObject(link.get(), kRichObjectKindFile, -1, path) ? S_OK : E_FAIL;
}

}  // namespace richedit

// The two picture functions differ only in the fit flag, which goes on to LoadPicture.
int RichEditInsertPicture(CLinkRichEdit& control, const QString& path) { return InsertPicture(control, path, false); }
int RichEditInsertPictureFit(CLinkRichEdit& control, const QString& path) { return InsertPicture(control, path, true); }
HRESULT RichEditInsertSysFace(CLinkRichEdit& control, LONG faceIndex) { return InsertFace(control, faceIndex, false); }
HRESULT RichEditInsertSysFaceFit(CLinkRichEdit& control, LONG faceIndex) {
  return InsertFace(control, faceIndex, true);
}

// File links inserted this way can be opened; InsertFileLinkObject lets the caller choose.
HRESULT RichEditInsertFileLink(CLinkRichEdit& control, const QString& path) {
  return richedit::InsertFileLinkObject(control, path, true);
}
