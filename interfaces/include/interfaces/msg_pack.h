// Message packs: a header record (time, random number, font) and an ordered list of parts
// (text, system face, image, file), with the binary form kept by the message history.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBuffer;

// Part kinds: the type byte of a part and the argument of IIMMsgPack::AddElem.
inline constexpr BYTE MSG_ELEM_TEXT = 1;
inline constexpr BYTE MSG_ELEM_SYSFACE = 2;
inline constexpr BYTE MSG_ELEM_IMAGE = 3;
inline constexpr BYTE MSG_ELEM_FILE = 4;

struct ZV_INTERFACE IIMMsgElement : IUnknown {
  static constexpr IID iid = "{933BC5F8-6B0A-4F81-A972-C926FBD8B5C2}"_guid;
  virtual HRESULT GetType(BYTE* type) = 0;
  // Clears the part, then reads its fields from the whole buffer.
  virtual HRESULT Decode(IBuffer* buffer) = 0;
  // The byte size of the fields that Encode writes.
  virtual HRESULT GetSize(WORD* size) = 0;
  // Appends the part's fields to the buffer.
  virtual HRESULT Encode(IBuffer* buffer) = 0;
  virtual HRESULT Clear() = 0;

 protected:
  ~IIMMsgElement() = default;
};

struct ZV_INTERFACE IIMMsgText : IIMMsgElement {
  static constexpr IID iid = "{C2D410BE-3015-41C7-A605-37E576296D26}"_guid;
  virtual HRESULT GetText(BSTR* text) = 0;
  virtual HRESULT SetText(LPCWSTR text) = 0;
  // E_FAIL when the extra kind is all zero; *record is a copy of the extra record, or null.
  virtual HRESULT GetExtra(GUID* kind, IBaseData** record) = 0;
  // Keeps a reference to `record` (not a copy).
  virtual HRESULT SetExtra(const GUID* kind, IBaseData* record) = 0;

 protected:
  ~IIMMsgText() = default;
};

struct ZV_INTERFACE IIMMsgSysFace : IIMMsgElement {
  static constexpr IID iid = "{23560A5B-7BF2-4619-86BE-C56C0CB4C79F}"_guid;
  virtual HRESULT GetIndex(BYTE* index) = 0;
  // E_FAIL for 96 and above.
  virtual HRESULT SetIndex(BYTE index) = 0;

 protected:
  ~IIMMsgSysFace() = default;
};

struct ZV_INTERFACE IIMMsgImage : IIMMsgElement {
  static constexpr IID iid = "{53E60A6A-6CC6-49B6-8589-A24A2AA49ACA}"_guid;
  virtual HRESULT GetGuid(GUID* picture) = 0;
  // The picture identifier as four 32-bit words in memory order.
  virtual HRESULT SetGuid(DWORD word0, DWORD word1, DWORD word2, DWORD word3) = 0;
  virtual HRESULT GetPath(BSTR* path) = 0;
  virtual HRESULT SetPath(LPCWSTR path) = 0;
  virtual HRESULT GetText2(BSTR* text) = 0;
  virtual HRESULT SetText2(LPCWSTR text) = 0;

 protected:
  ~IIMMsgImage() = default;
};

struct ZV_INTERFACE IIMMsgFile : IIMMsgElement {
  static constexpr IID iid = "{A05EC7EE-83C6-438A-AACF-A482E63DFAF6}"_guid;
  // The 16-byte file record, carried unchanged.
  virtual HRESULT GetRecord(GUID* record) = 0;
  virtual HRESULT SetRecord(DWORD word0, DWORD word1, DWORD word2, DWORD word3) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetName(LPCWSTR name) = 0;

 protected:
  ~IIMMsgFile() = default;
};

struct ZV_INTERFACE IIMMsgPack : IUnknown {
  static constexpr IID iid = "{DBDF4A49-1870-4D12-A2E6-65E799AF0172}"_guid;
  // Replaces the whole pack by the one in the buffer; on failure the pack is left reset.
  virtual HRESULT Decode(IBuffer* buffer) = 0;
  virtual HRESULT Encode(IBuffer** buffer) = 0;
  // A fresh header record ("dwTime", "dwRandom", font defaults) and no parts.
  virtual HRESULT Reset() = 0;
  virtual HRESULT SetFont(IBaseData* font) = 0;
  // The header record itself; changes made through it change the pack.
  virtual HRESULT GetFont(IBaseData** font) = 0;
  virtual HRESULT AddElem(BYTE type, REFIID riid, void** element) = 0;
  virtual HRESULT GetElemCount(LONG* count) = 0;
  virtual HRESULT GetElemType(LONG index, BYTE* type) = 0;
  virtual HRESULT GetElem(LONG index, REFIID riid, void** element) = 0;
  virtual HRESULT RemoveElem(LONG index) = 0;

  template <typename I>
  HRESULT AddElem(BYTE type, I** element) {
    return AddElem(type, uuidof<I>(), reinterpret_cast<void**>(element));
  }
  template <typename I>
  HRESULT GetElem(LONG index, I** element) {
    return GetElem(index, uuidof<I>(), reinterpret_cast<void**>(element));
  }

 protected:
  ~IIMMsgPack() = default;
};

inline constexpr CLSID CLSID_MsgText = "{70BA020A-B155-4F42-98D1-BF32EDEE38B0}"_guid;
inline constexpr CLSID CLSID_MsgSysFace = "{6B71649C-C1A2-46A7-9F4B-333465F71A90}"_guid;
inline constexpr CLSID CLSID_MsgImage = "{22E904FA-26EA-4168-8BD5-185C364E515B}"_guid;
inline constexpr CLSID CLSID_MsgFile = "{46DCE3DE-F1EB-4316-A42D-92A056A9F89B}"_guid;
inline constexpr CLSID CLSID_MsgPack = "{B772727D-9DAE-4BDE-85CA-430F9C79F992}"_guid;
