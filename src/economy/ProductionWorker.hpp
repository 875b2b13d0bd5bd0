#pragma once
// What a facility needs of the worker it produces for: handing over the finished unit. The worker
// agent implements it.
namespace cw {

class IProductionWorker {
 public:
  virtual ~IProductionWorker() = default;
  /// One unit of the facility's product is now the worker's.
  virtual void GetProduction() = 0;
};

}  // namespace cw
