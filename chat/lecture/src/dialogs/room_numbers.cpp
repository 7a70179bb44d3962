/*
 * Turns text typed into number fields into clean digits or an int. KeepLeadingDigits applies
 * LeadingDigits to an edit control, while TextToNumber parses on its own and accepts the blanks
 * and sign that the filter drops.
 */
#include "dialogs/room_numbers.h"

#include <limits>

#include "port/ui/edit.h"

namespace lecture {

namespace {
constexpr qsizetype kReadLimit = 127;

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
}  // namespace

QString LeadingDigits(const QString& text) {
  if (text.startsWith(u'0')) return {};
  qsizetype end = 0;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return text.left(end);
}

void KeepLeadingDigits(CEdit& edit) {
  const QString kept = LeadingDigits(edit.GetWindowText().left(kReadLimit));
  // The comparison is with the full text, so digits beyond the read limit are cut off too.
  if (kept != edit.GetWindowText()) edit.SetWindowText(kept);
  edit.SetSel(int(kept.size()), int(kept.size()));
}

int TextToNumber(const QString& text) {
  qsizetype at = 0;
  while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  // Wider than int, so a long run of digits saturates instead of overflowing.
  long long value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = value * 10 + (text[at].unicode() - u'0');
    // Checked after each digit, so value cannot overflow before it is clamped; "-9999999999" gives
    // -2147483647.
    if (value > std::numeric_limits<int>::max()) {
      value = std::numeric_limits<int>::max();
      break;
    }
  }
  return int(negative ? -value : value);
}

}  // namespace lecture
