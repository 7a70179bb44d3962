#include "questions/ask_stock_boxes.h"

namespace homedeck::questions {

AskStockBoxes::~AskStockBoxes() = default;

namespace {
AskStockBoxesMaker& Maker() {
  static AskStockBoxesMaker maker;
  return maker;
}
}  // namespace

void SetAskStockBoxesMaker(AskStockBoxesMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<AskStockBoxes> MakeAskStockBoxes() { return Maker() ? Maker()() : nullptr; }

}  // namespace homedeck::questions
