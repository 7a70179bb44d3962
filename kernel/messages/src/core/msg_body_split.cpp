// Splitting a long wire body into pieces that each carry the body's head and a run of its
// elements; a long plain text element is cut at a UTF-8 character start.
#include <list>

#include "kernel/messages/msg_util.h"
#include "msg_body_format.h"
#include "shared/buffer.h"

namespace {

using namespace msgbody;

// The size of a text element around empty text: three bytes of type and length, then three of tag
// and length. Split uses it as the overhead that a cut part adds to its text.
constexpr qsizetype kElementSlack = 6;

// The length of the UTF-8 character that starts with `lead`.
qsizetype Utf8Length(BYTE lead) {
  // A continuation byte counts as one, so a walk over malformed text still moves forward.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  return 6;
}

// "hi" becomes 01 00 05 01 00 02 followed by the two letters. The append results can be ignored
// because CutText passes parts of a text that already fitted one element.
QByteArray TextElement(const QByteArray& text) {
  QByteArray payload;
  AppendSubField(payload, 1, text);
  QByteArray element;
  AppendElement(element, kElemText, payload);
  return element;
}

// Cuts a text element made of exactly one tag-1 sub-field so that its first part carries
// less than `limit` bytes of text; false when it cannot be cut.
bool CutText(QByteArray& element, qsizetype limit, QByteArray& first) {
  if (element.size() < 6 || BYTE(element[0]) != kElemText || BYTE(element[3]) != 1) return false;
  const qsizetype payload = qsizetype(BYTE(element[1])) << 8 | BYTE(element[2]);
  const qsizetype textLength = qsizetype(BYTE(element[4])) << 8 | BYTE(element[5]);
  // The two lengths must differ by exactly the sub-field's three bytes; an element with a second
  // sub-field fails this and stays whole.
  if (payload != textLength + 3 || element.size() != payload + 3 || textLength <= limit) return false;
  const QByteArray text = element.mid(6);
  qsizetype cut = 0;
  // `cut` ends as the last character start below the limit. With three-byte characters and a limit
  // of 10 the starts are 0, 3, 6 and 9, so the cut is at 9. The index stays inside the text
  // because the limit is less than its length.
  for (qsizetype at = 0; at < limit; at += Utf8Length(BYTE(text[at]))) cut = at;
  // The first character alone reaches the limit, so no non-empty part would fit.
  if (cut == 0) return false;
  first = TextElement(text.left(cut));
  element = TextElement(text.mid(cut));
  return true;
}

BOOL Split(const CBuffer& body, qsizetype limit, std::vector<CBuffer>& pieces) {
  pieces.clear();
  const BYTE* bytes = body.GetData();
  const qsizetype size = bytes ? qsizetype(body.GetSize()) : 0;
  // A body within the limit is passed on whole and is not parsed.
  if (size <= limit) {
    pieces.push_back(body);
    return 1;
  }
  if (size <= 26) return 0;
  Reader in(bytes, size, true);
  WORD fontLength = 0, reserved = 0;
  if (!in.Take(24) || !in.ReadWord(fontLength) || !in.Take(fontLength) || !in.ReadWord(reserved) || !in.Take(reserved))
    return 0;
  // The head is 24 fixed bytes, the font with its length and the reserved block with its length. A
  // 10-byte font and an empty reserved block give 24 + 2 + 10 + 2 = 38.
  const qsizetype headSize = in.Position();
  if (size <= headSize) return 0;
  const QByteArray head(reinterpret_cast<const char*>(bytes), headSize);

  std::list<QByteArray> elements;
  const bool walked = ForEachField(in, [&](BYTE, const BYTE* payload, qsizetype length) {
    constexpr qsizetype kTypeAndLength = 3;
    // ReadField leaves the payload right after its three-byte header, so stepping back three
    // reaches the type byte. Elements of six bytes or less, such as an empty text, are dropped.
    if (kTypeAndLength + length > kElementSlack)
      elements.emplace_back(reinterpret_cast<const char*>(payload - kTypeAndLength), kTypeAndLength + length);
    return true;
  });
  if (!walked) return 0;

  // The first pass only cuts elements; the second builds the pieces. `total` counts the element
  // bytes of the current piece without its head.
  qsizetype total = 0;
  for (auto it = elements.begin(); it != elements.end();) {
    if (total + it->size() <= limit + kElementSlack) {
      total += it->size();
      ++it;
      continue;
    }
    QByteArray first;
    if (limit - total > kElementSlack && CutText(*it, limit - total, first)) {
      // Inserting into a list keeps `it` valid and still on the remainder, which is then measured
      // against an empty piece. With a limit of 700 and 100 bytes used, plain ASCII text is cut at
      // 599 bytes; its element is 605, so the piece reaches 705 and the second pass closes it.
      elements.insert(it, first);
    } else if (total == 0) {
      // The element does not fit even an empty piece and cannot be cut; going on would retry it
      // for ever.
      return 0;
    }
    total = 0;
  }

  QByteArray piece = head;
  for (const QByteArray& element : elements) {
    // The size is tested before the element is added, so a piece is closed only when what it
    // already holds is over the limit.
    if (piece.size() - headSize > limit) {
      pieces.emplace_back(piece.constData(), DWORD(piece.size()));
      piece = head;
    }
    piece.append(element);
  }
  pieces.emplace_back(piece.constData(), DWORD(piece.size()));
  return 1;
}

}  // namespace

