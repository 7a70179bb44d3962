// Generates shared/src/util/pinyin_table.cpp, the data of StrUtil::GbkToPinyin: a table of
// 405 toneless syllables and one syllable number for every two-byte GBK code.
//
// Regenerate (not part of the normal build; needs libicu-dev):
//   cmake -S tools/pinyin -B /tmp/pinyin-gen -G Ninja && cmake --build /tmp/pinyin-gen
//   /tmp/pinyin-gen/gen_pinyin_table > shared/src/util/pinyin_table.cpp
//
// Each GBK code (lead 0x81..0xFE, trail 0x40..0xFE) is converted from code page 936 with
// iconv, as port::fromCp936 does; a single Han character is transliterated with ICU's
// "Han-Latin" (one reading per character), its tone marks are dropped and ü becomes v
// (except in lue and nue, which are spelled with u). Everything else has no reading (0).
//
// The syllable table keeps a fixed layout: the syllables in alphabetical order from a to zuo
// (entries 1 to 393), an empty entry 394, then ei, m, n, dia, cen, nou, jv, qv, xv, lv, nv
// (395 to 405). To fit, a few rare syllables are left out of the table (kLeftOut); their
// characters take a common alternative reading where they have one (kAlternatives) and
// otherwise have none. The program checks the layout and fails when the data of another
// ICU version does not fit it.
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uscript.h>

namespace {

constexpr int kFirstLead = 0x81;
constexpr int kLastLead = 0xFE;
constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFE;
constexpr std::size_t kSyllableCount = 405;

// The syllables after the empty entry, in this order.
const std::vector<std::string> kTail = {"ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv"};

// Syllables with only a handful of characters, left out so that the table keeps its layout.
const std::set<std::string> kLeftOut = {"chua", "den", "eng", "fiao", "fo",   "hm",
                                        "kei",  "lo",  "nun", "rua",  "shei", "yo"};

// Characters read with a left-out syllable that have another common reading.
const std::map<UChar32, std::string> kAlternatives = {
    {0x6B3B, "xu"},  {0x6B58, "xu"},  {0x627D, "dun"},  {0x5677, "xin"}, {0x524B, "ke"},
    {0x56D6, "luo"}, {0x633C, "ruo"}, {0x8C01, "shui"}, {0x4ECF, "fu"},
};

// Entries whose numbers are fixed (1-based).
const std::vector<std::pair<std::size_t, std::string>> kFixedEntries = {{1, "a"},       {104, "guo"}, {258, "ren"},
                                                                        {376, "zhong"}, {393, "zuo"}, {394, ""}};

class Reader {
 public:
  bool open() {
    UErrorCode status = U_ZERO_ERROR;
    m_hanLatin.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    m_nfd = icu::Normalizer2::getNFDInstance(status);
    m_cp936 = iconv_open("UTF-32LE", "CP936");
    return U_SUCCESS(status) && m_hanLatin && m_nfd && m_cp936 != iconv_t(-1);
  }
  ~Reader() {
    if (m_cp936 != iconv_t(-1)) iconv_close(m_cp936);
  }

  // The one Unicode character of a two-byte code, or -1.
  UChar32 decode(int lead, int trail) {
    char in[2] = {char(lead), char(trail)};
    char32_t out[2] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    iconv(m_cp936, nullptr, nullptr, nullptr, nullptr);
    if (iconv(m_cp936, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1)) return -1;
    if (inLeft != 0 || outLeft != sizeof out - sizeof(char32_t)) return -1;
    return UChar32(out[0]);
  }

  // The toneless reading of a Han character, or "" when it has none.
  std::string reading(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    if (uscript_getScript(c, &status) != USCRIPT_HAN || U_FAILURE(status)) return {};
    icu::UnicodeString text(c);
    m_hanLatin->transliterate(text);
    const icu::UnicodeString parts = m_nfd->normalize(text, status);
    if (U_FAILURE(status)) return {};
    std::string syllable;
    for (int i = 0; i < parts.length(); ++i) {
      const char16_t unit = parts[i];
      if (unit >= 0x300 && unit <= 0x36F) {  // combining marks: tones, and the diaeresis of ü
        if (unit == 0x308 && !syllable.empty() && syllable.back() == 'u') syllable.back() = 'v';
        continue;
      }
      if (unit >= 'A' && unit <= 'Z') {
        syllable += char(unit - 'A' + 'a');
      } else if (unit >= 'a' && unit <= 'z') {
        syllable += char(unit);
      } else {
        return {};  // not transliterated, or not a plain syllable
      }
    }
    if (syllable == "lve") return "lue";
    if (syllable == "nve") return "nue";
    return syllable;
  }

