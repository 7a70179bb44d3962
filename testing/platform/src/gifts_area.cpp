/*
 * Runs the gift shop over two channels: command 0x5100 on the signed-in session, and a small HTTP
 * server for the pages, catalogue and pictures. The session replies hand out addresses on that
 * server, so listen() has to succeed before they lead anywhere. Balances are not stored: each is
 * the common starting amount less what the account has spent, which presenting a gift raises and
 * the balance request reads. The spending lives in memory and starts at nothing with each new
 * object.
 */
#include "gifts_area.h"

#include <algorithm>

#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include "testing/fake_http_server.h"
#include "testing/login/fake_group_service.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kGiftCommand = 0x5100;
constexpr WORD kPresentSub = 0x5101;
constexpr WORD kConfigUrlSub = 0x5103;
constexpr WORD kBalanceSub = 0x5104;
constexpr WORD kPageUrlSub = 0x5105;
constexpr WORD kPresentPush = 0xFF49;
constexpr DWORD kRefused = 1;
constexpr DWORD kCatalogueVersion = 1;

using testing_login::FakeGroupService;

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// A gift's picture: a small square of a colour of its own.
QByteArray giftPicture(DWORD gift) {
  QImage image(16, 16, QImage::Format_RGB32);
  // Only the green part depends on the gift: gift 1 gives 40, gift 7 gives 280 % 256 = 24.
  image.fill(qRgb(200, int(gift * 40 % 256), 60));
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  image.save(&out, "PNG");
  return png;
}

}  // namespace

GiftsArea::GiftsArea(const PlatformData& data)
    : m_data(data), m_pages(std::make_unique<testing_support::FakeHttpServer>()) {
  // The handler captures this, which holds because the area owns the server and can be neither
  // copied nor moved. Pages are built anew on each request from the catalogue.
  m_pages->setHandler([this](const testing_support::FakeHttpServer::Request& request) {
    testing_support::FakeHttpServer::Response response;
    // The branches below change the type through headers.front(), so this entry must stay the
    // first.
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
    if (request.path == "/giftbox") {
      response.body = giftBoxHtml();
    } else if (request.path == "/GiftConfig.xml") {
      response.headers.front().second = "text/xml; charset=utf-8";
      response.body = catalogueXml();
    } else if (request.path.startsWith("/gifts/")) {
      response.headers.front().second = "image/png";
      // Skips the 7 characters of "/gifts/" and cuts at the dot, so "/gifts/12.png" gives 12. A
      // name that is no number gives 0 and still gets a picture; the catalogue is not asked.
      response.body = giftPicture(request.path.mid(7).split('.').front().toUInt());
    } else {
      // The other pages are plain pages naming what they stand for.
      response.body =
          "<html><body><p>" + QString::fromUtf8(request.path).toHtmlEscaped().toUtf8() + "</p></body></html>";
    }
    return response;
  });
}

// Defined here, where FakeHttpServer is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
GiftsArea::~GiftsArea() = default;

bool GiftsArea::listen() { return m_pages->listen(); }

// The group is used by kind 2 alone. The empty string for an unknown kind is what handle() turns
// into a refusal.
QString GiftsArea::pageAddress(BYTE kind, DWORD group) const {
  switch (kind) {
    case 1:
      return m_pages->url(u"/giftbox"_s);
    case 2:
      return m_pages->url(u"/details?group=%1"_s.arg(group));
    case 3:
      return m_pages->url(u"/recharge"_s);
    case 4:
      return m_pages->url(u"/cashout"_s);
    default:
      return {};
  }
}

QByteArray GiftsArea::giftBoxHtml() const {
  QString html =
      u"<html><head><meta charset=\"utf-8\"><title>gifts</title></head><body>\n"
      u"<script>function send(link) { location.href = link.href + '&type=double'; return false; }</script>\n"_s;
  // Gift 3 at price 50 links to "/giftbox/gift#id=3&pri=50" on the page server; the ampersand is
  // written as an entity inside the attribute. The script returns false so that the browser does
  // not also follow the plain link. The name is filled in last, so a "%1" inside it is not taken
  // for a place to fill.
  for (const Gift& gift : m_data.gifts)
    html +=
        u"<p><a id=\"gift%1\" href=\"%2/gift#id=%1&amp;pri=%3\" ondblclick=\"return send(this)\">%4 (%3)</a></p>\n"_s
            .arg(gift.id)
            .arg(pageAddress(1, 0))
            .arg(gift.price)
            .arg(escaped(gift.name));
  html += u"</body></html>\n"_s;
  return html.toUtf8();
}

QByteArray GiftsArea::catalogueXml() const {
  QString xml = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gifts-config>\n"_s;
  // Name and address go in through one arg call, which fills both places in a single pass: a "%4"
  // inside a name stays as it is.
  for (const Gift& gift : m_data.gifts)
    xml += u"  <gift id=\"%1\" ver=\"%2\" name=\"%3\" url=\"%4\"/>\n"_s.arg(gift.id)
               .arg(kCatalogueVersion)
               .arg(escaped(gift.name), m_pages->url(u"/gifts/%1.png"_s.arg(gift.id)));
  xml += u"</gifts-config>\n"_s;
  return xml.toUtf8();
}

