// The exit-confirm call-back that forwards its one operation to a member function of an
// owner. The owner detaches it before it goes, so a late call does nothing.
#pragma once

#include "port/com.h"

namespace launcher {

// The exit-confirm object registered with the platform core: IUnknown plus one operation.
struct IExitConfirmSink : IUnknown {
  static constexpr IID iid = "{D7A9682B-093D-4EA2-840D-F7F2101C5BAA}"_guid;
  virtual HRESULT OnHasConfirmExit() = 0;

 protected:
  ~IExitConfirmSink() = default;
};

template <typename Owner>
class ExitMemberSink final : public ComObject<ExitMemberSink<Owner>, SingleThreadCount, IExitConfirmSink> {
 public:
  using Member = HRESULT (Owner::*)();
  ExitMemberSink(Owner* owner, Member member) : m_owner(owner), m_member(member) {}
  HRESULT OnHasConfirmExit() override { return m_owner ? (m_owner->*m_member)() : 0; }
  void Detach() { m_owner = nullptr; }

 private:
  Owner* m_owner;
  Member m_member;
  ~ExitMemberSink() = default;
};

}  // namespace launcher
