/*
 * Takes the site's stage from the object pool and switches the markers on its lots. Load has to
 * come first: until it has stored the root, HideLot and MarkLot find no lots and return.
 */
#include "views/common/SiteScene.hpp"

#include "core/ObjectPool.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"

namespace cw {

eng::Node* SiteScene::Load() {
  if (loaded_) return root_.Get();
  // Set before the attempt, so a failed load is not repeated; later calls return null.
  loaded_ = true;
  // Component types are registered before the template is instantiated, so the loader can resolve
  // them by name.
  eng::RegisterBuiltinComponents();
  root_ = ObjectPool::Instance().Get(kPoolGroup, kTemplate, false);
  return root_.Get();
}

void SiteScene::HideLot(std::string_view facilityTemplate) {
  eng::Node* root = root_.Get();
  eng::Node* lots = root ? root->Find(kLotsPath) : nullptr;
  if (!lots) return;
  for (std::size_t i = 0; i < lots->childCount(); ++i)
    if (lots->GetChild(i)->name() == facilityTemplate) lots->GetChild(i)->SetActive(false);
}

void SiteScene::MarkLot(std::string_view facilityTemplate, bool buildable) {
  eng::Node* root = root_.Get();
  eng::Node* lots = root ? root->Find(kLotsPath) : nullptr;
  if (!lots) return;
  for (std::size_t i = 0; i < lots->childCount(); ++i) {
    eng::Node* lot = lots->GetChild(i);
    if (lot->name() != facilityTemplate) continue;
    // The padlock must show exactly when the lot is not buildable, so it is switched only when its
    // state equals `buildable`; the ready marks below follow the opposite test.
    if (eng::Node* lock = lot->Find(kLotLockedPath); lock && lock->activeSelf() == buildable) lock->SetActive(!buildable);
    if (eng::Node* ready = lot->Find(kLotReadyPath); ready && ready->activeSelf() != buildable) ready->SetActive(buildable);
  }
}

void SiteScene::RefreshNavigation() {
  eng::Navigation::Refresh();
}

}  // namespace cw
