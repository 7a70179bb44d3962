// What the chat and lecture windows do with their rich text views: turn the input box into a
// message pack, append messages, lines, links and objects to the message view, paste and save
// pictures, and release the objects. The in-text objects answer the interfaces below.
#pragma once

#include <QString>

#include "port/bstr.h"
#include "port/com.h"
#include "shared/service_source.h"
#include "talkpane/messageview/rich_objects.h"

class CChatRichEdit;
class CLinkRichEdit;
class QImage;
struct CHARFORMATW;
struct IBaseData;
struct IIMMsgPack;

// --- Results of RichEditGetMsgPack ------------------------------------------------------
inline constexpr SHORT kRichEditPackBuilt = -10000;
inline constexpr SHORT kRichEditEmpty = -10001;
inline constexpr SHORT kRichEditTooLong = -10002;         // more than 4500 characters
inline constexpr SHORT kRichEditPictureMissing = -10003;  // pictures missing, nothing built
inline constexpr SHORT kRichEditNoObjects = -10004;       // the control has no object support

// The colour of notice lines, RGB(200, 46, 56).
inline constexpr COLORREF kRichEditNoticeColour = 0x382EC8;

// --- Link kinds ---------------------------------------------------------------------------
inline constexpr GUID kRichLinkMember = "{2FD17C83-D42E-4A9E-871F-E397521BCDF0}"_guid;  // key: the Uin
inline constexpr GUID kRichLinkGroup = "{ED030633-393C-4471-9470-8F85CD434C2B}"_guid;   // key: the number
inline constexpr GUID kRichLinkStock = "{41E42BAA-E221-4F36-9B97-8FBBE2F3DED0}"_guid;   // key: the stock id
inline constexpr GUID kRichLinkFile = "{606F2A3D-1B78-4BD6-B9CD-7BD8CE7C2F67}"_guid;
inline constexpr GUID kRichLinkSettings = "{6C347037-1DD7-45F8-9CE2-3B0318848299}"_guid;
// A file link's record with this local attribute set (never sent) opens its file; a file
// link that came with a message is only shown.
inline constexpr char16_t kRichLinkLocalFile[] = u"@bLocalFile";
inline constexpr GUID kRichLinkWeb = "{4D26DF00-33A5-4855-B312-763C7AC5698F}"_guid;  // key: the address

// --- Input box to message pack ------------------------------------------------------------
// Builds a pack of the content (text runs, faces, pictures whose file exists) with `font` and
// the current time; answers one of the results above (a pack only with kRichEditPackBuilt).
ZV_TEST_API SHORT RichEditGetMsgPack(CLinkRichEdit& control, IIMMsgPack** pack, const CHARFORMATW& font);
// The control's default format: size, colour, face, character set, bold, italic, underline.
ZV_TEST_API void RichEditGetDefaultFont(CLinkRichEdit& control, CHARFORMATW* font);
// Turns typed face shortcuts in `text` into faces of the emoticon store `services` finds.
ZV_TEST_API void RichEditReplaceFaceShortcuts(const ServiceSource& services, CLinkRichEdit& control,
                                              const QString& text, LONG caret);

// --- Appending to the message view --------------------------------------------------------
// Appends the pack under "iMsgPack" at the end; E_NOINTERFACE without data.
ZV_TEST_API HRESULT RichEditAppendMsgPack(CLinkRichEdit& control, IBaseData* data);
// A line of system text in 10-point "宋体" and the colour, indented.
ZV_TEST_API void RichEditAppendParagraph(CLinkRichEdit& control, const QString& text, COLORREF colour);
struct ColoredText {
  QString text;
  COLORREF colour = 0;
};
ZV_TEST_API void RichEditAppendColoredText(const ColoredText& line, CLinkRichEdit& control);
ZV_TEST_API void RichEditAppendNoticeText(const QString& text, CLinkRichEdit& control);
// Message text in the format; `keepParagraph` continues the current paragraph.
ZV_TEST_API void RichEditAppendFormattedText(CLinkRichEdit& control, const QString& text, const CHARFORMATW& format,
                                             BOOL keepParagraph);
