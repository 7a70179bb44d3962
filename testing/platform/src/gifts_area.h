// Gifts (command 0x5100): the account's balance, the catalogue file's address, the gift web
// pages' addresses and presenting a gift to a member of a group, which every signed-in member
// of the group hears of (push 0xFF49). Served over HTTP on 127.0.0.1: the catalogue file with
// a picture per gift, and the gift page with a link per gift,
// "<page>/gift#id=<id>&pri=<price>", which a double click follows with "&type=double" appended.
#pragma once

#include <map>
#include <memory>

#include "platform_server.h"

namespace testing_support {
class FakeHttpServer;
}

namespace platform_service {

class GiftsArea final : public Area {
 public:
  explicit GiftsArea(const PlatformData& data);
  ~GiftsArea() override;

  // Starts the page server; false when no port could be had.
  [[nodiscard]] bool listen();
  // The address of a gift page: 1 the gift box, 2 the details of a group, 3 recharging, 4
  // cashing out; empty for another kind.
  QString pageAddress(BYTE kind, DWORD group) const;
  // The gift box page: a link per gift of the catalogue.
  QByteArray giftBoxHtml() const;
  // The catalogue file: a record per gift with its name and its picture's address.
  QByteArray catalogueXml() const;

  bool handle(PlatformServer& server, Session& session, const Request& request) override;

 private:
  QByteArray present(PlatformServer& server, const Session& session, const Request& request);

  const PlatformData& m_data;
  std::unique_ptr<testing_support::FakeHttpServer> m_pages;
  std::map<DWORD, DWORD> m_spent;  // per account
};

}  // namespace platform_service
