// Small helpers shared by the contact and presence managers: data-object reads with
// defaults, log lines, and the facts about the signed-in user and his buddies.
#pragma once

#include <vector>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/field_read.h"
#include "shared/service_source.h"
#include "shared/text_log.h"

struct IIMInfoAspect;
struct IIMRegistryKey;

namespace presence {

inline constexpr LONG kLogNormal = TextLog::kNormal;
inline constexpr LONG kLogDetail = TextLog::kDetail;

// One line under `tag`; the text is never read as a format.
inline void Log(const char16_t* tag, const QString& text, LONG level = kLogNormal) { TextLog::Write(level, tag, text); }
using TextLog::Assert;

ZV_TEST_API ComPtr<IBaseData> NewData();
ComPtr<IBaseArray> NewArray();

using BaseData::ReadByte;
using BaseData::ReadDword;
using BaseData::ReadStr;
using BaseData::ReadWord;
ZV_TEST_API bool HasType(IBaseData* data, LPCWSTR name, BYTE type);
ZV_TEST_API ComPtr<IBaseArray> ReadArray(IBaseData* data, LPCWSTR name);
ZV_TEST_API ComPtr<IBaseData> ArrayItem(IBaseArray* array, UINT index);

using BaseData::CountOf;
using BaseData::DwordArray;
using BaseData::DwordsOf;

// A result object holding "@CallbackResult_strFailPrompt" = the reply's "strRetMsg".
ComPtr<IBaseData> FailPrompt(IBaseData* reply);

// The Uins of `uins`, once each and ascending, that are not buddies (and, with dropSelf, not
// the own Uin).
std::vector<DWORD> NonBuddies(const ServiceSource& services, IBaseArray* uins, bool dropSelf);
// The per-user info aspect; null when the storage or the aspect is missing.
ComPtr<IIMInfoAspect> InfoAspect(const ServiceSource& services, const char16_t* domain, const char16_t* aspect);
// The local registry's domain of that name (registered for the current user).
ComPtr<IIMRegistryKey> RegistryDomain(const ServiceSource& services, const char16_t* name);
bool SaveRegistryDomain(const ServiceSource& services, const char16_t* name);

}  // namespace presence
