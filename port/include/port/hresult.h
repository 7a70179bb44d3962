// HRESULT values with their Windows numbers, so results compare and log as the system expects.
#pragma once

#include "port/types.h"

// Result codes are signed 32-bit numbers whose top bit marks failure, so SUCCEEDED and FAILED need
// only look at the sign. HResult lets the failure codes be written as unsigned hex and wraps them
// to negative values. Plain system error numbers are a separate, positive set that
// HRESULT_FROM_WIN32 maps into the failure range.
constexpr HRESULT HResult(std::uint32_t v) { return static_cast<HRESULT>(v); }

inline constexpr HRESULT S_OK = 0;
// Counts as success: SUCCEEDED(S_FALSE) is true, so a caller that cares must compare with S_OK.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = HResult(0x80004002);
inline constexpr HRESULT E_POINTER = HResult(0x80004003);
inline constexpr HRESULT E_ABORT = HResult(0x80004004);
inline constexpr HRESULT E_FAIL = HResult(0x80004005);
inline constexpr HRESULT E_PENDING = HResult(0x8000000A);
inline constexpr HRESULT E_UNEXPECTED = HResult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = HResult(0x80070005);
inline constexpr HRESULT E_HANDLE = HResult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = HResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = HResult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HResult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HResult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HResult(0x80040154);
inline constexpr HRESULT CO_E_ERRORINDLL = HResult(0x800401F9);
inline constexpr HRESULT CO_E_DLLNOTFOUND = HResult(0x800401F8);

// Not HRESULTs: returned unconverted, 5 would pass SUCCEEDED.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_NOT_FOUND = 1168;

constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
  // Zero must stay S_OK, or it would become the failure 0x80070000. Otherwise the low 16 bits are
  // kept under facility 7: 5 gives 0x80070005, the value of E_ACCESSDENIED.
  return code == 0 ? S_OK : HResult((code & 0x0000FFFF) | (7u << 16) | 0x80000000u);
}

// "Element not found": the platform core's answer for an unknown identifier or name.
inline constexpr HRESULT E_NOTFOUND = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);  // 0x80070490
static_assert(E_NOTFOUND == HResult(0x80070490));

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
