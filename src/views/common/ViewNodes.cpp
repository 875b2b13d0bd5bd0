/*
 * Looks up template nodes for views and logs what is absent, using a shared set of keys so that
 * each gap is logged once however many copies of the template are made.
 */
#include "views/common/ViewNodes.hpp"

#include <set>
#include <string>
#include <utility>

#include "core/Singleton.hpp"
#include "platform/log/Log.hpp"

namespace cw {
namespace {

// Copies are named "<template>(Clone)"; reports name the template.
std::string TemplateName(const eng::Node& root) {
  // "Oven(Clone)" has 11 characters and loses the last 7, giving "Oven". A name that is nothing
  // but the suffix is kept, so the result does not become empty.
  std::string name = root.name();
  constexpr std::string_view kClone = "(Clone)";
  if (name.size() > kClone.size() && name.ends_with(kClone)) name.resize(name.size() - kClone.size());
  return name;
}

// A singleton, so a fresh world (tests) reports again.
struct MissingNodeReports : Singleton<MissingNodeReports> {
  std::set<std::string, std::less<>> reported;
};

// True only when the key was not in the set yet; asking also records it.
bool FirstReport(const std::string& key) { return MissingNodeReports::Instance().reported.insert(key).second; }

}  // namespace

eng::Node* FindViewNode(eng::Node* root, std::string_view path) {
  if (!root) return nullptr;
  eng::Node* node = root->Find(path);
  if (!node) {
    const std::string templ = TemplateName(*root);
    if (FirstReport(templ + "\n" + std::string(path)))
      eng::log::Warning("view template " + templ + ": missing node \"" + std::string(path) + "\"");
  }
  return node;
}

void ReportMissingComponent(eng::Node* root, std::string_view path, std::string_view component) {
  if (!root) return;
  const std::string templ = TemplateName(*root);
  // The third part keeps this key apart from the missing-node key for the same path, so one report
  // does not silence the other.
  if (FirstReport(templ + "\n" + std::string(path) + "\n" + std::string(component)))
    eng::log::Warning("view template " + templ + ": node \"" + std::string(path) + "\" has no " + std::string(component));
}

}  // namespace cw
