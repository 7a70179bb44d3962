// What the question windows ask of the rest of the program: the stock-question service,
// names of contacts and groups, the administrators of a group, the stock search, the
// main-window manager's boxes and hand-overs, and the event registration. The core-backed
// implementation looks each service up at every call; tests hand in their own.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"

struct IBaseArray;
struct IBaseData;
struct IStockQuestionMgr;

namespace homedeck::questions {

class ZV_TEST_API QuestionServices {
 public:
  virtual ~QuestionServices();

  // Null without the service.
  virtual ComPtr<IStockQuestionMgr> Questions() = 0;
  virtual DWORD SelfUin() = 0;
  virtual QString ContactName(DWORD uin) = 0;
  virtual QString GroupName(DWORD group) = 0;
  // The Uins of the group's administrators in member-list order; empty without the group
  // service, the group or its member list.
  virtual std::vector<DWORD> Administrators(DWORD group) = 0;
  // The stock searcher's hits for the text; null when the search fails.
  virtual ComPtr<IBaseArray> SearchStocks(const QString& text) = 0;

  // The manager's skinned box with the caption "提示", one button, no parent.
  virtual void ShowMessageBox(const QString& text) = 0;
  // Hands the confirmed question to the question centre.
  virtual void AddQuestionToCentre(IBaseData* question) = 0;
  // Has the manager delete the dialog of that kind (0 ask, 1 centre).
  virtual void CloseQuestionDialog(LONG kind) = 0;

  // The question events (IStockQuestionEventSink) of the core object.
  virtual void RegisterQuestionSink(IUnknown* sink) = 0;
  virtual void UnregisterQuestionSink(IUnknown* sink) = 0;
};

// Over `services`, the platform core's when none is given.
std::shared_ptr<QuestionServices> CoreQuestionServices(ServiceSource services = PlatformService);

}  // namespace homedeck::questions
