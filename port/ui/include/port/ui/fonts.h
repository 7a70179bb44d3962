// Chinese faces for the font names the windows ask for. Windows of the system name Chinese
// faces ("宋体", "微软雅黑", …) that Linux desktops do not have, and fontconfig picks the
// glyph forms of a CJK fallback by the user's locale (Japanese forms outside Chinese
// locales). Every such name, and the fallback of every other face, becomes the Simplified
// Chinese face fontconfig matches for the language zh-cn, whatever the locale.
#pragma once

#include <QString>

#include "port/visibility.h"

namespace port::ui {

// The family fontconfig matches for sans-serif text in Simplified Chinese; empty when no
// installed face covers that language.
ZV_API QString SimplifiedChineseFamily();
// Maps the Chinese face names to that family and adds it as the first fallback of the
// application's default face. Runs once; fonts made by CFont run it themselves.
void InstallChineseFonts();
// Makes that family the first fallback of `family` for the characters it lacks (CFont does
// this for every face it is asked for), so Chinese text in a Latin face takes the Simplified
// forms too.
void AddChineseFallback(const QString& family);

}  // namespace port::ui
