/*
 * Works out the growing waits between attempts and formats the tip's text.
 */
#include "reconnect/reconnect_text.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

constexpr qsizetype kTipLineLength = 18;

}  // namespace

// Index 0 gives 60 seconds; 29 and above give 1800.
UINT WaitSeconds(UINT index) { return (std::min(index, kWaitSteps - 1) + 1) * 60; }

UINT NextWaitIndex(UINT index) { return std::min(index + 1, kWaitSteps - 1); }

QString CountdownText(const QString& format, UINT seconds) {
  // 75 seconds become 01:15.
  const QString time = u"%1:%2"_s.arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
  return QString(format).replace(u"_DELAY_TIME"_s, time);
}

// The break ignores word boundaries.
QString TipLines(const QString& text) {
  if (text.size() <= kTipLineLength) return text;
  return text.left(kTipLineLength) + u"\r\n"_s + text.mid(kTipLineLength);
}

}  // namespace notibar
