#pragma once
// One material row of the build overlay: the material's icon and its "delivered/cost" text.
#include "refdata/EnumCurrencyType.hpp"

namespace eng {
class Node;
class Image;
class Text;
}  // namespace eng

namespace cw {

class IBuildData;

class ResItem {
 public:
  /// Child names of a row node.
  static constexpr const char* kIconPath = "img";
  static constexpr const char* kTextPath = "Text";

  explicit ResItem(eng::Node* row);

  /// Binds the row to one material of `data`, shows its icon (the "UI" sprite named after the
  /// material), its text, and activates the row.
  void SetData(IBuildData* data, EnumCurrencyType type);
  /// Redraws the text when bound.
  void Refresh();
  /// Unbinds and hides the row.
  void ClearData();

  eng::Node* ItemGO = nullptr;
  eng::Node* Trans = nullptr;
  IBuildData* BuildData = nullptr;
  EnumCurrencyType CurrencyType = EnumCurrencyType::None;

 private:
  eng::Image* imgIcon = nullptr;
  eng::Text* txtDes = nullptr;
};

}  // namespace cw
