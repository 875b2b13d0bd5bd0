/*
 * Turns JSON templates into detached node trees and reports problems on the way. FromText parses
 * the text, BuildRoot and BuildNode recurse over the objects, and ApplyNodeFields fills each node,
 * creates its components through the registry and descends into its children. A "prefab" field
 * makes BuildNode build the included template first, and the including object's own fields are
 * then applied on top. One LoadContext travels through the recursion with the include chain, the
 * depth and the budgets. Components get OnTreeCopied only once the outermost tree is complete.
 */
#include "platform/prefab/Prefab.hpp"

#include <algorithm>
#include <map>

#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"

namespace eng {
using nlohmann::json;

void PrefabReport::Add(const std::string& file, const std::string& nodePath, const std::string& message) {
  ++count_;
  // The count goes on rising past the cap, so the summary line appears once: with a cap of 200,
  // the 201st problem logs it and the 202nd logs nothing.
  if (count_ > kMaxIssues) {
    if (count_ == kMaxIssues + 1) log::Error("prefab " + file + ": more than " + std::to_string(kMaxIssues) + " problems; the rest are not listed");
    return;
  }
  issues_.push_back(PrefabIssue{file, nodePath, message});
  log::Error("prefab " + file + " " + nodePath + ": " + message);
}

// The JSON object and the report are held by reference, so both must outlive this reader.
PrefabFields::PrefabFields(const json& object, PrefabReport& report, std::string file, std::string nodePath, std::string owner)
    : object_(object), report_(report), file_(std::move(file)), nodePath_(std::move(nodePath)), owner_(std::move(owner)) {}

// Does not mark the key as read: a caller that tests with Has still needs a getter, or
// ReportUnread lists the field as unknown.
bool PrefabFields::Has(std::string_view key) const { return object_.is_object() && object_.contains(key); }

void PrefabFields::MarkRead(std::string_view key) {
  if (std::find(read_.begin(), read_.end(), key) == read_.end()) read_.emplace_back(key);
}

// The getters all go through here, which is how a key gets marked. It is marked before the value
// is checked, so a field of the wrong type is reported as a mismatch and not a second time as
// unknown. The pointer refers into the JSON object and lives no longer than it.
const json* PrefabFields::Raw(std::string_view key) {
  MarkRead(key);
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

std::optional<PrefabFields> PrefabFields::Object(std::string_view key) {
  const json* v = Raw(key);
  if (!v) return std::nullopt;
  if (!v->is_object()) {
    Report("\"" + std::string(key) + "\" must be an object");
    return std::nullopt;
  }
  // The nested reader has its own list of read keys and a dotted owner: owner "A" and key "b"
  // report as "A.b: ...".
  return PrefabFields(*v, report_, file_, nodePath_, owner_ + "." + std::string(key));
}

void PrefabFields::Report(const std::string& message) {
  report_.Add(file_, nodePath_, owner_.empty() ? message : owner_ + ": " + message);
}

bool PrefabFields::GetBool(std::string_view key, bool fallback) {
  const json* v = Raw(key);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  Report("field \"" + std::string(key) + "\" must be true or false");
  return fallback;
}

float PrefabFields::GetFloat(std::string_view key, float fallback) {
  const json* v = Raw(key);
  if (!v) return fallback;
  if (v->is_number()) return v->get<float>();
  Report("field \"" + std::string(key) + "\" must be a number");
  return fallback;
}

int PrefabFields::GetInt(std::string_view key, int fallback) {
  const json* v = Raw(key);
  if (!v) return fallback;
  // JSON numbers with a fraction count as floats, so 3.0 is reported here although GetFloat takes
  // both 3 and 3.0.
  if (v->is_number_integer()) return v->get<int>();
  Report("field \"" + std::string(key) + "\" must be an integer");
  return fallback;
}

std::string PrefabFields::GetString(std::string_view key, const std::string& fallback) {
  const json* v = Raw(key);
  if (!v) return fallback;
  if (v->is_string()) return v->get<std::string>();
  Report("field \"" + std::string(key) + "\" must be a string");
  return fallback;
}

namespace {
// Needs an array of exactly `n` numbers. Elements are stored as they are checked, so `out` may be
// half filled on failure; callers pass a local and drop it then. They pass the address of a glm
// vector's x and rely on its components being contiguous.
bool ReadFloats(const json& v, float* out, std::size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

std::optional<glm::vec4> ParseHexColor(const std::string& s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  glm::vec4 c(1.0f);
  // Each pair of digits is one channel: 7 characters give i = 0..2, 9 give i = 0..3. "#FF8000"
  // yields 255, 128 and 0, so about (1, 0.502, 0), and alpha keeps its initial 1.
  for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    unsigned value = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const char ch = s[1 + i * 2 + k];
      value <<= 4;
      if (ch >= '0' && ch <= '9') value |= static_cast<unsigned>(ch - '0');
      else if (ch >= 'a' && ch <= 'f') value |= static_cast<unsigned>(ch - 'a' + 10);
      else if (ch >= 'A' && ch <= 'F') value |= static_cast<unsigned>(ch - 'A' + 10);
      else return std::nullopt;
    }
    c[static_cast<int>(i)] = static_cast<float>(value) / 255.0f;
  }
  return c;
}
}  // namespace

glm::vec2 PrefabFields::GetVec2(std::string_view key, const glm::vec2& fallback) {
  const json* v = Raw(key);
  if (!v) return fallback;
  glm::vec2 out;
  if (ReadFloats(*v, &out.x, 2)) return out;
  Report("field \"" + std::string(key) + "\" must be [x, y]");
  return fallback;
}

glm::vec3 PrefabFields::GetVec3(std::string_view key, const glm::vec3& fallback) {
  const json* v = Raw(key);
  if (!v) return fallback;
  if (v->is_number()) return glm::vec3(v->get<float>());
  glm::vec3 out;
  if (ReadFloats(*v, &out.x, 3)) return out;
  Report("field \"" + std::string(key) + "\" must be [x, y, z]");
  return fallback;
}

glm::vec4 PrefabFields::GetColor(std::string_view key, const glm::vec4& fallback) {
  const json* v = Raw(key);
  if (!v) return fallback;
  // A malformed hex string leaves this branch without returning and reaches the shared report
  // below, as does an array of the wrong length or with an element that is not a number.
  if (v->is_string()) {
    if (auto c = ParseHexColor(v->get<std::string>())) return *c;
  } else if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
    glm::vec4 out(1.0f);
    if (ReadFloats(*v, &out.x, v->size())) return out;
  }
  Report("field \"" + std::string(key) + "\" must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
  return fallback;
}

std::vector<float> PrefabFields::GetFloats(std::string_view key) {
  const json* v = Raw(key);
  std::vector<float> out;
  if (!v) return out;
  // The elements are all checked before the first is converted, so one bad element gives an empty
  // list and a report, not a shortened list. An absent key gives an empty list silently.
  if (v->is_array() && std::all_of(v->begin(), v->end(), [](const json& e) { return e.is_number(); })) {
    for (const auto& e : *v) out.push_back(e.get<float>());
    return out;
  }
  Report("field \"" + std::string(key) + "\" must be an array of numbers");
  return out;
}

std::vector<std::string> PrefabFields::GetStrings(std::string_view key) {
  const json* v = Raw(key);
  std::vector<std::string> out;
  if (!v) return out;
  if (v->is_array() && std::all_of(v->begin(), v->end(), [](const json& e) { return e.is_string(); })) {
    for (const auto& e : *v) out.push_back(e.get<std::string>());
    return out;
  }
  Report("field \"" + std::string(key) + "\" must be an array of strings");
  return out;
}

// Call it after the last read. It looks at this object's own keys only; objects nested inside need
// a call on their own reader.
void PrefabFields::ReportUnread() {
  if (!object_.is_object()) return;
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (std::find(read_.begin(), read_.end(), it.key()) == read_.end()) Report("unknown field \"" + it.key() + "\"");
}

namespace {
// Built on first use, so registration works whatever the order of static initialisation. The
// transparent std::less<> allows lookups by string_view without making a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> f;
  return f;
}
}  // namespace

