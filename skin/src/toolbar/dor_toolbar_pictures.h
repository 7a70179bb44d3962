// The library's own chevron pictures for the toolbar's extend button.
#pragma once

#include <QImage>

#include "port/types.h"

class CImageList;

namespace lookkit::toolbar {

// The picture of that number (101, 102, 104 to 106); a null image when unknown.
QImage ChevronPicture(UINT id);
// Kind 0: two of 9 x 9, else three of 13 x 13. Built once per kind and kept while the program
// runs, so every toolbar may keep it.
CImageList* SharedChevronList(int kind);

}  // namespace lookkit::toolbar
