// The rich-edit character format beside Qt's text format: what each mask bit carries over,
// colour byte order, sizes in twips, and what a round trip keeps of the rich edit's own bits.
#include <gtest/gtest.h>

#include <string_view>
#include <tuple>

#include <QColor>
#include <QFont>
#include <QStringList>

#include "kernel/messages/char_format.h"

namespace {

using namespace Qt::StringLiterals;

// Member by member: the structure has padding.
bool SameFormat(const CHARFORMAT2W& a, const CHARFORMAT2W& b) {
  // std::tie keeps references, so nothing is copied, and both formats outlive the comparison. A
  // member added to the structure goes unchecked until it is listed here.
  const auto members = [](const CHARFORMAT2W& f) {
    return std::tie(f.cbSize, f.dwMask, f.dwEffects, f.yHeight, f.yOffset, f.crTextColor, f.bCharSet, f.bPitchAndFamily,
                    f.wWeight, f.sSpacing, f.crBackColor, f.lcid, f.dwReserved, f.sStyle, f.wKerning, f.bUnderlineType,
                    f.bAnimation, f.bRevAuthor, f.bReserved1);
  };
  // Face names are compared up to their terminator, so leftovers behind it do not count. Inside
  // the tuple the two arrays would compare by address and never match.
  return members(a) == members(b) && std::u16string_view(a.szFaceName) == std::u16string_view(b.szFaceName);
}

TEST(CharFormat, DefaultFormatIsTenPointBlackSongTi) {
  const CHARFORMAT2W format = DefaultChatCharFormat();
  EXPECT_EQ(format.cbSize, 116u);
  EXPECT_EQ(format.dwMask, 0xF800003Fu);
  // 16 is the protection effect alone, which the last test of this group relies on when it expects
  // CFE_PROTECTED to remain.
  EXPECT_EQ(format.dwEffects, 16u);

  const QTextCharFormat text = MsgUtil::ToTextCharFormat(format);
  EXPECT_EQ(text.fontFamilies().toStringList(), QStringList{u"宋体"_s});
  // Heights are in twips, twenty to a point: the default 200 gives 10.0.
  EXPECT_EQ(text.fontPointSize(), 10.0);
  EXPECT_EQ(text.foreground().color(), QColor(Qt::black));
  EXPECT_EQ(text.fontWeight(), QFont::Normal);
  EXPECT_FALSE(text.fontItalic());
  EXPECT_FALSE(text.fontUnderline());
  EXPECT_FALSE(text.fontStrikeOut());

  // Back over itself: the protection, offset and character-set bits survive untouched.
  EXPECT_TRUE(SameFormat(MsgUtil::FromTextCharFormat(text, format), format));
}

struct RoundTrip {
  const char* name;
  DWORD effects;
  LONG twips;
  COLORREF color;
  QColor qtColor;
};

TEST(CharFormat, EffectsSizesAndColoursSurviveARoundTrip) {
  // Colours hold red in the lowest byte, so 0x4080C0 is red C0, green 80, blue 40. The height 210
  // is 10.5 points, which rounding to whole points would not bring back as 210.
  const RoundTrip cases[] = {
      {"bold", CFE_BOLD, 200, 0x000000, Qt::black},
      {"italic and underline", CFE_ITALIC | CFE_UNDERLINE, 240, 0x0000FF, QColor(255, 0, 0)},
      {"strike-out", CFE_STRIKEOUT, 180, 0xFF0000, QColor(0, 0, 255)},
      {"all four, odd size", CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT, 210, 0x4080C0,
       QColor(0xC0, 0x80, 0x40)},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    CHARFORMAT2W format = DefaultChatCharFormat();
    // The effects are added to the default's protection bit while the mask stays as it is, so the
    // default mask must already cover all four.
    format.dwEffects |= c.effects;
    format.yHeight = c.twips;
    format.crTextColor = c.color;
    const QTextCharFormat text = MsgUtil::ToTextCharFormat(format);
    EXPECT_EQ(text.foreground().color(), c.qtColor);
    EXPECT_EQ(text.fontWeight() == QFont::Bold, bool(c.effects & CFE_BOLD));
    EXPECT_EQ(text.fontItalic(), bool(c.effects & CFE_ITALIC));
    EXPECT_EQ(text.fontUnderline(), bool(c.effects & CFE_UNDERLINE));
    EXPECT_EQ(text.fontStrikeOut(), bool(c.effects & CFE_STRIKEOUT));
    // The base is a fresh default without the case's changes, so effects, height and colour can
    // only have come back through the text format.
    EXPECT_TRUE(SameFormat(MsgUtil::FromTextCharFormat(text, DefaultChatCharFormat()), format));
  }
}

TEST(CharFormat, OnlyMaskedMembersAndRealColoursCarryOver) {
  CHARFORMAT2W format;
  format.dwMask = CFM_SIZE | CFM_COLOR;
  // The colour is masked valid, yet the automatic flag outranks it: the red set below must not
  // become a foreground brush.
  format.dwEffects = CFE_AUTOCOLOR | CFE_BOLD;  // bold is not masked valid
  format.yHeight = 280;
  format.crTextColor = 0x0000FF;
  // Three units are the two characters and their terminator. The face is not in the mask, so no
  // font family may appear.
  std::copy_n(u"黑体", 3, format.szFaceName);
  const QTextCharFormat text = MsgUtil::ToTextCharFormat(format);
  EXPECT_EQ(text.fontPointSize(), 14.0);
  EXPECT_FALSE(text.hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_FALSE(text.hasProperty(QTextFormat::FontFamilies));
  EXPECT_FALSE(text.hasProperty(QTextFormat::FontWeight));
}

TEST(CharFormat, TextFormatChangesOnlyWhatItSets) {
  CHARFORMAT2W base = DefaultChatCharFormat();
  base.dwEffects |= CFE_AUTOCOLOR | CFE_ITALIC;

  // An empty text format sets no property, so even the automatic colour and italics of the base
  // stay.
  EXPECT_TRUE(SameFormat(MsgUtil::FromTextCharFormat(QTextCharFormat(), base), base));

  QTextCharFormat text;
  text.setForeground(QColor(1, 2, 3));
  text.setFontWeight(QFont::Bold);
  text.setFontFamilies(QStringList{QString(40, u'x')});
  const CHARFORMAT2W changed = MsgUtil::FromTextCharFormat(text, base);
  EXPECT_EQ(changed.crTextColor, 0x030201u);
  // Italics stay because the text format does not mention them; bold is added.
  EXPECT_EQ(changed.dwEffects, CFE_PROTECTED | CFE_ITALIC | CFE_BOLD);  // a set colour is no longer automatic
  EXPECT_EQ(changed.yHeight, 200);
  // A face name longer than the field is cut and stays terminated.
  EXPECT_EQ(std::u16string_view(changed.szFaceName), std::u16string(31, u'x'));
}

}  // namespace