// A second registration under the same name replaces the first.
void ComponentRegistry::Register(std::string typeName, Factory factory) { Factories()[std::move(typeName)] = std::move(factory); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
  auto& f = Factories();
  auto it = f.find(typeName);
  return it == f.end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view typeName) { return Factories().find(typeName) != Factories().end(); }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (const auto& [k, v] : Factories()) out.push_back(k);
  return out;
}

namespace {
// An included template as read for this load: parsed once however often it is included.
struct IncludedFile {
  // Charged to the budget at each inclusion, although the text is parsed once.
  std::size_t bytes = 0;
  std::optional<json> doc;  // nothing when missing or not JSON
  std::string problem;      // why there is no doc
};

// One load: the chain of templates being expanded (outermost first), how deep the node being
// built sits in the finished tree, and what the load has used of its budgets. All are bounded,
// so recursion depth, time and memory are too.
struct LoadContext {
  // File names with their ".json" ending. BuildRoot pushes and pops them, and both the
  // self-inclusion check and the nesting limit read them.
  std::vector<std::string> chain;
  // Grows through "children" only: an included template's root takes the place of the including
  // node, so an include adds no level by itself.
  int nodeDepth = 0;
  // Counts BuildNode calls, so an including object and the template root it becomes count as two.
  int nodes = 0;
  std::size_t expandedBytes = 0;
  bool refused = false;  // past a budget: nothing more is built and the load returns null
  std::map<std::string, IncludedFile, std::less<>> included;
};

// Refuses the whole load, once.
void Refuse(LoadContext& ctx, PrefabReport& report, const std::string& file, const std::string& path, const std::string& why) {
  if (ctx.refused) return;
  ctx.refused = true;
  report.Add(file, path, why + "; the template is refused");
}

// Counts `bytes` more of expanded text; false (and the load refused) when past the budget.
bool Expand(LoadContext& ctx, std::size_t bytes, PrefabReport& report, const std::string& file, const std::string& path) {
  if (ctx.refused) return false;
  // Compares with what is left instead of adding first, so the sum cannot overflow. The
  // subtraction cannot wrap, because expandedBytes never passes the budget.
  if (bytes > PrefabLoader::kMaxExpandedBytes - ctx.expandedBytes) {
    Refuse(ctx, report, file, path,
           "expands to more than " + std::to_string(PrefabLoader::kMaxExpandedBytes >> 20) + " MB of template text with its includes");
    return false;
  }
  ctx.expandedBytes += bytes;
  return true;
}

// Declared ahead because the recursion is mutual: BuildNode reaches itself through BuildRoot for
// includes and through ApplyNodeFields for children.
std::unique_ptr<Node> BuildNode(const json& obj, const std::string& file, const std::string& parentPath, PrefabReport& report,
                                LoadContext& ctx);
std::unique_ptr<Node> BuildRoot(const json& doc, const std::string& file, PrefabReport& report, LoadContext& ctx);

// The fallbacks are the node's present values, so on a node built from an included template only
// the fields that the including object writes are changed. Its components and children are added
// to those the template brought.
void ApplyNodeFields(Node& node, PrefabFields& fields, const std::string& file, const std::string& path, PrefabReport& report,
                     LoadContext& ctx) {
  node.SetActive(fields.GetBool("active", node.activeSelf()));
  node.SetLocalPosition(fields.GetVec3("position", node.localPosition()));
  // Set only when present: the zero fallback would otherwise wipe the rotation of an included
  // template.
  if (fields.Has("rotation")) node.SetLocalEulerAngles(fields.GetVec3("rotation", glm::vec3(0.0f)));
  node.SetLocalScale(fields.GetVec3("scale", node.localScale()));
  if (const json* comps = fields.Raw("components")) {
    if (!comps->is_array()) {
      fields.Report("\"components\" must be an array");
    } else {
      for (const json& c : *comps) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
          report.Add(file, path, "a component entry needs a string \"type\"");
          continue;
        }
        const std::string type = c["type"].get<std::string>();
        auto component = ComponentRegistry::Create(type);
        if (!component) {
          report.Add(file, path, "unknown component type \"" + type + "\"");
          continue;
        }
        PrefabFields cf(c, report, file, path, type);
        // "type" was taken straight from the JSON above, so without this mark ReportUnread would
        // call it unknown.
        cf.MarkRead("type");
        // Load runs before the component is attached and before this object's children are built,
        // so references to other nodes have to wait for OnTreeCopied.
        component->Load(cf);
        cf.ReportUnread();
        node.AttachComponent(std::move(component));
      }
    }
  }
  if (const json* children = fields.Raw("children")) {
    if (!children->is_array()) {
      fields.Report("\"children\" must be an array");
    } else if (!children->empty() && ctx.nodeDepth >= PrefabLoader::kMaxNodeDepth) {
      // The root is at depth 0, so with a limit of 64 a node at depth 64 is still built, while its
      // children would be at 65. An empty array passes.
      fields.Report("nodes nested more than " + std::to_string(PrefabLoader::kMaxNodeDepth) + " deep; children skipped");
    } else {
      // The loop is left by break and not by return, so the decrement below runs after a refusal
      // too.
      ++ctx.nodeDepth;
      for (const json& ch : *children) {
        if (ctx.refused) break;
        if (auto child = BuildNode(ch, file, path, report, ctx)) node.AddChild(std::move(child));
      }
      --ctx.nodeDepth;
    }
  }
}

