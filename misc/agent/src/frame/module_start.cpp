/*
 * Prepares the skinned scroll bars and works out where their bitmap lies.
 */
#include "frame/module_start.h"

#include "lookkit/scroll_skin.h"
#include "port/module.h"

using namespace Qt::StringLiterals;

namespace sundrix {

QString ScrollBarSkinPath(const QString& programFolder) {
  QString folder = programFolder;
  folder.replace(u'\\', u'/');
  while (folder.endsWith(u'/')) folder.chop(1);
  // "C:\App\Bin\" has become "C:/App/Bin" here and is cut to "C:/App/". Without any slash,
  // lastIndexOf gives -1, the folder becomes empty and the result is a relative path.
  folder.truncate(folder.lastIndexOf(u'/') + 1);
  return folder + u"Skin/public/scrollbar/sbskin.bmp"_s;
}

void StartModule() {
  static bool started = false;
  if (started) return;
  started = true;
  CoolSB_InitializeApp();
  InitSkin(ScrollBarSkinPath(port::ProgramFolder()));
}

}  // namespace sundrix
