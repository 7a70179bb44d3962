/*
 * Passes each successful sign-in to one function. The constructor registers a small sink on the
 * login events' extension point, and the destructor silences that sink before taking it off.
 */
#include "sign_in_watch.h"

#include "interfaces/im_center.h"
#include "msg_log.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace sessions {

class SignInWatch::Sink final : public ComObject<SignInWatch::Sink, SingleThreadCount, IIMLoginEventSink> {
 public:
  explicit Sink(std::function<void()> onSignedIn) : m_onSignedIn(std::move(onSignedIn)) {}
  void Detach() { m_onSignedIn = nullptr; }
  HRESULT OnLoginStart() override { return S_OK; }
  HRESULT OnLoginEnd() override { return S_OK; }
  HRESULT OnLoginSucc(LONG, LONG) override {
    if (m_onSignedIn) m_onSignedIn();
    return S_OK;
  }

 private:
  std::function<void()> m_onSignedIn;
  ~Sink() = default;
};

SignInWatch::SignInWatch(std::function<void()> onSignedIn) : m_sink(Sink::Make(std::move(onSignedIn))) {
  if (!CsCmd::RegisterExtension(uuidof<IIMLoginEventSink>(), nullptr, m_sink.get()))
    msglog::Assert(u"注册登录事件失败"_s);
}

SignInWatch::~SignInWatch() {
  // The sink is reference-counted and can outlive this object, so its function goes first: an
  // event that still arrives finds nothing to call.
  m_sink->Detach();
  (void)CsCmd::UnregisterExtension(uuidof<IIMLoginEventSink>(), m_sink.get());
}

}  // namespace sessions
