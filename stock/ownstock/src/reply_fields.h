// The own-stock answers to callers, and the sub-command every own-stock packet carries.
#pragma once

#include "port/types.h"

struct IBaseData;

namespace stock {

// A limit would be passed (50 own stocks, 10 folders).
inline constexpr HRESULT kLimitPassed = HRESULT(0xE0630001);
// Not allowed: the stock is already in the folder, or the folder is the default one.
inline constexpr HRESULT kNotAllowed = HRESULT(0xE0630002);
// The stock is not in the folder.
inline constexpr HRESULT kNotInFolder = HRESULT(0xE0630003);

// The field of a result that carries the text of a failure.
inline constexpr const char16_t* kFailPromptKey = u"@CallbackResult_strFailPrompt";

// The sub-command of an own-stock packet (command 15); false for any other packet or none.
bool OwnStockSubCommand(IBaseData* packet, WORD& subCommand);

}  // namespace stock
