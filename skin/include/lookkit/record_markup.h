// The markup of stored messages shown in a web view: day texts, font styles, texts with their
// links and a message's parts. Every stored text is HTML-escaped; a link's target is the
// address found in the text, percent-encoded; styles carry only numbers and a cleaned font
// family. The record pages' anchors carry a click-protocol URL ending in the record id.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class QDateTime;
struct IIMMsgPack;

namespace lookkit::records {

inline constexpr char16_t kClickPrefix[] = u"http://records.zorvik.example/chatrecords.html?optype=";
inline constexpr char16_t kRecordIdKey[] = u"&recordid=";

// "日期：%d-%d-%d" of a local time, without zero padding.
ZV_API QString DayText(const QDateTime& time);

// The style attribute of a message: colour (red in the low byte), family, effects (bit 0 bold,
// 1 italic, 2 underline, 3 strike-through) and size in points.
ZV_API QString FontStyle(DWORD color, BYTE effects, const QString& family, BYTE size);

// A text part: escaped, every occurrence of a nonempty keyword highlighted, and wrapped in a
// link when it holds an "http://", "ftp://" or "www." address.
ZV_API QString TextMarkup(const QString& text, const QString& keyword);
// The link target of a text: its first address token (by "http://", "ftp://", then "www.",
// the last getting "http://" before it), percent-encoded; empty without one.
ZV_API QString LinkTarget(const QString& text);

// The markup of a message's parts (texts, system faces, pictures of existing local files),
// line breaks as "<BR>".
ZV_API QString ContentMarkup(IIMMsgPack* pack, const QString& keyword);

// The skin's record page template "msgmgr/chatrecords.html" (empty when missing), whose place
// holder "aaaa" takes the records, and the address of its empty page.
ZV_API QString RecordTemplate();
ZV_API QString EmptyRecordPage();

}  // namespace lookkit::records
