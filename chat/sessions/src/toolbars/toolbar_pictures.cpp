/*
 * Builds the image lists of the chat toolbars from skin files. Buttons refer to pictures by
 * position, so the order of names decides which button shows what.
 */
#include "toolbars/toolbar_pictures.h"

#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {
// Device-dependent colour with a mask.
constexpr UINT kListFlags = 255;
}  // namespace

QString ChatSkinPath(const QString& name) { return lookkit::SkinPath(u"Chat\\"_s + name); }

std::unique_ptr<CImageList> NewToolImageList(int cx, int cy, int initial) {
  auto list = std::make_unique<CImageList>();
  list->Create(cx, cy, kListFlags, initial, 1);
  return list;
}

void AddChatPictures(CImageList& list, const std::vector<QString>& names) {
  for (const QString& name : names) {
    CBitmap bitmap;
    if (bitmap.LoadFromFile(ChatSkinPath(name))) (void)list.Add(&bitmap, kKeyColour);
  }
}

// Pictures behind the dropped one move down: without index 2, a list of five keeps 0 and 1, and 3
// and 4 become 2 and 3. An index outside the list drops nothing.
std::unique_ptr<CImageList> CopyWithoutPicture(const CImageList& list, int index) {
  const CSize size = list.GetImageSize();
  auto copy = NewToolImageList(size.cx, size.cy, list.GetImageCount());
  for (int i = 0; i < list.GetImageCount(); ++i)
    if (i != index) (void)copy->Add(list.GetImage(i), kKeyColour);
  return copy;
}

}  // namespace talkpane
