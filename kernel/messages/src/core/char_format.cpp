/*
 * Converts character formats between the rich-edit records and Qt's QTextCharFormat, and between
 * the two sizes of the record. In both directions only attributes marked as present are carried
 * over: mask bits on the record side, properties on the Qt side. Going back to a record starts
 * from a base format, so what the Qt format leaves open keeps the base's value.
 */
#include "kernel/messages/char_format.h"

#include <algorithm>

#include <QColor>
#include <QFont>
#include <QStringList>

#include "face_name.h"

namespace MsgUtil {

namespace {

// Record heights are in twentieths of a point: 240 is 12 pt, and 10.5 pt becomes 210.
constexpr int kTwipsPerPoint = 20;

QColor FromColorRef(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

// Red sits in the lowest byte and blue in the third, so red 255, green 128, blue 0 gives 0x0080FF.
COLORREF ToColorRef(const QColor& color) {
  return COLORREF(color.red()) | COLORREF(color.green()) << 8 | COLORREF(color.blue()) << 16;
}

// Sets or clears one effect and marks it valid.
void SetEffect(CHARFORMAT2W& format, DWORD bit, bool on) {
  // One bit serves for both fields because bold, italic, underline and strikeout have the same
  // value as mask and as effect.
  format.dwMask |= bit;
  format.dwEffects = on ? format.dwEffects | bit : format.dwEffects & ~bit;
}

}  // namespace

QTextCharFormat ToTextCharFormat(const CHARFORMAT2W& format) {
  QTextCharFormat text;
  const DWORD mask = format.dwMask;
  const DWORD effects = format.dwEffects;
  if (mask & CFM_FACE) text.setFontFamilies(QStringList{ReadFaceName(format.szFaceName)});
  if (mask & CFM_SIZE && format.yHeight > 0) text.setFontPointSize(double(format.yHeight) / kTwipsPerPoint);
  // With the automatic colour effect set, crTextColor does not count, so the foreground stays
  // unset and the text takes its default colour.
  if (mask & CFM_COLOR && !(effects & CFE_AUTOCOLOR)) text.setForeground(FromColorRef(format.crTextColor));
  if (mask & CFM_BOLD) text.setFontWeight(effects & CFE_BOLD ? QFont::Bold : QFont::Normal);
  if (mask & CFM_ITALIC) text.setFontItalic(effects & CFE_ITALIC);
  if (mask & CFM_UNDERLINE) text.setFontUnderline(effects & CFE_UNDERLINE);
  if (mask & CFM_STRIKEOUT) text.setFontStrikeOut(effects & CFE_STRIKEOUT);
  return text;
}

CHARFORMAT2W FromTextCharFormat(const QTextCharFormat& text, const CHARFORMAT2W& base) {
  CHARFORMAT2W format = base;
  format.cbSize = sizeof(CHARFORMAT2W);
  if (text.hasProperty(QTextFormat::FontFamilies)) {
    const QStringList families = text.fontFamilies().toStringList();
    if (!families.isEmpty()) {
      // A record has room for one face, so just the first family is kept.
      WriteFaceName(format.szFaceName, families.front());
      format.dwMask |= CFM_FACE;
    }
  }
  if (text.hasProperty(QTextFormat::FontPointSize)) {
    format.yHeight = LONG(qRound(text.fontPointSize() * kTwipsPerPoint));
    format.dwMask |= CFM_SIZE;
  }
  if (text.hasProperty(QTextFormat::ForegroundBrush)) {
    format.crTextColor = ToColorRef(text.foreground().color());
    format.dwMask |= CFM_COLOR;
    // Without this an automatic colour inherited from the base would override the colour just
    // written.
    format.dwEffects &= ~CFE_AUTOCOLOR;
  }
  // Weights from DemiBold up count as bold, so a DemiBold text reads back as Bold.
  if (text.hasProperty(QTextFormat::FontWeight)) SetEffect(format, CFE_BOLD, text.fontWeight() >= QFont::DemiBold);
  if (text.hasProperty(QTextFormat::FontItalic)) SetEffect(format, CFE_ITALIC, text.fontItalic());
  // Either property can carry the underline, so the presence of one is enough to write the effect.
  if (text.hasProperty(QTextFormat::TextUnderlineStyle) || text.hasProperty(QTextFormat::FontUnderline))
    SetEffect(format, CFE_UNDERLINE, text.fontUnderline());
  if (text.hasProperty(QTextFormat::FontStrikeOut)) SetEffect(format, CFE_STRIKEOUT, text.fontStrikeOut());
  return format;
}

namespace {

// Copies the members both records share. Those that only CHARFORMAT2W has are dropped when
// narrowing, and widening does not bring them back.
template <typename To, typename From>
To CopyCommonMembers(const From& from) {
  To to;
  to.dwMask = from.dwMask;
  to.dwEffects = from.dwEffects;
  to.yHeight = from.yHeight;
  to.yOffset = from.yOffset;
  to.crTextColor = from.crTextColor;
  to.bCharSet = from.bCharSet;
  to.bPitchAndFamily = from.bPitchAndFamily;
  std::copy(std::begin(from.szFaceName), std::end(from.szFaceName), to.szFaceName);
  return to;
}

}  // namespace

CHARFORMATW NarrowCharFormat(const CHARFORMAT2W& format) { return CopyCommonMembers<CHARFORMATW>(format); }

CHARFORMAT2W WidenCharFormat(const CHARFORMATW& format) { return CopyCommonMembers<CHARFORMAT2W>(format); }

}  // namespace MsgUtil
