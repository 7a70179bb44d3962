// Text helpers of the shared module library: UTF-8 and code page 936 conversions, strict
// number parsing, host:port splitting, hexadecimal text and digests of byte buffers, the
// 23-character file-name form of a 16-byte digest and GBK-to-pinyin.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/types.h"

class CBuffer;
struct IBuffer;

namespace StrUtil {

// --- UTF-8 -----------------------------------------------------------------------------
// A negative count means "up to the first NUL"; a null pointer or a count of 0 gives "".

// Decodes UTF-8; invalid sequences become U+FFFD.
QString Utf8ToWide(const char* bytes, qsizetype count);
QString Utf8ToWide(const QByteArray& bytes);
// The library's own encoder: U+0000 becomes C0 80 (the result never holds a zero byte),
// a surrogate pair four bytes, every other unit (lone surrogates too) one to three bytes.
QByteArray WideToUtf8(const char16_t* text, qsizetype count);
QByteArray WideToUtf8(const QString& text);

// --- Code page 936 and the system code page --------------------------------------------
// ASCII is copied as is; the rest goes through the code-page converter. The result is true
// when everything was ASCII or the conversion produced something.
bool AnsiToWide(QString& out, const char* bytes, qsizetype count);
bool AnsiToWide(QString& out, const QByteArray& bytes);
bool WideToAnsi(QByteArray& out, const char16_t* text, qsizetype count);
bool WideToAnsi(QByteArray& out, const QString& text);
// The system's narrow encoding (the locale's), for NUL-terminated text.
bool SystemAnsiToWide(QString& out, const char* text);

// --- Numbers ---------------------------------------------------------------------------
// "%lu".
QByteArray UIntToStrA(DWORD value);

// Strict parsers: leading white space (tab, LF, VT, FF, CR, space), an optional sign,
// digits, trailing white space, then the end of the text. `out` is 0 first and afterwards
// holds the value of the digits read (reduced to its width), even when the result is false.
// The wide decimal parsers also skip '0' characters mixed into the leading white space.
[[nodiscard]] bool StrToIntA(const char* text, LONG& out);
[[nodiscard]] bool StrToUIntA(const char* text, DWORD& out);
[[nodiscard]] bool StrToIntW(const char16_t* text, LONG& out);
[[nodiscard]] bool StrToUIntW(const char16_t* text, DWORD& out);
// Hexadecimal with an optional "0x" prefix (lower-case x only).
[[nodiscard]] bool HexStrToUIntW(const char16_t* text, DWORD& out);
[[nodiscard]] bool StrToInt64W(const char16_t* text, INT64& out);
[[nodiscard]] bool StrToIntW(const QString& text, LONG& out);
[[nodiscard]] bool StrToUIntW(const QString& text, DWORD& out);
[[nodiscard]] bool HexStrToUIntW(const QString& text, DWORD& out);
[[nodiscard]] bool StrToInt64W(const QString& text, INT64& out);

// "host:port": the host is written whenever a colon is found; true for ports 1 to 65534.
// Characters after the port's digits are ignored.
[[nodiscard]] bool SplitHostPort(const QString& text, QString& host, WORD& port);

// --- Byte buffers ----------------------------------------------------------------------
// Two upper-case digits per byte, high nibble first; an empty holder gives "".
QString BytesToHex(const CBuffer& buffer);
// Two lower-case digits per byte into `out` (emptied first); always true.
bool BytesToHexLower(QString& out, IBuffer* buffer);
// Even-length text of hex digits (either case) appended to the holder's buffer. Odd length
// or any other character gives false and writes nothing.
[[nodiscard]] bool HexToBytes(const QString& text, CBuffer& holder);
[[nodiscard]] bool AnsiHexToBytes(const char* text, CBuffer& holder);
// A new 16-byte buffer with the MD5 digest of the bytes.
CBuffer Md5(const CBuffer& buffer);
CBuffer Md5(const QByteArray& text);
// A 16-byte value as 23 characters of a 48-character alphabet that is valid in file
// names, least significant digit first; "" unless the buffer holds exactly 16 bytes.
QString HashToFileName(const CBuffer& buffer);
// The reverse (letters in either case); replaces the holder's buffer. False, writing
// nothing, for a text that is not 23 alphabet characters or a missing holder.
[[nodiscard]] bool FileNameToHash(const QString& text, CBuffer* holder);

// --- Pinyin ----------------------------------------------------------------------------
// GBK text as toneless pinyin (ü written v) for searching by the sound of names. Flags: bit 0
// whole syllables (else first letters), bit 1 "?" for a character without a reading (else
// nothing). ASCII is lower-cased; GBK rows 0xA2, 0xA3 and 0xA6 write nothing; a lead byte
// that is not followed by a trail byte is copied. Negative flags give "".
inline constexpr int kPinyinWholeSyllables = 0x1;
inline constexpr int kPinyinMarkUnknown = 0x2;
QByteArray GbkToPinyin(const QByteArray& gbk, int flags);

// --- printf-style formatting ---------------------------------------------------------
// The format is UTF-8; "%ls" takes a NUL-terminated char16_t string.
QString Format(const char* format, ...);
QByteArray FormatA(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace StrUtil
