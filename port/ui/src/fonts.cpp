/*
 * Finds a font family that covers Simplified Chinese and registers it with Qt as the substitute
 * for well-known Chinese face names and for the application font's families. InstallChineseFonts
 * and AddChineseFallback call each other, and the installed flag ends that recursion.
 */
#include "port/ui/fonts.h"

#include <QFont>
#include <QGuiApplication>
#include <fontconfig/fontconfig.h>

namespace port::ui {

namespace {

// The Chinese faces the windows name, with their English names.
constexpr const char16_t* kChineseFaces[] = {u"宋体",  u"新宋体",  u"黑体",    u"微软雅黑", u"楷体",
                                             u"仿宋",  u"SimSun",  u"NSimSun", u"SimHei",   u"Microsoft YaHei",
                                             u"KaiTi", u"FangSong"};

// FcFontMatch gives the nearest font even when it lacks the language, so the match counts only if
// its language set holds zh-cn exactly. Otherwise the result is empty.
QString MatchSimplifiedChinese() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  if (!pattern) return {};
  // Both substitutions have to be applied to the pattern before it is matched.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  QString family;
  FcLangSet* languages = nullptr;
  FcChar8* name = nullptr;
  if (match && FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
      FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual &&
      FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
    family = QString::fromUtf8(reinterpret_cast<const char*>(name));
  // The name belongs to the match, so it had to be copied into family before this.
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

}  // namespace

QString SimplifiedChineseFamily() {
  // Looked up once per process. An empty result is kept too.
  static const QString family = MatchSimplifiedChinese();
  return family;
}

void InstallChineseFonts() {
  static bool installed = false;
  // Without an application object the flag stays unset, so a later call can still do the work.
  if (installed || !qApp) return;
  // Set before the loops, because AddChineseFallback calls back into this function.
  installed = true;
  const QString chinese = SimplifiedChineseFamily();
  if (chinese.isEmpty()) return;
  for (const char16_t* face : kChineseFaces) QFont::insertSubstitution(QString::fromUtf16(face), chinese);
  for (const QString& family : QGuiApplication::font().families()) AddChineseFallback(family);
}

void AddChineseFallback(const QString& family) {
  InstallChineseFonts();
  const QString chinese = SimplifiedChineseFamily();
  // Qt keeps each substitute once, so asking again for a family costs nothing.
  if (!chinese.isEmpty() && !family.isEmpty() && qApp) QFont::insertSubstitution(family, chinese);
}

}  // namespace port::ui