bool GiftsArea::handle(PlatformServer& server, Session& session, const Request& request) {
  if (request.header.cmd != kGiftCommand) return false;
  QByteArray reply;
  switch (request.header.subCmd) {
    case kPresentSub:
      reply = present(server, session, request);
      break;
    case kConfigUrlSub: {
      // A client holding another version fetches the catalogue file.
      BodyReader body(request.body);
      const DWORD held = body.dword();
      reply = FakeGroupService::Result(0);
      // The byte is 1 when the versions differ; the version and the address follow in either case.
      reply.append(char(held != kCatalogueVersion ? 1 : 0));
      FakeGroupService::PutDword(reply, kCatalogueVersion);
      FakeGroupService::PutText(reply, m_pages->url(u"/GiftConfig.xml"_s));
      break;
    }
    case kBalanceSub:
      reply = FakeGroupService::Result(0);
      // An account that has spent nothing gets an entry of 0 here and so the full amount. The
      // difference cannot fall below zero, since present() refuses a cost above what is left.
      FakeGroupService::PutDword(reply, m_data.giftBalance - m_spent[session.uin]);
      break;
    case kPageUrlSub: {
      BodyReader body(request.body);
      const BYTE kind = body.byte();
      (void)body.text();  // the ticket
      const DWORD group = body.dword();
      // ok() is asked after all three reads, so a body cut short is refused in the same way as an
      // unknown kind.
      const QString address = body.ok() ? pageAddress(kind, group) : QString();
      reply = address.isEmpty() ? FakeGroupService::Result(kRefused, u"no such page"_s) : FakeGroupService::Result(0);
      if (!address.isEmpty()) FakeGroupService::PutText(reply, address);
      server.report(u"gift page %1 %2"_s.arg(kind).arg(session.uin));
      break;
    }
    default:
      return false;
  }
  server.reply(session, request, reply);
  return true;
}

// Charges the sender and tells the group's members; refuses a gift outside the catalogue, a
// receiver outside the group and a price above what the sender holds.
QByteArray GiftsArea::present(PlatformServer& server, const Session& session, const Request& request) {
  BodyReader body(request.body);
  const DWORD groupId = body.dword();
  const DWORD room = body.dword();
  const DWORD giftId = body.dword();
  const WORD count = body.word();
  // The receiver comes from the header; the body holds the group, room, gift and count.
  const DWORD to = request.header.toUin;
  const Group* group = m_data.group(groupId);
  const Gift* gift = m_data.gift(giftId);
  const auto isMember = [group](DWORD uin) {
    return std::find(group->members.begin(), group->members.end(), uin) != group->members.end();
  };
  // Multiplied in 64 bits so that a large order cannot wrap to a small cost: 1,000,000 times 5,000
  // is 5,000,000,000, which 32 bits would cut to 705,032,704.
  const quint64 cost = gift ? quint64(gift->price) * count : 0;
  const DWORD held = m_data.giftBalance - m_spent[session.uin];
  // The order matters: isMember reads through group, so the null test must come before it. Nothing
  // has been charged or pushed at this point, so a refusal leaves the balance as it was.
  if (!body.ok() || !group || !gift || count == 0 || !isMember(to) || !isMember(session.uin) || cost > held) {
    server.report(u"gift refused %1 %2 %3 %4"_s.arg(session.uin).arg(to).arg(giftId).arg(count));
    return FakeGroupService::Result(kRefused, u"refused"_s);
  }
  // The cast loses nothing, because the cost is at most held, itself a DWORD.
  m_spent[session.uin] += DWORD(cost);
  server.report(u"gift %1 %2 %3 %4"_s.arg(session.uin).arg(to).arg(giftId).arg(count));
  QByteArray notice;
  FakeGroupService::PutDword(notice, session.uin);
  FakeGroupService::PutDword(notice, room);
  FakeGroupService::PutText(notice, {});  // room name
  FakeGroupService::PutDword(notice, to);
  FakeGroupService::PutDword(notice, giftId);
  FakeGroupService::PutWord(notice, count);
  FakeGroupService::PutDword(notice, DWORD(QDateTime::currentSecsSinceEpoch()));
  // The sender and the receiver are members too, so they get the notice like the others if signed
  // in. These pushes are made before handle() sends the sender's reply.
  for (DWORD member : group->members)
    if (Session* listener = server.sessionOf(member)) server.push(*listener, kPresentPush, groupId, notice);
  QByteArray reply = FakeGroupService::Result(0);
  // The reply carries the new balance: 100 held and a cost of 30 give 70.
  FakeGroupService::PutDword(reply, held - DWORD(cost));
  return reply;
}

}  // namespace platform_service