// A chain of a.json and b.json with `last` a.json reads "a.json -> b.json -> a.json".
std::string ChainText(const std::vector<std::string>& chain, const std::string& last) {
  std::string out;
  for (const std::string& f : chain) out += f + " -> ";
  return out + last;
}

// The included template `baseName` of this load, read and parsed on its first inclusion.
const IncludedFile& Included(LoadContext& ctx, const std::string& baseName) {
  if (auto it = ctx.included.find(baseName); it != ctx.included.end()) return it->second;
  IncludedFile inc;
  if (auto text = AssetRoot::ReadText(baseName, {".json"}); !text) {
    inc.problem = "nested prefab \"" + baseName + "\" not found";
  } else {
    inc.bytes = text->size();
    // The last two arguments make the parser return a discarded value instead of throwing, and
    // accept comments in the text.
    json doc = json::parse(text->begin(), text->end(), nullptr, false, true);
    if (doc.is_discarded()) inc.problem = "nested prefab \"" + baseName + "\" is not valid JSON";
    else inc.doc = std::move(doc);
  }
  // Failures are stored too, so a missing file is looked up once per load. References into a
  // std::map survive later insertions, so the result stays valid while includes nested in this
  // template add entries.
  return ctx.included.emplace(baseName, std::move(inc)).first->second;
}

