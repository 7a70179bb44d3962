// The slot of a maker that the stock part's links install at start-up, for code below the
// classes it makes (the lists and panels cannot name the charts and controls they show). One
// slot per maker type, empty until installed.
#pragma once

#include <utility>

namespace homedeck::stock {

template <typename Maker>
class InstalledMaker {
 public:
  static void Install(Maker maker) { Slot() = std::move(maker); }
  static const Maker& Get() { return Slot(); }
  // What the installed maker makes, or null when none is installed.
  template <typename... Args>
  static auto Make(Args&&... args) -> decltype(std::declval<const Maker&>()(std::forward<Args>(args)...)) {
    const Maker& maker = Slot();
    if (!maker) return nullptr;
    return maker(std::forward<Args>(args)...);
  }

 private:
  static Maker& Slot() {
    static Maker maker;
    return maker;
  }
};

}  // namespace homedeck::stock
