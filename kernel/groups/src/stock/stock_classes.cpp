// The component classes of the stock questions and the stock experts.
#include "kernel_classes.h"
#include "stock/stk_expert_mgr.h"
#include "stock/stock_question_mgr.h"

namespace kernel {

std::span<const ServedClass> GroupsStockClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CStockQuestionMgr, u"CStockQuestionMgr", CreateServed<stock::CStockQuestionMgr>},
      {&CLSID_CStkExpertMgr, u"CStkExpertMgr", CreateServed<stock::CStkExpertMgr>},
  };
  return classes;
}

}  // namespace kernel
