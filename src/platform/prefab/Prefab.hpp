#pragma once
// Node templates ("prefabs") in JSON: loading a file into a detached node tree, the component
// registry that maps type names to component classes, and the field reader components use.
// The format is documented in docs/prefab-format.md.
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Node.hpp"

namespace eng {

/// A problem found while loading a template: the file, the node path inside it and what is wrong.
struct PrefabIssue {
  std::string file;
  std::string nodePath;
  std::string message;
};

/// Collects issues of one load; every issue is also logged as an error
/// "prefab <file> <nodePath>: <message>". A hostile file can have millions of problems: past
/// kMaxIssues they are counted, not kept or logged (one line says so).
class PrefabReport {
 public:
  static constexpr std::size_t kMaxIssues = 200;
  void Add(const std::string& file, const std::string& nodePath, const std::string& message);
  const std::vector<PrefabIssue>& issues() const { return issues_; }
  bool clean() const { return issues_.empty(); }
  /// Every issue found, the ones past kMaxIssues included.
  std::size_t count() const { return count_; }

 private:
  std::vector<PrefabIssue> issues_;
  std::size_t count_ = 0;
};

/// Reads one JSON object's fields for a component (or a node) and remembers which were read, so
/// the loader can report every field nobody asked for. Type mismatches are reported and yield the
/// default.
class PrefabFields {
 public:
  PrefabFields(const nlohmann::json& object, PrefabReport& report, std::string file, std::string nodePath, std::string owner);

  bool Has(std::string_view key) const;
  /// The raw value of `key` (marked read), or null when absent.
  const nlohmann::json* Raw(std::string_view key);
  bool GetBool(std::string_view key, bool fallback);
  float GetFloat(std::string_view key, float fallback);
  int GetInt(std::string_view key, int fallback);
  std::string GetString(std::string_view key, const std::string& fallback);
  /// [x, y] array.
  glm::vec2 GetVec2(std::string_view key, const glm::vec2& fallback);
  /// [x, y, z] array (a single number n means [n, n, n]).
  glm::vec3 GetVec3(std::string_view key, const glm::vec3& fallback);
  /// Colour as "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with components 0..1.
  glm::vec4 GetColor(std::string_view key, const glm::vec4& fallback);
  std::vector<float> GetFloats(std::string_view key);
  std::vector<std::string> GetStrings(std::string_view key);
  /// The fields of the object under `key` (marked read; its problems are reported as the
  /// owner's "key"), or none when absent or not an object (reported). The caller reads it and
  /// calls ReportUnread on it.
  std::optional<PrefabFields> Object(std::string_view key);

  /// Reports a problem at this object's place.
  void Report(const std::string& message);
  /// Reports every field that no getter read. Called by the loader after Component::Load.
  void ReportUnread();
  void MarkRead(std::string_view key);
  const std::string& file() const { return file_; }
  const std::string& nodePath() const { return nodePath_; }

 private:
  const nlohmann::json& object_;
  PrefabReport& report_;
  std::string file_;
  std::string nodePath_;
  std::string owner_;
  std::vector<std::string> read_;
};

/// Maps a component type name of the format to a factory. Process-wide.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static void Register(std::string typeName, Factory factory);
  template <class T>
  static void Register(std::string typeName) {
    Register(std::move(typeName), [] { return std::make_unique<T>(); });
  }
  /// A new default component of that type, or null when the name is unknown.
  static std::unique_ptr<Component> Create(std::string_view typeName);
  static bool Has(std::string_view typeName);
  static std::vector<std::string> Names();
};

/// Registers every component type the engine layer provides (idempotent).
void RegisterBuiltinComponents();

/// Loads templates.
class PrefabLoader {
 public:
  /// Templates included through "prefab" at most this many levels below the file loaded; a
  /// deeper include, and any template that includes itself (directly or through others), is
  /// reported with its chain and left out.
  static constexpr int kMaxNesting = 16;
  /// Nodes at most this many levels below a file's root node (through "children" and included
  /// templates together); deeper children are reported and left out, so no file can drive the
  /// loader, or a node tree's destruction, through the stack.
  static constexpr int kMaxNodeDepth = 64;
  /// Nodes in one loaded template, its includes' nodes included (the largest shipped window has
  /// under 100). A template that would have more is refused as a whole, before the node past the
  /// budget is built.
  static constexpr int kMaxNodes = 20000;
  /// JSON text one load may expand, in bytes: the file and every include, counted each time it is
  /// included (so a file that includes another ten times, each including the next ten times,
  /// counts as what it expands to). A template past it is refused as a whole, before the include
  /// that would exceed it is expanded. Each included file is read and parsed once per load.
  static constexpr std::size_t kMaxExpandedBytes = std::size_t{16} << 20;
  /// Parses `text` (a node object) into a detached tree. `file` names the source in reports.
  /// Returns null when the text is not JSON, its top level is not an object, or it is past a
  /// budget above (kMaxNodes, kMaxExpandedBytes); other problems (unknown component types or
  /// fields, wrong value types) are reported and skipped.
  static std::unique_ptr<Node> FromText(std::string_view text, const std::string& file, PrefabReport& report);
  /// Loads the asset `name` (".json" added) from the asset root; null when missing or unreadable.
  static std::unique_ptr<Node> FromAsset(std::string_view name, PrefabReport& report);
  /// Convenience: loads and discards the report (issues are still logged).
  static std::unique_ptr<Node> FromAsset(std::string_view name);
};

}  // namespace eng
