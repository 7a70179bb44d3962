// The message pack: a header record and an ordered list of parts, with the binary form
// ("MSG", the header, the custom block, then the parts) kept by the message history.
#pragma once

#include <vector>

#include "msg_parts.h"

namespace core {

class CIMMsgPack : public ComObject<CIMMsgPack, SingleThreadCount, IIMMsgPack> {
 public:
  CIMMsgPack();

  HRESULT Decode(IBuffer* buffer) override;
  HRESULT Encode(IBuffer** buffer) override;
  HRESULT Reset() override;
  HRESULT SetFont(IBaseData* font) override;
  HRESULT GetFont(IBaseData** font) override;
  HRESULT AddElem(BYTE type, REFIID riid, void** element) override;
  HRESULT GetElemCount(LONG* count) override;
  HRESULT GetElemType(LONG index, BYTE* type) override;
  HRESULT GetElem(LONG index, REFIID riid, void** element) override;
  HRESULT RemoveElem(LONG index) override;

 private:
  struct Part {
    BYTE type;
    ComPtr<IIMMsgElement> element;
    MsgPart* impl;  // the same object as element
  };

  bool DecodeBytes(const BYTE* bytes, qsizetype size);
  std::optional<QByteArray> EncodeBytes() const;
  bool ValidIndex(LONG index) const { return index >= 0 && std::size_t(index) < m_parts.size(); }

  ComPtr<IBaseData> m_header;
  BYTE m_reservedByte = 0;
  DWORD m_reservedDword = 0;
  std::vector<Part> m_parts;

 protected:
  ~CIMMsgPack() = default;
};

}  // namespace core
