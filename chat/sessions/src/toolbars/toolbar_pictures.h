// Picture lists of the chat toolbars, loaded from the skin's "Chat" folder.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/visibility.h"

class CImageList;

namespace talkpane {

// The file of the skin's "Chat" folder.
QString ChatSkinPath(const QString& name);
// A new list of images of that size.
std::unique_ptr<CImageList> NewToolImageList(int cx, int cy, int initial);
// Appends each picture; a file that does not load adds nothing, so later pictures move up.
ZV_TEST_API void AddChatPictures(CImageList& list, const std::vector<QString>& names);
// A new list of the same size holding the pictures of `list` except the one at `index`.
std::unique_ptr<CImageList> CopyWithoutPicture(const CImageList& list, int index);

}  // namespace talkpane
