#pragma once
// The message bus: producers announce a change with a code and a payload; every handler registered
// for the code is called at once, synchronously, in registration order.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ClassName.hpp"
#include "core/SendType.hpp"
#include "core/Singleton.hpp"
#include "platform/scene/Object.hpp"

namespace cw {

namespace detail {
/// A unique address per type, standing in for run-time type identity in payloads.
template <class T>
struct TypeTag {
  static constexpr char id = 0;
};
template <class T>
constexpr const void* TypeIdOf() {
  return &TypeTag<std::remove_cv_t<T>>::id;
}
}  // namespace detail

/// A handler read a payload element as the wrong type (a programming error: it propagates to the
/// sender and ends the delivery).
class InvalidPayloadType : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// One payload element: a 32-bit int, a bool, a float, an enumeration value kept with its
/// enumeration type, or a reference to a game record or view kept with its static type.
class MsgArg {
 public:
  enum class Kind : std::uint8_t { Int, Bool, Float, Enum, Ref };

  static MsgArg Int(std::int32_t v) { return MsgArg(Kind::Int, nullptr, v, 0.0f, nullptr); }
  static MsgArg Bool(bool v) { return MsgArg(Kind::Bool, nullptr, v ? 1 : 0, 0.0f, nullptr); }
  static MsgArg Float(float v) { return MsgArg(Kind::Float, nullptr, 0, v, nullptr); }
  template <class E>
  static MsgArg Enum(E v) {
    static_assert(std::is_enum_v<E>);
    return MsgArg(Kind::Enum, detail::TypeIdOf<E>(), static_cast<std::int32_t>(v), 0.0f, nullptr);
  }
  /// A reference; T is the type handlers read it as (pass a base class explicitly for derived
  /// records, e.g. Ref<FacilityData>(point)).
  template <class T>
  static MsgArg Ref(T* object) {
    return MsgArg(Kind::Ref, detail::TypeIdOf<T>(), 0, 0.0f, const_cast<void*>(static_cast<const void*>(object)));
  }

  Kind kind() const { return kind_; }
  std::int32_t AsInt() const {
    Expect(Kind::Int, nullptr, "int");
    return int_;
  }
  bool AsBool() const {
    Expect(Kind::Bool, nullptr, "bool");
    return int_ != 0;
  }
  float AsFloat() const {
    Expect(Kind::Float, nullptr, "float");
    return float_;
  }
  template <class E>
  E AsEnum() const {
    Expect(Kind::Enum, detail::TypeIdOf<E>(), "enumeration");
    return static_cast<E>(int_);
  }
  template <class T>
  T& AsRef() const {
    Expect(Kind::Ref, detail::TypeIdOf<T>(), "reference");
    if (!ref_) throw InvalidPayloadType("payload reference is null");
    return *static_cast<T*>(ref_);
  }
  /// The number an Int, Bool or Enum element holds, whatever its enumeration type (diagnostics:
  /// a message log that cannot know every payload's types).
  std::int32_t RawInt() const { return int_; }
  template <class T>
  bool Is() const {
    return type_ == detail::TypeIdOf<T>();
  }

 private:
  MsgArg(Kind k, const void* type, std::int32_t i, float f, void* r) : kind_(k), type_(type), int_(i), float_(f), ref_(r) {}
  void Expect(Kind k, const void* type, const char* what) const {
    if (kind_ != k || (type && type_ != type)) throw InvalidPayloadType(std::string("payload element is not the expected ") + what);
  }
  Kind kind_;
  const void* type_;
  std::int32_t int_;
  float float_;
  void* ref_;
};

/// A payload: an ordered array of elements. Messages without payload pass the shared empty one.
using Payload = std::span<const MsgArg>;

/// A handler bound to an object and one of its methods. Two handlers are equal when they are bound
/// to the same object and the same method, so a handler built anew matches the one registered.
class BroadcastCallBack {
 public:
  /// Binds `object->*Method`, where Method is `void T::Method(Payload)`.
  template <auto Method, class T>
  static BroadcastCallBack Of(T* object) {
    BroadcastCallBack cb;
    cb.object_ = object;
    cb.thunk_ = [](void* o, Payload p) { (static_cast<T*>(o)->*Method)(p); };
    cb.method_ = &MethodTag<Method>::id;
    cb.typeName_ = ClassName<T>();
    if constexpr (std::is_base_of_v<eng::Object, T>) cb.engineObject_ = static_cast<const eng::Object*>(object);
    return cb;
  }
  /// Binds a free function (object is null; equality by function).
  static BroadcastCallBack Of(void (*fn)(Payload));

