#pragma once
// The top bar: the glass and metal stock of the two resource points.
#include "core/Send.hpp"
#include "ui/BaseWindow.hpp"

namespace eng {
class Text;
}

namespace cw {

class TopWindow : public BaseWindowWrapper<TopWindow> {
 public:
  static constexpr const char* kGlassPath = "Root/Resource/Glass/Text";
  static constexpr const char* kIronPath = "Root/Resource/Iron/Text";

  eng::Text* txtGlass = nullptr;
  eng::Text* txtIron = nullptr;

  void InitCtrl() override;
  void OnPreOpen() override { Refresh(); }
  void InitMsg() override;
  void ClearMsg() override;
  /// Both stocks as decimal integers.
  void Refresh();

 private:
  void OnResCountChange(Payload) { Refresh(); }
};

}  // namespace cw
