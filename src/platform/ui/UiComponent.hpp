#pragma once
// Shared base of the interface components, so the interface pass classifies a node's components
// with one cast each instead of one look-up per kind.
#include "platform/scene/Component.hpp"

namespace eng {

enum class UiKind { Rect, Canvas, Image, Text, Button, Group, Layout, Mask, Scroll };

class UiComponent : public Component {
 public:
  virtual UiKind kind() const = 0;

 protected:
  UiComponent() = default;
  UiComponent(const UiComponent& other) : Component(other) {}
};

template <class Derived>
class UiComponentOf : public UiComponent {
 public:
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Derived>(static_cast<const Derived&>(*this)); }
};

}  // namespace eng
