// What the per-key own-stock queries (the stocks shared with another user, the rankings) have
// in common: the check of the command an answer belongs to, and one list stored per key in
// the user's info storage.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IIMInfoAspect;

namespace stock {

// S_OK when the request is command 15 with `subCommand`; E_INVALIDARG without a request;
// E_FAIL for another command, or (logged as "Unhandled Case!") another sub-command.
HRESULT CheckQueryCommand(IBaseData* request, WORD subCommand);

// The list `name` of the record `key`: S_OK with it (the stored array itself), 0x80070490
// when there is no record or no list, E_FAIL without a store, E_INVALIDARG without `list`.
HRESULT GetStoredList(IIMInfoAspect* store, DWORD key, const char16_t* name, IBaseArray** list);
// Stores the list under `name` in the record `key` (made when missing) and marks the store
// modified.
void StoreList(IIMInfoAspect* store, DWORD key, const char16_t* name, IBaseArray* list);

}  // namespace stock
