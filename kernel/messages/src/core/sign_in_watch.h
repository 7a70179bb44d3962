// Calls back after every successful sign-in, through a sink that it registers on the login
// events' extension point for as long as it lives. Main thread.
#pragma once

#include <functional>

#include "port/com.h"

namespace sessions {

class SignInWatch {
 public:
  explicit SignInWatch(std::function<void()> onSignedIn);
  ~SignInWatch();
  SignInWatch(const SignInWatch&) = delete;
  SignInWatch& operator=(const SignInWatch&) = delete;

 private:
  class Sink;
  ComPtr<Sink> m_sink;
};

}  // namespace sessions
