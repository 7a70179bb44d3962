// GBK text as pinyin, for searching names by their sound.
#include "pinyin_table.h"
#include "shared/str_util.h"

namespace StrUtil {
namespace {

constexpr unsigned kFirstDoubleByte = 0x81;
// Enclosed numbers, full-width ASCII and Greek letters: no output.
constexpr bool IsSilentRow(unsigned lead) { return lead == 0xA2 || lead == 0xA3 || lead == 0xA6; }

unsigned ReadingOf(unsigned lead, unsigned trail) {
  const unsigned leadIndex = lead - pinyin::kFirstLead;
  const unsigned column = trail - pinyin::kFirstTrail;
  if (leadIndex >= unsigned(pinyin::kLeads) || column >= unsigned(pinyin::kColumns)) return 0;
  const unsigned row = pinyin::kRowOfLead[leadIndex];
  return row == pinyin::kUnusedRow ? 0 : pinyin::kReadings[row][column];
}

}  // namespace

QByteArray GbkToPinyin(const QByteArray& gbk, int flags) {
  QByteArray out;
  if (flags < 0) return out;
  const bool wholeSyllables = flags & kPinyinWholeSyllables;
  const bool markUnknown = flags & kPinyinMarkUnknown;
  const auto byteAt = [&gbk](qsizetype i) { return static_cast<unsigned char>(gbk[i]); };
  for (qsizetype i = 0; i < gbk.size();) {
    const unsigned lead = byteAt(i);
    if (lead < kFirstDoubleByte) {
      out.append(lead >= 'A' && lead <= 'Z' ? char(lead - 'A' + 'a') : char(lead));
      ++i;
      continue;
    }
    // A trail byte is 0x40 or above; anything else leaves the pair as it is.
    if (i + 1 >= gbk.size() || byteAt(i + 1) < pinyin::kFirstTrail) {
      out.append(gbk.mid(i, 2));
      i += 2;
      continue;
    }
    const unsigned trail = byteAt(i + 1);
    i += 2;
    if (IsSilentRow(lead)) continue;
    const unsigned syllable = ReadingOf(lead, trail);
    if (syllable == 0) {
      if (markUnknown) out.append('?');
      continue;
    }
    const char* text = pinyin::kSyllables[syllable - 1];
    if (wholeSyllables) {
      out.append(text);
    } else if (text[0] != 0) {
      out.append(text[0]);
    }
  }
  return out;
}

}  // namespace StrUtil
