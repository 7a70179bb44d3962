// Links in message text: where a link starts and ends, and how a text is cut into plain
// text parts and link parts when a received pack is rebuilt.
#include <atomic>

#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

// Atomic, so it can be swapped while AddText runs; AddText loads it once and then tests and calls
// that same value.
std::atomic<MsgUtil::TextSegmentHook> g_hook{nullptr};

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsPrintable(char16_t c) { return c >= 33 && c <= 126; }
bool IsNameChar(char16_t c) {
  c = Lower(c);
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// The text up to its end or the terminator.
struct Span {
  const char16_t* text;
  qsizetype length;
  // Past the end this gives 0, which none of the character tests accept, so loops over At() stop
  // by themselves.
  char16_t At(qsizetype i) const { return i < length ? text[i] : 0; }
  // The prefix must be in lower case, because only the text is folded.
  bool StartsWith(const char16_t* prefix) const {
    qsizetype i = 0;
    for (; prefix[i]; ++i)
      if (i >= length || Lower(text[i]) != prefix[i]) return false;
    return true;
  }
};

// The length of "mailto:name@domain" at the start, or 0.
qsizetype MailtoStart(const Span& s) {
  if (!s.StartsWith(u"mailto:")) return 0;
  qsizetype i = 7;
  if (!IsNameChar(s.At(i))) return 0;
  while (IsNameChar(s.At(i)) || s.At(i) == u'.') ++i;
  if (s.At(i) != u'@') return 0;
  ++i;
  const qsizetype domainStart = i;
  bool dot = false;
  while (IsNameChar(s.At(i)) || s.At(i) == u'.') {
    dot = dot || s.At(i) == u'.';
    ++i;
  }
  return (i > domainStart && dot) ? i : 0;
}

qsizetype RecognisedStart(const Span& s) {
  for (const char16_t* scheme : {u"http://", u"https://", u"ftp://", u"file://", u"ftp.", u"www."})
    if (s.StartsWith(scheme)) return qsizetype(std::char_traits<char16_t>::length(scheme));
  if (s.At(0) == u'\\' && s.At(1) == u'\\' && IsLetter(s.At(2))) return 2;
  return MailtoStart(s);
}

bool IsTrailing(char16_t c) { return QStringView(u",-.:;<>[]{}?\"'()").contains(QChar(c)); }

void AddText(IIMMsgPack* pack, const QString& text, DWORD flags) {
  if (text.isEmpty()) return;
  // An installed hook replaces adding the element, and it is not called for empty text. Links do
  // not pass through it.
  if (const MsgUtil::TextSegmentHook hook = g_hook.load()) {
    hook(pack, reinterpret_cast<const char16_t*>(text.utf16()), text.size(), flags);
    return;
  }
  ComPtr<IIMMsgText> part;
  if (SUCCEEDED(pack->AddElem(MSG_ELEM_TEXT, part.Put())) && part)
    (void)part->SetText(reinterpret_cast<LPCWSTR>(text.utf16()));
}

// A link is an ordinary text element that also carries its address in an attached record.
void AddLink(IIMMsgPack* pack, const QString& link) {
  ComPtr<IIMMsgText> part;
  ComPtr<IBaseData> record;
  if (FAILED(pack->AddElem(MSG_ELEM_TEXT, part.Put())) || !part || !BaseData::CreateData(record.Put())) return;
  (void)part->SetText(reinterpret_cast<LPCWSTR>(link.utf16()));
  (void)record->SetStr(u"strLinkHttp", BaseData::Wide(link));
  (void)part->SetExtra(&kLinkAttribute, record.get());
}

}  // namespace

namespace MsgUtil {

TextSegmentHook SetTextSegmentHook(TextSegmentHook hook) { return g_hook.exchange(hook); }

// The link must begin at `text` itself; searching for the position is up to the caller. The result
// is a length, and 0 means no link.
qsizetype FindLink(const char16_t* text, qsizetype length, char16_t terminator) {
  if (!text || length <= 0) return 0;
  qsizetype end = 0;
  while (end < length && text[end] && (terminator == 0 || text[end] != terminator)) ++end;
  const Span s{text, end};
  const qsizetype start = RecognisedStart(s);
  // A bare prefix with nothing printable after it is no link.
  if (start == 0 || !IsPrintable(s.At(start))) return 0;
  qsizetype i = start;
  while (i < s.length && IsPrintable(s.text[i])) ++i;
  while (i > 0 && IsTrailing(s.text[i - 1])) --i;
  return i >= 2 ? i : 0;
}

void SplitTextLinks(IIMMsgPack* pack, const QString& text, DWORD flags) {
  if (!pack || (flags & kDropText)) return;
  if (flags & kLinksAsText) {
    AddText(pack, text, flags);
    return;
  }
  const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype size = text.size();
  qsizetype plainStart = 0;
  qsizetype i = 0;
  while (i < size) {
    // Folded for the comparisons only; the parts are taken from the original text.
    const char16_t c = Lower(chars[i]);
    qsizetype linkStart = -1;
    qsizetype linkLength = 0;
    if (c == u'<' && i + 1 < size) {
      linkLength = FindLink(chars + i + 1, size - i - 1, u'>');
      if (linkLength > 0) {
        linkStart = i + 1;
        for (qsizetype j = linkStart; j < size; ++j) {
          // A line break before the closing bracket leaves the length found by FindLink.
          if (chars[j] == u'\r' || chars[j] == u'\n') break;
          if (chars[j] == u'>') {
            linkLength = j - linkStart;
            break;
          }
        }
      }
    } else if (c == u'\\' || c == u'f' || c == u'h' || c == u'm' || c == u'w') {
      // The branch lists the first characters of the prefixes in RecognisedStart; a new prefix
      // with another first letter must be added to both.
      linkLength = FindLink(chars + i, size - i, 0);
      if (linkLength > 0) linkStart = i;
    }
    if (linkStart < 0) {
      // `plainStart` stays put, so the characters passed over gather into one plain part.
      ++i;
      continue;
    }
    AddText(pack, text.mid(plainStart, linkStart - plainStart), flags);
    AddLink(pack, text.mid(linkStart, linkLength));
    // Scanning resumes right behind the link, so its own characters are not examined again.
    i = plainStart = linkStart + linkLength;
  }
  // Empty when the text ends with a link, in which case AddText adds nothing.
  AddText(pack, text.mid(plainStart), flags);
}

}  // namespace MsgUtil
