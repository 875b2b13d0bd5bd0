/*
 * Keeps process-wide lists of the live mesh renderers and directional lights, and loads both types
 * from template fields. Constructors, the copying ones included, add the object to its list and
 * destructors take it out, so All() also holds disabled objects, and the lists own nothing. A
 * renderer's Load reads shape, colour and visibility first and then the parts, which start from
 * that colour.
 */
#include "platform/render/MeshRenderer.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"

namespace eng {
namespace {
std::vector<MeshRenderer*>& Registry() {
  static std::vector<MeshRenderer*> all;
  return all;
}

// `out` may be partly written on failure, so use it only after true. Load allows a single number
// for "scale" alone: 2 means (2, 2, 2) there, but is reported for "position".
bool ReadVec3(const nlohmann::json& j, glm::vec3& out, bool allowScalar) {
  if (allowScalar && j.is_number()) {
    out = glm::vec3(j.get<float>());
    return true;
  }
  if (!j.is_array() || j.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!j[i].is_number()) return false;
    out[static_cast<int>(i)] = j[i].get<float>();
  }
  return true;
}

// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1, as node fields read colours.
bool ReadColor(const nlohmann::json& j, glm::vec4& out) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    glm::vec4 c(1.0f);
    // `i` steps over the digits after '#': 0, 2, 4 for 7 characters and also 6 for 9, with i / 2
    // as the channel.
    for (std::size_t i = 0; i + 1 < s.size() - 1; i += 2) {
      const std::string hex = s.substr(1 + i, 2);
      // Tested first because std::stoi throws on text without digits and would accept a sign, as
      // in "+F".
      if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
      c[static_cast<int>(i / 2)] = static_cast<float>(std::stoi(hex, nullptr, 16)) / 255.0f;
    }
    // Written only on success, so a part with a bad colour keeps the one it had.
    out = c;
    return true;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
  glm::vec4 c(1.0f);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    c[static_cast<int>(i)] = j[i].get<float>();
  }
  out = c;
  return true;
}
}  // namespace

// The matrices apply from right to left: scale, rotate, move. With scale 2, no rotation and
// position (0, 3, 0), point (1, 0, 0) lands on (2, 3, 0). `local` is a stored result, so call this
// again after changing any of the three.
void MeshPart::UpdateLocal() {
  local = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(QuatFromEulerDegrees(rotation)) * glm::scale(glm::mat4(1.0f), scale);
}

MeshRenderer::MeshRenderer() {
  // Must stay equal to this object's slot in the registry; the destructor relies on it.
  index_ = Registry().size();
  Registry().push_back(this);
}
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : ComponentOf<MeshRenderer>(other), shape(other.shape), color(other.color), parts(other.parts), visible(other.visible) {
  // A copy takes a slot of its own; sharing the source's index would make the destructor remove
  // the wrong entry.
  index_ = Registry().size();
  Registry().push_back(this);
}
MeshRenderer::~MeshRenderer() {
  auto& r = Registry();
  // Removes in constant time by moving the last entry into the freed slot: destroying A in [A, B,
  // C] leaves [C, B] with C's index 0. The order of All() therefore changes. If this is the last
  // entry, it is written onto itself and popped.
  MeshRenderer* last = r.back();
  r[index_] = last;
  last->index_ = index_;
  r.pop_back();
}

const std::vector<MeshRenderer*>& MeshRenderer::All() { return Registry(); }

void MeshRenderer::Load(PrefabFields& fields) {
  // Without this test an absent "mesh" would turn the present shape into the "box" fallback.
  if (fields.Has("mesh")) {
    const std::string m = fields.GetString("mesh", "box");
    if (m == "none")
      shape.reset();
    else if (auto s = ParseMeshShape(m))
      shape = *s;
    else
      fields.Report("unknown mesh \"" + m + "\" (box, cylinder, sphere, capsule, cone, plane or none)");
  }
  color = fields.GetColor("color", color);
  visible = fields.GetBool("visible", visible);
  if (const nlohmann::json* list = fields.Raw("parts")) {
    if (!list->is_array()) {
      fields.Report("\"parts\" must be an array");
      return;
    }
    for (const auto& entry : *list) {
      if (!entry.is_object()) {
        fields.Report("a part must be an object");
        continue;
      }
      MeshPart part;
      // Needs the renderer's colour already loaded, so "color" has to be read before "parts".
      part.color = color;
      for (const auto& [key, value] : entry.items()) {
        if (key == "mesh") {
          const auto s = value.is_string() ? ParseMeshShape(value.get<std::string>()) : std::nullopt;
          if (s)
            part.shape = *s;
          else
            fields.Report("part mesh must be box, cylinder, sphere, capsule, cone or plane");
        } else if (key == "position" || key == "rotation" || key == "scale") {
          glm::vec3 v;
          if (!ReadVec3(value, v, key == "scale"))
            fields.Report("part " + key + " must be [x, y, z]");
          else
            (key == "position" ? part.position : key == "rotation" ? part.rotation : part.scale) = v;
        } else if (key == "color") {
          if (!ReadColor(value, part.color)) fields.Report("part color must be \"#RRGGBB\" or [r, g, b]");
        } else {
          // The loader's check for unread fields does not look inside parts, so their unknown keys
          // are reported here.
          fields.Report("unknown part field \"" + key + "\"");
        }
      }
      // Waits until all keys are read, since the matrix combines three of them.
      part.UpdateLocal();
      parts.push_back(part);
    }
  }
}

namespace {
std::vector<DirectionalLight*>& Lights() {
  static std::vector<DirectionalLight*> all;
  return all;
}
}  // namespace

DirectionalLight::DirectionalLight() { Lights().push_back(this); }
DirectionalLight::DirectionalLight(const DirectionalLight& other)
    : ComponentOf<DirectionalLight>(other), color(other.color), intensity(other.intensity), ambient(other.ambient) {
  Lights().push_back(this);
}
// Searches the list, so unlike the renderers the remaining lights keep their order.
DirectionalLight::~DirectionalLight() { std::erase(Lights(), this); }
const std::vector<DirectionalLight*>& DirectionalLight::All() { return Lights(); }

void DirectionalLight::Load(PrefabFields& fields) {
  // GetColor works with four components: the current colour is widened with alpha 1, and the alpha
  // that comes back is dropped.
  color = glm::vec3(fields.GetColor("color", glm::vec4(color, 1.0f)));
  // Negative intensities become 0.
  intensity = std::max(0.0f, fields.GetFloat("intensity", intensity));
  ambient = glm::vec3(fields.GetColor("ambient", glm::vec4(ambient, 1.0f)));
}

}  // namespace eng
