/*
 * Connects to the running client, sends it the quit message and logs when the client speaks
 * another instance format.
 */
#include "client_exit_request.h"

#include "interfaces/im_center.h"
#include "marshald/instance_client.h"
#include "upgrade_log.h"

namespace renewkit {

namespace {

constexpr int kConnectMs = 3000;
constexpr int kAnswerMs = 5000;

}  // namespace

bool RequestClientExit(quint32 window) {
  marshald::InstanceClient client;
  if (!client.Connect(kConnectMs)) return false;
  // Only the arrival of an answer within five seconds counts; its value is not looked at.
  const bool answered = client.SendMessage(window, WM_UPGRADE_QUIT, QString(), 0, 0, kAnswerMs).has_value();
  if (const quint8 format = client.OtherFormat())
    Log(QStringLiteral("运行中的客户端使用另一种实例消息格式(%1，本程序为%2)，无法请求其退出")
            .arg(format)
            .arg(marshald::kInstanceFormat));
  return answered;
}

}  // namespace renewkit
