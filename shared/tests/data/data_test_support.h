// Small helpers shared by the data tests.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "port/bstr.h"
#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace data_test {

// The creators report failure through EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The test goes on after a failure.
inline ComPtr<IBaseData> NewData() {
  IBaseData* raw = nullptr;
  EXPECT_TRUE(BaseData::CreateData(&raw));
  return ComPtr<IBaseData>::Adopt(raw);
}

inline ComPtr<IBaseArray> NewArray() {
  IBaseArray* raw = nullptr;
  EXPECT_TRUE(BaseData::CreateArray(&raw));
  return ComPtr<IBaseArray>::Adopt(raw);
}

// Empty input skips SetData, so the buffer stays as it was created.
inline ComPtr<IBuffer> NewBuffer(const QByteArray& bytes = {}) {
  IBuffer* raw = nullptr;
  EXPECT_TRUE(BaseData::CreateBuffer(&raw));
  if (!bytes.isEmpty()) {
    EXPECT_EQ(raw->SetData(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size())), S_OK);
  }
  return ComPtr<IBuffer>::Adopt(raw);
}

// The result is a deep copy and stays valid after the buffer is released.
inline QByteArray BytesOf(IBuffer* buffer) {
  BYTE* data = nullptr;
  DWORD size = 0;
  EXPECT_EQ(buffer->GetData(&data), S_OK);
  EXPECT_EQ(buffer->GetSize(&size), S_OK);
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QByteArray Packed(IBaseData* data) {
  ComPtr<IBuffer> out;
  EXPECT_EQ(data->SaveToBuffer(out.Put()), S_OK);
  return out ? BytesOf(out.get()) : QByteArray();
}

inline QByteArray Packed(IBaseArray* array) {
  ComPtr<IBuffer> out;
  EXPECT_EQ(array->SaveToBuffer(out.Put()), S_OK);
  return out ? BytesOf(out.get()) : QByteArray();
}

// A marker instead of an empty string keeps a failed read apart from a field that holds an empty
// text.
inline QString Str(IBaseData* data, LPCWSTR name) {
  BStr text;
  if (FAILED(data->GetStr(name, text.Put()))) return QStringLiteral("<missing>");
  return text.ToQString();
}

inline int Count(IBaseData* data) {
  // Starts at -1 so that a failed call cannot look like an empty object.
  INT count = -1;
  EXPECT_EQ(data->GetCount(&count), S_OK);
  return count;
}

inline UINT Count(IBaseArray* array) {
  // Unsigned, so a failed call does look like an empty array; the EXPECT is what reports it.
  UINT count = 0;
  EXPECT_EQ(array->GetCount(&count), S_OK);
  return count;
}

// Returns the result unchecked, so a test can expect a failure.
inline HRESULT LoadPacked(IBaseData* data, const QByteArray& bytes) {
  return data->LoadFromBytes(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()));
}

inline HRESULT LoadPacked(IBaseArray* array, const QByteArray& bytes) {
  return array->LoadFromBytes(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()));
}

}  // namespace data_test
