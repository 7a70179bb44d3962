// The base of Sundrix's component classes: IUnknown from the interface list, IDispatch and the
// platform's IIMObject answered by the first listed interface derived from them, and
// IProvideClassInfo, whose type information is not available.
#pragma once

#include <type_traits>

#include "interfaces/platform_core.h"
#include "port/com.h"

namespace sundrix {

struct ClassInfoStub : IProvideClassInfo {
  HRESULT GetClassInfo(ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }

 protected:
  ~ClassInfoStub() = default;
};

template <typename Class, typename... Interfaces>
class SundrixObject : public ComObject<Class, SingleThreadCount, Interfaces..., ClassInfoStub> {
  using Base = ComObject<Class, SingleThreadCount, Interfaces..., ClassInfoStub>;

 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == uuidof<IDispatch>()) return AnswerAs<IDispatch>(object);
    if (riid == uuidof<IIMObject>()) return AnswerAs<IIMObject>(object);
    return Base::QueryInterface(riid, object);
  }

 protected:
  SundrixObject() = default;
  ~SundrixObject() override = default;

 private:
  // The first listed interface derived from Target, seen as Target.
  template <typename Target>
  HRESULT AnswerAs(void** object) {
    *object = nullptr;
    (Pick<Target, Interfaces>(object), ...);
    if (!*object) return E_NOINTERFACE;
    static_cast<Target*>(*object)->AddRef();
    return S_OK;
  }
  template <typename Target, typename I>
  void Pick(void** object) {
    if constexpr (std::is_base_of_v<Target, I>)
      if (!*object) *object = static_cast<Target*>(static_cast<I*>(static_cast<Class*>(this)));
  }
};

// IIMComponent::GetExtension's answer: `sink` with one more reference, or `missing` and null when
// the component provides nothing for the point.
inline HRESULT ProvideExtension(IUnknown* sink, IUnknown** provider, HRESULT missing) {
  if (!provider) return E_POINTER;
  *provider = sink;
  if (!sink) return missing;
  sink->AddRef();
  return S_OK;
}

}  // namespace sundrix