namespace MsgUtil {

BOOL SplitMsgBody(const CBuffer& body, std::vector<CBuffer>& pieces) { return Split(body, kSplitLimit, pieces); }

BOOL SplitMsgBodyShort(const CBuffer& body, std::vector<CBuffer>& pieces) {
  return Split(body, kSplitLimitShort, pieces);
}

BOOL SplitPrefixedBody(const CBuffer& buffer, std::vector<CBuffer>& pieces, bool flag) {
  pieces.clear();
  const QByteArray bytes = buffer.ToByteArray();
  const qsizetype size = bytes.size();
  if (size == 0) return 0;
  const qsizetype trailerLength = BYTE(bytes[size - 1]);
  // The last byte gives the trailer's length, itself included, and the trailer must begin with a
  // zero byte. In a 1000-byte buffer ending in 13 the trailer starts at offset 987.
  if (trailerLength < 1 || trailerLength >= size || bytes[size - trailerLength] != 0) return 0;
  const qsizetype beforeTrailer = size - trailerLength;
  qsizetype prefix = 0;
  if (flag) {
    if (beforeTrailer < 10) return 0;
    prefix = 10;
  } else if (beforeTrailer > 39 && bytes[38] == 19 && bytes[39] == 76) {
    prefix = 40;
  }
  const QByteArray head = bytes.left(prefix);
  const QByteArray text = bytes.mid(prefix, beforeTrailer - prefix);
  const QByteArray trailer = bytes.mid(beforeTrailer);
  // Only the text is measured; the prefix and trailer come on top of the limit.
  if (text.size() <= qsizetype(kSplitLimit)) {
    pieces.push_back(buffer);
    return 1;
  }
  for (qsizetype at = 0; at < text.size();) {
    qsizetype end = at;
    while (end < text.size()) {
      // A byte with the high bit set is taken together with the next one, so a two-byte character
      // is not split. This is not the UTF-8 walk used by CutText.
      const qsizetype step = (BYTE(text[end]) & 0x80) ? 2 : 1;
      if (end + step - at > qsizetype(kSplitLimit)) break;
      end += step;
    }
    // A lone high byte at the end of the text makes the step overshoot by one.
    end = std::min(end, text.size());
    if (end == at) return 0;
    const bool last = end >= text.size();
    QByteArray piece = head + text.mid(at, end - at);
    // With `flag` the trailer goes on the last piece only; otherwise each piece repeats it.
    if (!flag || last) piece += trailer;
    pieces.emplace_back(piece.constData(), DWORD(piece.size()));
    at = end;
  }
  return 1;
}

}  // namespace MsgUtil