// Returns null only when the entry is not an object or the load is refused; other problems are
// reported and still give a node.
std::unique_ptr<Node> BuildNode(const json& obj, const std::string& file, const std::string& parentPath, PrefabReport& report,
                                LoadContext& ctx) {
  if (ctx.refused) return nullptr;
  if (++ctx.nodes > PrefabLoader::kMaxNodes) {
    Refuse(ctx, report, file, parentPath, "more than " + std::to_string(PrefabLoader::kMaxNodes) + " nodes with its includes");
    return nullptr;
  }
  if (!obj.is_object()) {
    report.Add(file, parentPath, "a node must be a JSON object");
    return nullptr;
  }
  std::string name = "Node";
  if (auto it = obj.find("name"); it != obj.end() && it->is_string()) name = it->get<std::string>();
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  PrefabFields fields(obj, report, file, path, "");
  // The name was read by hand because the path needs it before the reader exists. This call marks
  // it as read and reports a wrong type.
  fields.GetString("name", name);

  std::unique_ptr<Node> node;
  if (const json* base = fields.Raw("prefab")) {
    if (!base->is_string()) {
      fields.Report("\"prefab\" must be an asset name");
    } else {
      const std::string baseName = base->get<std::string>();
      const std::string baseFile = baseName + ".json";
      // The chain holds only the templates now being expanded, so including one template twice
      // side by side is fine.
      if (std::find(ctx.chain.begin(), ctx.chain.end(), baseFile) != ctx.chain.end()) {
        fields.Report("prefab \"" + baseName + "\" includes itself (" + ChainText(ctx.chain, baseFile) + ")");
      } else if (static_cast<int>(ctx.chain.size()) > PrefabLoader::kMaxNesting) {
        // The chain also holds the loaded file: with a limit of 16, that file and 16 nested
        // includes make 17 entries, and the next include ends here.
        fields.Report("prefabs nested more than " + std::to_string(PrefabLoader::kMaxNesting) + " deep (" + ChainText(ctx.chain, baseFile) + ")");
      } else if (const IncludedFile& inc = Included(ctx, baseName); !inc.doc) {
        fields.Report(inc.problem);
      } else if (Expand(ctx, inc.bytes, report, file, path)) {
        node = BuildRoot(*inc.doc, baseFile, report, ctx);
        if (node) node->SetName(name);
      }
    }
  }
  // Must come before the fallback below, which would put a plain node in place of a refused
  // include.
  if (ctx.refused) return nullptr;
  // Also reached when an include failed: the object becomes a plain node, so its own fields and
  // children are kept.
  if (!node) node = Node::CreateDetached(name);
  ApplyNodeFields(*node, fields, file, path, report, ctx);
  fields.ReportUnread();
  return node;
}

