#include "client_exit_request.h"

#include "interfaces/im_center.h"
#include "marshald/instance_client.h"

namespace renewkit {

namespace {

constexpr int kConnectMs = 3000;
constexpr int kAnswerMs = 5000;

}  // namespace

bool RequestClientExit(quint32 window) {
  marshald::InstanceClient client;
  if (!client.connect(kConnectMs)) return false;
  return client.sendMessage(window, WM_UPGRADE_QUIT, QString(), 0, 0, kAnswerMs).has_value();
}

}  // namespace renewkit
