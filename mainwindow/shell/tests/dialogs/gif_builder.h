// Small GIF files for tests, written block by block: a four-colour global palette (black,
// red, green, blue), optional looping and comment blocks, frames with or without a graphic
// control extension. Image data is LZW with a clear code before every second pixel, so the
// code size never grows.
#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QColor>

namespace gif_test {

inline const QColor kPalette[4] = {QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

struct TestFrame {
  int left = 0;
  int top = 0;
  int width = 1;
  int height = 1;
  int colour = 1;  // palette index of every pixel
  bool control = true;
  int delay = 10;
  int disposal = 0;
  bool localTable = false;
};

class GifBuilder {
 public:
  GifBuilder(int width, int height, bool globalTable = true) {
    m_data.append("GIF89a");
    word(width);
    word(height);
    m_data.append(char(globalTable ? 0x91 : 0x10));  // table of 4 entries
    m_data.append('\0');                             // background index
    m_data.append('\0');                             // aspect
    if (globalTable) palette();
  }

  GifBuilder& loop() {
    m_data.append("\x21\xFF\x0B", 3);
    m_data.append("NETSCAPE2.0");
    m_data.append("\x03\x01\x00\x00\x00", 5);
    return *this;
  }
  GifBuilder& comment(const QByteArray& text) {
    m_data.append("\x21\xFE", 2);
    m_data.append(char(text.size()));
    m_data.append(text);
    m_data.append('\0');
    return *this;
  }
  GifBuilder& frame(const TestFrame& shape) {
    if (shape.control) {
      m_data.append("\x21\xF9\x04", 3);
      m_data.append(char(shape.disposal << 2));
      word(shape.delay);
      m_data.append("\x00\x00", 2);
    }
    m_data.append(',');
    word(shape.left);
    word(shape.top);
    word(shape.width);
    word(shape.height);
    m_data.append(char(shape.localTable ? 0x81 : 0x00));
    if (shape.localTable) palette();
    m_data.append(char(2));  // minimum code size
    const QByteArray codes = lzw(shape.width * shape.height, shape.colour);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
      const QByteArray part = codes.mid(at, 255);
      m_data.append(char(part.size()));
      m_data.append(part);
    }
    m_data.append('\0');
    return *this;
  }
  // Any bytes, for blocks the walk does not know.
  GifBuilder& raw(const QByteArray& bytes) {
    m_data.append(bytes);
    return *this;
  }
  QByteArray trailer() const { return m_data + ';'; }
  QByteArray bytes() const { return m_data; }

 private:
  void word(int value) {
    m_data.append(char(value & 0xFF));
    m_data.append(char((value >> 8) & 0xFF));
  }
  void palette() {
    for (const QColor& colour : kPalette) {
      m_data.append(char(colour.red()));
      m_data.append(char(colour.green()));
      m_data.append(char(colour.blue()));
    }
  }
  static QByteArray lzw(int pixels, int colour) {
    std::vector<int> codes;
    for (int i = 0; i < pixels; ++i) {
      if (i % 2 == 0) codes.push_back(4);  // clear
      codes.push_back(colour);
    }
    codes.push_back(5);  // end
    QByteArray out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const int code : codes) {
      buffer |= std::uint32_t(code) << bits;
      bits += 3;
      while (bits >= 8) {
        out.append(char(buffer & 0xFF));
        buffer >>= 8;
        bits -= 8;
      }
    }
    if (bits > 0) out.append(char(buffer & 0xFF));
    return out;
  }

  QByteArray m_data;
};

}  // namespace gif_test
