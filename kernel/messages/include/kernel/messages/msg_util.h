// Kernel's message helpers: the message body that carries a message pack on the wire
// (big-endian, UTF-8), its splitting into pieces, picture preparation, links in text, fonts,
// message times, pack cloning and plain text, and writing messages into the history.
#pragma once

#include <vector>

#include <QString>

#include "port/bstr.h"
#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CBuffer;
struct IBaseArray;
struct IBaseData;
struct IIMMsgImage;
struct IIMMsgPack;

// The rich-edit character format the chat windows pass as a font.
struct CHARFORMATW {
  UINT cbSize = sizeof(CHARFORMATW);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char16_t szFaceName[32] = {};
};
// The extended format the chat settings keep per user (116 bytes, as rich edits lay it out).
struct CHARFORMAT2W {
  UINT cbSize = sizeof(CHARFORMAT2W);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char16_t szFaceName[32] = {};
  WORD wWeight = 0;
  SHORT sSpacing = 0;
  COLORREF crBackColor = 0;
  DWORD lcid = 0;
  DWORD dwReserved = 0;
  SHORT sStyle = 0;
  WORD wKerning = 0;
  BYTE bUnderlineType = 0;
  BYTE bAnimation = 0;
  BYTE bRevAuthor = 0;
  BYTE bReserved1 = 0;
};
static_assert(sizeof(CHARFORMAT2W) == 116);

// Which members of a character format are valid (dwMask).
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD CFM_COLOR = 0x40000000;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_OFFSET = 0x10000000;
inline constexpr DWORD CFM_CHARSET = 0x08000000;
inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFM_PROTECTED = 0x00000010;
inline constexpr DWORD CFM_LINK = 0x00000020;
inline constexpr DWORD CFM_BOLD_ITALIC_UNDERLINE = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
// Effects (dwEffects), each valid under the mask bit of the same value.
inline constexpr DWORD CFE_BOLD = 0x00000001;
inline constexpr DWORD CFE_ITALIC = 0x00000002;
inline constexpr DWORD CFE_UNDERLINE = 0x00000004;
inline constexpr DWORD CFE_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFE_PROTECTED = 0x00000010;
inline constexpr DWORD CFE_LINK = 0x00000020;
inline constexpr DWORD CFE_AUTOCOLOR = 0x40000000;  // the text colour is the system's (under CFM_COLOR)

// The input font of a user who has chosen none: 10-point black "宋体", protected.
constexpr CHARFORMAT2W DefaultChatCharFormat() {
  CHARFORMAT2W format;
  format.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                  CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
  format.dwEffects = CFE_PROTECTED;
  format.yHeight = 200;
  format.szFaceName[0] = u'宋';
  format.szFaceName[1] = u'体';
  return format;
}

// The key of a text part's link attribute; its record holds "strLinkHttp".
inline constexpr GUID kLinkAttribute = "{4D26DF00-33A5-4855-B312-763C7AC5698F}"_guid;

