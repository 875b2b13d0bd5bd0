#pragma once
// Small scene-node helpers shared by views and windows.
#include <fmt/format.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/scene/Node.hpp"
#include "platform/ui/Strings.hpp"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace cw {

struct Util {
  /// Sets the node's own active flag only when it differs (so no enable/disable hooks run for a
  /// node already in that state). A null node is ignored.
  static void SetExpandActive(eng::Node* node, bool active) {
    if (node && node->activeSelf() != active) node->SetActive(active);
  }
  /// The T component of the descendant at the "/"-separated `path` below `node`; null when the
  /// node, the descendant or the component is missing.
  template <class T>
  static T* GetChildControl(const eng::Node* node, std::string_view path) {
    if (!node) return nullptr;
    const eng::Node* child = node->Find(path);
    return child ? child->GetComponent<T>() : nullptr;
  }
  /// The node's T component, added first when it has none.
  template <class T>
  static T& AddMissingComponent(eng::Node& node) {
    return node.GetOrAddComponent<T>();
  }

  /// Shows the sprite `spriteName` of atlas `atlasName` on `image` (nothing happens without an
  /// image). A missing sprite logs "Sprite is null <atlas>/<name>" and clears the image. With
  /// `setNative` the image takes the sprite's own pixel size.
  static void SetSprite(eng::Image* image, std::string_view spriteName, std::string_view atlasName, bool setNative);

  /// Sets `text` to `format` with {0}, {1} ... replaced by the arguments' text ("{{" and "}}" are
  /// literal braces; a placeholder without an argument stays as written). Null text: nothing.
  /// The texts are built in kept buffers (main thread only), so a counter refreshed every frame
  /// allocates nothing.
  template <class... Args>
  static void SetText(eng::Text* text, std::string_view format, const Args&... args) {
    if (!text) return;
    std::string* parts = ArgBuffers(sizeof...(Args));
    [[maybe_unused]] std::size_t n = 0;
    (ToText(parts[n++], args), ...);
    std::string& out = ComposeBuffer();
    ComposeInto(out, format, parts, sizeof...(Args));
    SetFormattedText(*text, out);
  }
  /// Sets `text` to the string-table text of `key` (platform/ui/Strings.hpp) with its {name}
  /// placeholders filled, built in a kept buffer: refreshed every frame, it allocates nothing.
  static void SetTr(eng::Text* text, std::string_view key, std::initializer_list<eng::TrArg> args = {});
  /// Composite formatting: `format` with {index} replaced by `args[index]`.
  static std::string Compose(std::string_view format, const std::string* args, std::size_t count);
  /// The same into `out` (replacing its text, keeping its storage).
  static void ComposeInto(std::string& out, std::string_view format, const std::string* args, std::size_t count);

 private:
  template <class A>
  static void ToText(std::string& out, const A& a) {
    out.clear();
    if constexpr (std::is_convertible_v<A, std::string_view>) out.assign(std::string_view(a));
    else fmt::format_to(std::back_inserter(out), "{}", a);
  }
  /// At least `count` reusable argument buffers.
  static std::string* ArgBuffers(std::size_t count);
  static std::string& ComposeBuffer();
  static void SetFormattedText(eng::Text& text, const std::string& value);
};

}  // namespace cw
