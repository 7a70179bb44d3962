// Assetpack: the resource library of the launcher, holding the texts loaded by number.
#include "port/module.h"

namespace {

struct Text {
  UINT id;
  const char16_t* text;
};

constexpr Text kTexts[] = {
    {100, u"OLE 初始化失败。请确保 OLE 库是正确的版本。"},
    {103, u"Windows 套接字初始化失败。"},
};

}  // namespace

// The text of a string resource, or null when there is none.
ZV_EXPORT const char16_t* AssetpackLoadString(UINT id) {
  for (const Text& t : kTexts)
    if (t.id == id) return t.text;
  return nullptr;
}