  void operator()(Payload payload) const {
    if (fn_) fn_(payload);
    else thunk_(object_, payload);
  }
  bool operator==(const BroadcastCallBack& o) const { return object_ == o.object_ && method_ == o.method_ && fn_ == o.fn_; }
  const void* object() const { return object_; }
  /// The handler's object as an engine object (a component), or null: the bus's checked builds
  /// report one destroyed while still registered.
  const eng::Object* engineObject() const { return engineObject_; }
  /// The class of the handler's object ("" for free functions).
  std::string_view typeName() const { return typeName_; }

 private:
  template <auto Method>
  struct MethodTag {
    static constexpr char id = 0;
  };
  void* object_ = nullptr;
  void (*thunk_)(void*, Payload) = nullptr;
  const void* method_ = nullptr;
  void (*fn_)(Payload) = nullptr;
  const eng::Object* engineObject_ = nullptr;
  std::string_view typeName_;
};

/// A bus over code type `Code`. Delivery copies the handler list first, so handlers added during
/// a delivery are not called for it and handlers removed during it still are; nested sends are
/// delivered completely, depth first. A send allocates nothing once each nesting depth has been
/// used once.
template <class Code, class Self>
class BaseSend : public Singleton<Self> {
 public:
  void BaseRegisterMsg(Code code, const BroadcastCallBack& cb) {
    auto& list = broadcastTable[code];
    for (const auto& h : list)
      if (h == cb) return;
    list.push_back(cb);
  }
  void BaseUnregisterMsg(Code code, const BroadcastCallBack& cb) {
    auto it = broadcastTable.find(code);
    if (it == broadcastTable.end()) return;
    auto& list = it->second;
    for (auto h = list.begin(); h != list.end(); ++h)
      if (*h == cb) {
        list.erase(h);
        return;
      }
  }
  void BaseSendMsg(Code code, Payload payload) {
    if (observer_) observer_(observerContext_, code, payload);
    auto it = broadcastTable.find(code);
    if (it == broadcastTable.end() || it->second.empty()) return;
    if (depth_ == scratch_.size()) scratch_.push_back(std::make_unique<std::vector<BroadcastCallBack>>());
    std::vector<BroadcastCallBack>& copy = *scratch_[depth_];
    copy.assign(it->second.begin(), it->second.end());
    struct DepthGuard {
      std::size_t& d;
      explicit DepthGuard(std::size_t& depth) : d(depth) { ++d; }
      ~DepthGuard() { --d; }
    } guard(depth_);
    for (const auto& h : copy) h(payload);
  }
  /// Calls `f(code, handler)` for every registration (diagnostics).
  template <class F>
  void ForEachHandler(F&& f) const {
    for (const auto& [code, list] : broadcastTable)
      for (const auto& h : list) f(code, h);
  }
  /// Sees every send before its handlers, handled or not (a debug tool's message log). One at a
  /// time; null removes it. The observer must not send, and must outlive its registration.
  using Observer = void (*)(void* context, Code code, Payload payload);
  void SetObserver(Observer observer, void* context) {
    observer_ = observer;
    observerContext_ = observer ? context : nullptr;
  }
  /// Number of handlers registered for `code` (tests, diagnostics).
  std::size_t HandlerCount(Code code) const {
    auto it = broadcastTable.find(code);
    return it == broadcastTable.end() ? 0 : it->second.size();
  }

 protected:
  std::unordered_map<Code, std::vector<BroadcastCallBack>> broadcastTable;

 private:
  std::vector<std::unique_ptr<std::vector<BroadcastCallBack>>> scratch_;
  std::size_t depth_ = 0;
  Observer observer_ = nullptr;
  void* observerContext_ = nullptr;
};

/// The game's bus. In checked builds (CW_BUS_CHECKS: every build but the shipped Release one, and the CI trees) a component
/// destroyed while still registered is reported at its destruction, as the error
/// "Send: <Class> destroyed while registered for <Code>": the bus would call freed memory next.
class Send : public BaseSend<SendType, Send> {
 public:
  Send();
  ~Send() override;
  /// True in the checked builds.
  static bool ReportsDanglingHandlers();
  static void RegisterMsg(SendType type, const BroadcastCallBack& callback) { Instance().BaseRegisterMsg(type, callback); }
  static void UnregisterMsg(SendType type, const BroadcastCallBack& callback) { Instance().BaseUnregisterMsg(type, callback); }
  static void SendMsg(SendType type, Payload objs) { Instance().BaseSendMsg(type, objs); }
  /// Sends with an inline payload: Send::SendMsg(SendType::X, {MsgArg::Int(1), MsgArg::Bool(true)}).
  static void SendMsg(SendType type, std::initializer_list<MsgArg> objs) {
    Instance().BaseSendMsg(type, Payload(objs.begin(), objs.size()));
  }
  /// Sends the shared empty payload.
  static void SendMsg(SendType type) { Instance().BaseSendMsg(type, Payload()); }
};

}  // namespace cw
