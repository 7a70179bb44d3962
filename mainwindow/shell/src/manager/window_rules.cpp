/*
 * Plain arithmetic and text parsing that touch no window; each function depends on its arguments
 * alone.
 */
#include "manager/window_rules.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace homedeck {

RECT WidenedWindowRect(const RECT& window, LONG pixels, LONG screenWidth) {
  const LONG width = window.right + pixels - window.left;
  LONG right = window.right + pixels;
  LONG left = window.left;
  if (window.right + 10 < screenWidth) {
    // With left 600, right 900, pixels 200 and a 1000 wide screen, 1110 exceeds 1000, so the
    // result spans 489 to 989, still 500 wide.
    if (screenWidth < right + 10) {
      right = screenWidth - 11;
      left = screenWidth - width - 11;
    }
  } else if (screenWidth < right) {
    right = screenWidth;
    left = screenWidth - width;
  }
  return RECT{left, window.top, right, window.bottom};
}

quintptr HandleArgument(const QStringList& arguments) {
  if (arguments.size() <= 1) return 0;
  const QRegularExpression option(u"^/handle$"_s, QRegularExpression::CaseInsensitiveOption);
  const qsizetype at = arguments.indexOf(option, 1);
  // A "/handle" that ends the command line has no number and counts as absent.
  if (at < 1 || at + 1 >= arguments.size()) return 0;
  const QString& text = arguments[at + 1];
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i < text.size() && text[i] == u'+') ++i;
  quintptr value = 0;
  // Parsing ends at the first character that is no ASCII digit: "12ab" gives 12, "ab" gives 0.
  for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80; ++i) {
    const quintptr digit = quintptr(text[i].unicode() - u'0');
    // A number too large for a handle names no window.
    if (value > (~quintptr(0) - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace homedeck
