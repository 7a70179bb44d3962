// The field coder: turns request data objects into server packet bodies and reply bodies
// into data objects, from a per-command description. Each command has a packet class
// derived from CPacketFieldCoder that overrides DescribeRequest and DescribeReply; those
// routines call the Encode… / Decode… operations below in body order.
//
// Every Encode and Decode starts with: bool as one byte, big-endian, UTF-8 text, no array
// open. A coding error (missing or mistyped request field, too few body bytes, a count that
// does not fit its width, a misplaced array operation) makes the whole call fail with E_FAIL;
// after one, the remaining description operations do nothing and return false.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "port/com.h"

struct IBaseData;
struct IBuffer;

struct ZV_INTERFACE IProtocolParseBase : IUnknown {
  static constexpr IID iid = "{FBFFF9DF-8E13-4CDF-A0BC-37760D3EF94F}"_guid;
  // The request body in a new buffer (empty when the description writes nothing).
  [[nodiscard]] virtual HRESULT Encode(IBaseData* request, IBuffer** body) = 0;
  // A new reply object read from body; context is handed to the description untouched.
  [[nodiscard]] virtual HRESULT Decode(IBuffer* body, IBaseData** reply, IBaseData* context) = 0;

 protected:
  ~IProtocolParseBase() = default;
};

class CPacketFieldCoder : public ComObject<CPacketFieldCoder, AtomicCount, IProtocolParseBase> {
 public:
  // Makes a packet object of class T with one reference: S_OK, or E_FAIL.
  template <typename T, typename... Args>
  static HRESULT Create(IProtocolParseBase** out, Args&&... args) {
    if (!out) return E_FAIL;
    *out = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!*out) return E_FAIL;
    (*out)->AddRef();
    return S_OK;
  }

  // Packet objects are handed around as IProtocolParseBase only: always E_NOTIMPL.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT Encode(IBaseData* request, IBuffer** body) override;
  HRESULT Decode(IBuffer* body, IBaseData** reply, IBaseData* context) override;

  CPacketFieldCoder(const CPacketFieldCoder&) = delete;
  CPacketFieldCoder& operator=(const CPacketFieldCoder&) = delete;

 protected:
  friend class ComObject;
  CPacketFieldCoder();
  ~CPacketFieldCoder() override;

  // The request body's description; the default describes an empty body.
  virtual void DescribeRequest() {}
  // The reply body's description; the default reads nothing.
  virtual void DescribeReply(IBaseData* context) {}

  // Settings for the fields described after them.
  void SetUtf8(BOOL utf8);
  void SetByteOrder(BOOL bigEndian, BOOL boolAsByte);

  // Request side: the named field must exist with exactly the described type.
  // Scalar types are 1 to 7 and 14; widths of counts are 1, 2 or 4 bytes.
  bool EncodeField(LPCWSTR name, BYTE type);
  bool EncodeStrZ(LPCWSTR name, BYTE terminator);
  bool EncodeMemZ(LPCWSTR name, BYTE terminator);
  bool EncodeMemCounted(LPCWSTR name, int width);
  bool EncodeMemRaw(LPCWSTR name);
  bool EncodeBeginArray(LPCWSTR name, int countWidth, BOOL ofObjects);
  bool EncodeArrayMember(LPCWSTR name, BYTE type);
  bool EncodeArrayMemberMem(LPCWSTR name, int width);
  bool EncodeArrayMemberStrZ(LPCWSTR name, BYTE terminator);
  bool EncodeArrayElement(BYTE type);
  bool EncodeArrayElementStrZ(BYTE terminator);
  bool EncodeEndArray();

  // Reply side. Fixed widths of -1 take the rest of the body.
  bool DecodeField(LPCWSTR name, BYTE type);
  bool DecodeStrZ(LPCWSTR name, BYTE terminator);
  bool DecodeStrFixed(LPCWSTR name, int width);
  bool DecodeMemCounted(LPCWSTR name, int width);
  bool DecodeMemFixed(LPCWSTR name, int width);
  bool DecodeMemZ(LPCWSTR name, BYTE terminator);
  bool DecodeBeginArray(LPCWSTR name, int countWidth, BOOL ofObjects);
  bool DecodeArrayMember(LPCWSTR name, BYTE type);
  bool DecodeArrayMemberStrZ(LPCWSTR name, BYTE terminator);
  bool DecodeArrayMemberMem(LPCWSTR name, int width);
  bool DecodeArrayMemberMemFixed(LPCWSTR name, int width);
  bool DecodeArrayElement(BYTE type);
  bool DecodeEndArray();
  // The head most replies start with: the return code (a DWORD) and its message (text up to
  // a NUL). True when the code is 0, that is when the rest of the reply follows.
  bool DecodeReplyHead(LPCWSTR code, LPCWSTR message);

  // A scalar field of the request or reply as a number (char and short sign-extended,
  // int64 as is, the rest unsigned 32-bit). An absent or non-scalar field is a coding
  // error and gives 0.
  INT64 GetRequestNumber(LPCWSTR name);
  INT64 GetReplyNumber(LPCWSTR name);
  // The body bytes not yet read (0 when not decoding), for fields read only when more follow.
  DWORD DecodeRemaining();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
