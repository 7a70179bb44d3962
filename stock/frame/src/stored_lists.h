// The lists the stock classes keep in the records of an aspect of the user's info storage,
// one record per id (a stock index, a user, a rank type).
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IIMInfoAspect;

namespace stock {

// The list `name` of the record `id`: S_OK with the stored array itself; 0x80070490, and
// `list` untouched, without an aspect, a record or a list.
HRESULT GetStoredList(IIMInfoAspect* aspect, DWORD id, const char16_t* name, IBaseArray** list);

// The list `name` of the record `id`, the record and the list made when missing; null
// without an aspect or when either cannot be made. `record` receives the record when not null.
ComPtr<IBaseArray> ListToFill(IIMInfoAspect* aspect, DWORD id, const char16_t* name, IBaseData** record = nullptr);

}  // namespace stock