 private:
  std::unique_ptr<icu::Transliterator> m_hanLatin;
  const icu::Normalizer2* m_nfd = nullptr;
  iconv_t m_cp936 = iconv_t(-1);
};

// Writes `items`, each followed by a comma, wrapped at 100 columns: either indented and spaced
// (`spaced`) or packed from the first column.
void writeWrapped(const std::vector<std::string>& items, bool spaced) {
  const std::string indent = spaced ? "    " : "";
  const std::string separator = spaced ? " " : "";
  std::string line;
  for (const std::string& item : items) {
    if (!line.empty() && line.size() + separator.size() + item.size() + 1 > 100) {
      std::printf("%s\n", line.c_str());
      line.clear();
    }
    line += (line.empty() ? indent : separator) + item + ",";
  }
  std::printf("%s\n", line.c_str());
}

// Only the rows of lead bytes with at least one reading are written; kRowOfLead maps every lead
// byte to its row, so the empty lead bytes take no room and the file repeats no block.
void writeTable(const std::vector<std::string>& syllables, const std::vector<std::uint16_t>& readings) {
  std::printf(
      "// Generated by tools/pinyin/gen_pinyin_table.cpp; do not edit (see docs/pinyin.md).\n"
      "#include \"pinyin_table.h\"\n\n"
      "// clang-format off\n"
      "namespace StrUtil::pinyin {\n\n"
      "const char kSyllables[kSyllableCount][kMaxSyllableLength + 1] = {\n");
  std::vector<std::string> quoted;
  for (const std::string& syllable : syllables) quoted.push_back("\"" + syllable + "\"");
  writeWrapped(quoted, true);

  const std::size_t columns = kLastTrail - kFirstTrail + 1;
  std::vector<std::size_t> usedLeads;
  std::vector<std::string> rowOfLead;
  for (std::size_t lead = 0; lead * columns < readings.size(); ++lead) {
    const auto first = readings.begin() + std::ptrdiff_t(lead * columns);
    if (std::all_of(first, first + std::ptrdiff_t(columns), [](std::uint16_t r) { return r == 0; })) {
      rowOfLead.push_back("kUnusedRow");
    } else {
      rowOfLead.push_back(std::to_string(usedLeads.size()));
      usedLeads.push_back(lead);
    }
  }
  std::printf("};\n\nconst std::uint8_t kRowOfLead[kLeads] = {\n");
  writeWrapped(rowOfLead, true);

  std::printf("};\n\nconst std::uint16_t kReadings[][kColumns] = {\n");
  for (const std::size_t lead : usedLeads) {
    std::printf("{  // 0x%02zX\n", kFirstLead + lead);
    std::vector<std::string> numbers;
    for (std::size_t column = 0; column < columns; ++column)
      numbers.push_back(std::to_string(readings[lead * columns + column]));
    writeWrapped(numbers, false);
    std::printf("},\n");
  }
  std::printf("};\n\n}  // namespace StrUtil::pinyin\n");
}

}  // namespace

int main() {
  Reader reader;
  if (!reader.open()) {
    std::fprintf(stderr, "cannot open ICU's Han-Latin transliterator or iconv's CP936\n");
    return 1;
  }

  // The reading of every code, as text first.
  std::vector<std::string> readingOf;
  std::set<UChar32> alternativesUsed;
  for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      const UChar32 c = reader.decode(lead, trail);
      std::string syllable = c < 0 ? std::string() : reader.reading(c);
      if (kLeftOut.count(syllable)) {
        const auto alternative = kAlternatives.find(c);
        syllable = alternative == kAlternatives.end() ? std::string() : alternative->second;
        if (!syllable.empty()) alternativesUsed.insert(c);
      }
      readingOf.push_back(syllable);
    }
  }
  if (alternativesUsed.size() != kAlternatives.size()) {
    std::fprintf(stderr, "only %zu of the %zu alternative readings were needed\n", alternativesUsed.size(),
                 kAlternatives.size());
    return 1;
  }

  std::set<std::string> alphabetical(readingOf.begin(), readingOf.end());
  alphabetical.erase(std::string());
  for (const std::string& s : kTail) alphabetical.erase(s);
  std::vector<std::string> syllables(alphabetical.begin(), alphabetical.end());
  syllables.push_back(std::string());
  syllables.insert(syllables.end(), kTail.begin(), kTail.end());

  bool fits = syllables.size() == kSyllableCount;
  for (const auto& [number, text] : kFixedEntries)
    fits = fits && number <= syllables.size() && syllables[number - 1] == text;
  if (!fits) {
    std::fprintf(stderr, "the syllables (%zu) do not fit the fixed layout; adjust kLeftOut:\n", syllables.size());
    for (std::size_t i = 0; i < syllables.size(); ++i) std::fprintf(stderr, "%zu %s\n", i + 1, syllables[i].c_str());
    return 1;
  }

  std::map<std::string, std::uint16_t> numberOf;
  for (std::size_t i = 0; i < syllables.size(); ++i)
    if (!syllables[i].empty()) numberOf[syllables[i]] = std::uint16_t(i + 1);
  std::vector<std::uint16_t> readings;
  std::size_t withReading = 0;
  for (const std::string& syllable : readingOf) {
    readings.push_back(syllable.empty() ? 0 : numberOf.at(syllable));
    if (!syllable.empty()) ++withReading;
  }
  writeTable(syllables, readings);
  std::fprintf(stderr, "%zu codes, %zu with a reading, %zu syllables\n", readings.size(), withReading,
               syllables.size());
  return 0;
}
