// Stock questions that members put to a group's administrators: the service, its event sink
// and the question records it keeps in the user's info storage. Main thread only.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct ISinkHelper;

inline constexpr CLSID CLSID_CStockQuestionMgr = "{5C2D7A91-3E48-4F0B-9A16-D7E4B28C0F53}"_guid;

// btIdentityType: whose questions.
namespace StockQuestionIdentity {
inline constexpr BYTE kUser = 0;   // the user's own questions
inline constexpr BYTE kAdmin = 1;  // questions put to the user as administrator
}  // namespace StockQuestionIdentity

// Call-backs hear -2 (success), -3 (the server refused) or -5 (no reply), with a result
// object; a call-back already waiting is not added twice.
struct ZV_INTERFACE IStockQuestionMgr : IUnknown {
  static constexpr IID iid = "{98921396-7B1D-43E9-AF1C-D09A8D741D1B}"_guid;
  // A new array of the stored records of that identity, ascending by "dwQuestIndex".
  virtual HRESULT GetStockQuestionList(BYTE identity, IBaseArray** list) = 0;
  // The counts of the last counts reply; the group entries ("dwGroupId", "dwQuestionCount")
  // are appended to the arrays the caller passes (a new array when *groups is null).
  virtual HRESULT GetQuestionCount(DWORD* userTotal, IBaseArray** userGroups, DWORD* adminTotal,
                                   IBaseArray** adminGroups) = 0;
  // E_PENDING while an ask is outstanding (each question is its own request).
  virtual HRESULT UserAskStockQuestion(DWORD group, IBaseData* question, ISinkHelper* callback) = 0;
  // E_PENDING while an answer is outstanding.
  virtual HRESULT AdmAnswerStockQuestion(DWORD group, IBaseData* answer, ISinkHelper* callback) = 0;
  // S_FALSE when the call-back joined the outstanding request.
  virtual HRESULT UserMarkQuestionReadFlag(ISinkHelper* callback) = 0;
  // Downloads both lists page by page; the stores are replaced only when both are complete.
  virtual HRESULT UpdateAllStockQuestion(ISinkHelper* callback) = 0;
  virtual HRESULT UpdateQuestionCount(ISinkHelper* callback) = 0;

 protected:
  ~IStockQuestionMgr() = default;
};

// Registered by the windows on the extension point of this identifier.
struct ZV_INTERFACE IStockQuestionEventSink : IUnknown {
  static constexpr IID iid = "{50ADCDA6-DE01-49FB-AECC-9C82A8228255}"_guid;
  // An array is null when the manager holds none.
  virtual HRESULT OnQuestionCountChanged(DWORD userTotal, IBaseArray* userGroups, DWORD adminTotal,
                                         IBaseArray* adminGroups) = 0;
  virtual HRESULT OnNewStockQuestion(DWORD questIndex, IBaseData* notice) = 0;
  virtual HRESULT OnStockQuestionAnswered(DWORD questIndex, IBaseData* notice) = 0;
  virtual HRESULT OnStockQuestionsReloaded() = 0;

 protected:
  ~IStockQuestionEventSink() = default;
};
