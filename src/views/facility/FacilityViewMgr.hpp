#pragma once
// Creates one scene view per facility, routes the facility messages to it and drives the views
// every frame.
#include <cstdint>
#include <map>
#include <memory>

#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "refdata/FacilityType.hpp"

namespace cw {

class FacilityData;
class FacilityView;

class FacilityViewMgr : public Singleton<FacilityViewMgr> {
 public:
  FacilityViewMgr();
  ~FacilityViewMgr() override;

  /// Start-up, right after the facility manager: views of every facility that is not locked,
  /// in table order.
  void InitData();
  void InitMsg();
  void ClearMsg();
  void Init();
  void Clear() { ClearMsg(); }
  /// Every frame: each view's Update, in type order; the name plates step aside when the build
  /// overlays shown change.
  void Update();

  /// The facility type's view, created and bound on first call; null for a type without a view
  /// class ("FacilityView is null!").
  FacilityView* CreateView(FacilityData* facility);
  /// Marks every empty lot as ready to build or locked, by its facility's IsCanBuild.
  void RefreshLots();
  FacilityView* GetFacilityView(FacilityType type) const;
  /// The first view bound to the facility with `buildIndex`.
  FacilityView* GetFacilityViewFormID(int buildIndex) const;
  /// The first view bound to the research units.
  FacilityView* GetResearchUnitView() const;

  const std::map<FacilityType, std::unique_ptr<FacilityView>>& FacilityViewDic() const { return views_; }


 private:
  void OnTargetChange(Payload p);
  void OnShowBuildUI(Payload p);
  void OnBuildStart(Payload p);
  void OnWaitBuildTime(Payload p);
  void OnBuildOver(Payload p);
  void OnCurrencyChange(Payload p);
  void OnRefreshResources(Payload p);
  void OnLangChange(Payload p);
  /// Hides every name plate a shown build overlay (a facility's or the car part's) floats over,
  /// shows the others.
  void RefreshTagCover();
  FacilityView* ViewOf(Payload p) const;

  std::map<FacilityType, std::unique_ptr<FacilityView>> views_;
  // Which overlays were shown (one bit per BuildUI::All() entry) when the plates were last laid
  // out; all ones forces a new layout.
  std::uint32_t overlaysShown_ = ~0u;
  /// The overlays' magnification the plates were last checked against (a turned screen changes it).
  float coverMagnification_ = 1.0f;
  /// The orientation the plates were last written for.
  bool tagsLandscape_ = false;
};

}  // namespace cw