namespace MsgUtil {

// Flags of CloneMsgPack and SplitTextLinks.
inline constexpr DWORD kKeepLinksWhole = 0x1;  // a link part is not merged with text
inline constexpr DWORD kDropText = 0x2;        // plain text is dropped
inline constexpr DWORD kLinksAsText = 0x8;     // links stay plain text

inline constexpr DWORD kSplitLimit = 1400;
inline constexpr DWORD kSplitLimitShort = 550;
inline constexpr DWORD kMaxBodySize = 1048576;

// --- message body ----------------------------------------------------------------------
// 1 on success, 0 on failure; the body buffer is emptied first.
ZV_TEST_API BOOL EncodeMsgBody(IIMMsgPack* pack, CBuffer& body);
// The form with picture descriptors (group and discussion messages).
ZV_TEST_API BOOL EncodeMsgBodyEx(IIMMsgPack* pack, CBuffer& body, IBaseArray* descriptors);
ZV_API BOOL DecodeMsgBody(const CBuffer& body, IIMMsgPack* pack);
// The buffer carries a 10-byte prefix before the body; one descriptor per picture is
// appended to `descriptors`.
ZV_API BOOL DecodeMsgBodyEx(const CBuffer& buffer, IIMMsgPack* pack, IBaseArray* descriptors);
// Pieces of at most `limit` bytes of elements each; a body within the limit is its own only
// piece.
ZV_API BOOL SplitMsgBody(const CBuffer& body, std::vector<CBuffer>& pieces);
ZV_API BOOL SplitMsgBodyShort(const CBuffer& body, std::vector<CBuffer>& pieces);
// Whether PrepareImageFile also takes pictures other than BMP, JPG and GIF files.
enum class OtherPictureFiles { kRefused, kCopied };
// Copies (or converts) the picture into "UserDataImage:" under its content name. With
// kCopied, a file of another plain extension is copied under that extension.
BOOL PrepareImageFile(IIMMsgImage* image, OtherPictureFiles others = OtherPictureFiles::kRefused);

// Plain text segments of SplitTextLinks go to the hook instead of becoming text parts.
using TextSegmentHook = void (*)(IIMMsgPack* pack, const char16_t* text, qsizetype length, DWORD flags);
TextSegmentHook SetTextSegmentHook(TextSegmentHook hook);
// The length of the link at the start of `text` (0 when there is none); `terminator`
// (0 for none) ends the text.
ZV_TEST_API qsizetype FindLink(const char16_t* text, qsizetype length, char16_t terminator);
// Appends the text to the pack as text parts and link parts.
ZV_TEST_API void SplitTextLinks(IIMMsgPack* pack, const QString& text, DWORD flags);

// --- fonts, times, packs ---------------------------------------------------------------
ZV_API BOOL FontToData(const CHARFORMATW& font, IBaseData** data);
ZV_API BOOL DataToFont(IBaseData* data, CHARFORMATW& font);
ZV_API void SetMsgTime(IIMMsgPack* pack, INT64 time);
ZV_API INT64 GetMsgTime(IIMMsgPack* pack);
ZV_TEST_API DWORD GetMsgRandom(IIMMsgPack* pack);
ZV_API bool IsOldMsg(IIMMsgPack* pack);
ZV_API bool CreateMsgPack(IIMMsgPack** pack);
// Replaces *target (which may hold the source) by a copy rebuilt part by part.
ZV_API void CloneMsgPack(IIMMsgPack* source, IIMMsgPack** target, DWORD flags);
// Text parts as they are, faces as "[n]", pictures as "[img]".
ZV_API void MsgPackToText(QString& text, IIMMsgPack* pack);

// --- history ---------------------------------------------------------------------------
// Writes the six record attributes; the caller's reference to `data` is consumed.
ZV_API HRESULT MakeMsgRecordInfo(IBaseData* data, DWORD sender, DWORD receiver, const QString& senderName,
                                 const QString& receiverName, BOOL selfMsg, BOOL offlineMsg);
// The history service, the contacts' names and the own Uin are looked up through `services`.
// 1 when stored, 0 otherwise.
ZV_API BOOL SaveMsgRecord(const ServiceSource& services, const QString& aspect, DWORD key, IIMMsgPack* pack,
                          IBaseData* attributes, LONG* id = nullptr);
BOOL SaveMsgRecordFor(const ServiceSource& services, const QString& aspect, DWORD receiver, DWORD sender, DWORD key,
                      IIMMsgPack* pack, IBaseData* attributes, LONG* id = nullptr);
ZV_API BOOL MakeMsgRecordInfoFromText(const ServiceSource& services, const QString& mainType, const QString& receiver,
                                      const QString& sender, const QString& key, IIMMsgPack* pack,
                                      IBaseData* attributes);
HRESULT CloseMsgRecords(const ServiceSource& services, const QString& aspect, DWORD key);
// An older body form with a trailer, cut into pieces of at most 1400 text bytes.
BOOL SplitPrefixedBody(const CBuffer& buffer, std::vector<CBuffer>& pieces, bool flag);

}  // namespace MsgUtil
