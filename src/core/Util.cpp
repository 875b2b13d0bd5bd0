/*
 * Puts sprites and formatted text on UI elements. SetText and SetTr both build their result in the
 * one ComposeBuffer, and SetText first writes its arguments into ArgBuffers, so these strings hold
 * their content just until the next such call. ComposeInto does the placeholder work for SetText
 * and Compose.
 */
#include "core/Util.hpp"

#include <vector>

#include "core/LocalAssetMgr.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Graphic.hpp"

namespace cw {

void Util::SetSprite(eng::Image* image, std::string_view spriteName, std::string_view atlasName, bool setNative) {
  if (!image) return;
  const eng::Sprite* sprite = LocalAssetMgr::Instance().Load_UISprite(atlasName, spriteName);
  if (!sprite) eng::log::Error("Sprite is null " + std::string(atlasName) + "/" + std::string(spriteName));
  image->SetSprite(sprite);
  if (setNative) image->SetNativeSize();
}

std::string Util::Compose(std::string_view format, const std::string* args, std::size_t count) {
  std::string out;
  out.reserve(format.size() + 16);
  ComposeInto(out, format, args, count);
  return out;
}

std::string* Util::ArgBuffers(std::size_t count) {
  static std::vector<std::string> buffers;
  // Grows but does not shrink, so the strings keep their capacity between calls. Growing can move
  // them, which makes earlier returned pointers invalid.
  if (buffers.size() < count) buffers.resize(count);
  return buffers.data();
}

std::string& Util::ComposeBuffer() {
  static std::string out;
  return out;
}

void Util::ComposeInto(std::string& out, std::string_view format, const std::string* args, std::size_t count) {
  // Cleared first, so neither the format nor an argument may refer to the text in `out`.
  out.clear();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Doubled braces are handled before placeholders, so "{{0}}" comes out as "{0}" and is not
    // filled in.
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      const std::size_t close = format.find('}', i);
      std::size_t index = 0;
      bool digits = close != std::string_view::npos && close > i + 1;
      for (std::size_t k = i + 1; digits && k < close; ++k) {
        // Accepts at most six digits, which keeps the index from overflowing.
        if (format[k] < '0' || format[k] > '9' || k - i > 6) digits = false;
        else index = index * 10 + static_cast<std::size_t>(format[k] - '0');
      }
      if (digits && index < count) {
        // Inserted text is not scanned again, so braces inside an argument stay as they are.
        out += args[index];
        i = close;
        continue;
      }
    }
    out += c;
  }
}

void Util::SetFormattedText(eng::Text& text, const std::string& value) { text.SetText(value); }

void Util::SetTr(eng::Text* text, std::string_view key, std::initializer_list<eng::TrArg> args) {
  if (!text) return;
  std::string& out = ComposeBuffer();
  eng::TrInto(out, key, args);
  text->SetText(out);
}

}  // namespace cw