std::unique_ptr<Node> BuildRoot(const json& doc, const std::string& file, PrefabReport& report, LoadContext& ctx) {
  if (!doc.is_object()) {
    report.Add(file, "", "the top level must be a node object");
    return nullptr;
  }
  ctx.chain.push_back(file);
  // The empty parent path makes reports from an included template start at its own root, under its
  // own file name.
  auto root = BuildNode(doc, file, "", report, ctx);
  ctx.chain.pop_back();
  return root;
}
}  // namespace

std::unique_ptr<Node> PrefabLoader::FromText(std::string_view text, const std::string& file, PrefabReport& report) {
  LoadContext ctx;
  // The file's own text is charged before it is parsed, so an oversized one costs no parsing.
  if (!Expand(ctx, text.size(), report, file, "")) return nullptr;
  // The parser keeps its own stack (no recursion); the tree is then walked at most
  // kMaxNodeDepth deep.
  const json doc = json::parse(text.begin(), text.end(), nullptr, false, true);
  if (doc.is_discarded()) {
    report.Add(file, "", "not valid JSON");
    return nullptr;
  }
  auto root = BuildRoot(doc, file, report, ctx);
  // A refusal among the children stops the loops, but the levels above still return their partly
  // built nodes; the tree is dropped here.
  if (ctx.refused) return nullptr;
  if (root) {
    // Components resolve references to other nodes of the finished tree.
    std::vector<Component*> all;
    root->GetComponentsInChildren(all);
    // Includes go through BuildRoot and not through FromText, so this pass runs once per load,
    // over the whole tree.
    for (Component* c : all) c->OnTreeCopied();
  }
  return root;
}

// A missing or unreadable file adds nothing to the report, so callers must test the pointer.
std::unique_ptr<Node> PrefabLoader::FromAsset(std::string_view name, PrefabReport& report) {
  auto path = AssetRoot::Resolve(name, {".json"});
  if (!path) return nullptr;
  auto text = AssetRoot::ReadFile(*path);
  if (!text) return nullptr;
  return FromText(*text, std::string(name) + ".json", report);
}

std::unique_ptr<Node> PrefabLoader::FromAsset(std::string_view name) {
  PrefabReport report;
  return FromAsset(name, report);
}

}  // namespace eng