// Appends `text` as a link of `kind` whose key is `key` in decimal.
ZV_TEST_API void RichEditAppendLink(CLinkRichEdit& control, const QString& text, LONG key, LONG number, REFGUID kind);
// Appends `text` as a link of `kind` with the key text; its ordinal is the count of links so far.
ZV_TEST_API void RichEditAppendLinkText(CLinkRichEdit& control, const QString& text, const QString& key, LONG number,
                                        REFGUID kind);
// Appends a file link whose record is `data` ("strFileFolder", "strFileSelect").
ZV_TEST_API void RichEditAppendFileLink(CLinkRichEdit& control, const QString& text, LONG ordinal, REFGUID kind,
                                        IBaseData* data);
// Marks the characters start…end as a web-address link.
ZV_TEST_API void RichEditMarkUrlLink(CLinkRichEdit& control, LONG start, LONG end);
// The market type and code of the stock under `key`; E_FAIL (record unchanged) when the
// stock reference `services` finds has none.
struct StockKeyRecord {
  DWORD marketType = 0;
  QString code;
};
ZV_TEST_API HRESULT LookupStockByKey(const ServiceSource& services, DWORD key, StockKeyRecord* record);

// --- Objects at the caret -----------------------------------------------------------------
// 1 when the picture was loaded, else 0.
ZV_TEST_API int RichEditInsertPicture(CLinkRichEdit& control, const QString& path);
ZV_TEST_API HRESULT RichEditInsertSysFace(CLinkRichEdit& control, LONG faceIndex);
ZV_TEST_API HRESULT RichEditInsertFileLink(CLinkRichEdit& control, const QString& path);
// The same, fitted into 96 × 96 pixels (the emoticon dialogs).
ZV_TEST_API int RichEditInsertPictureFit(CLinkRichEdit& control, const QString& path);
ZV_TEST_API HRESULT RichEditInsertSysFaceFit(CLinkRichEdit& control, LONG faceIndex);
// A picture still on its way: the null id shows the failed picture; another id shows the
// arriving picture until RichEditReplacePlaceholder puts the real one in its place.
ZV_TEST_API int RichEditInsertPicturePlaceholder(CChatRichEdit& control, const QString& path, REFGUID pictureId);
// E_FAIL for an unknown id.
ZV_TEST_API HRESULT RichEditReplacePlaceholder(CChatRichEdit& control, REFGUID pictureId);

// --- Clipboard, saving, clearing ----------------------------------------------------------
// Copies the selection: the chat's own rich format when it holds pictures or faces, else
// plain text.
ZV_TEST_API void RichEditCopyRich(CLinkRichEdit& control);
// The rich format of the characters start…end (end -1 with start 0: all); false for an
// empty range. `hasObjects` tells whether a picture or face is in it.
ZV_TEST_API bool WriteRichEditFormat(QString& text, LONG start, LONG end, CLinkRichEdit& control, bool& hasObjects);
// Inserts the content of a rich-format text at the selection; false when it does not parse
// or its root is wrong.
ZV_TEST_API bool ReadRichEditFormat(CLinkRichEdit& control, const QString& text);
// Pastes the clipboard's rich format, else its bitmap; 1 when one of them was there.
ZV_TEST_API int RichEditPaste(CLinkRichEdit& control);
// Inserts the clipboard's bitmap as a picture at the caret; 1 when there was one, else 0.
ZV_TEST_API int RichEditPasteBitmap(CLinkRichEdit& control);
// Whether the clipboard holds the chat's own rich format.
ZV_TEST_API bool RichEditCanPasteRich();
// Saves the file of the selected picture or face under a name the user chooses.
ZV_TEST_API void RichEditSavePictureAs(CLinkRichEdit& control);
// Releases every object's pictures and animation, then deletes the selection (select all
// first to empty the control).
ZV_TEST_API void RichEditClearObjects(CLinkRichEdit& control);
