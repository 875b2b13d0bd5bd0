// The framework version the start-up log reports.
namespace cw {
const char* FrameworkVersion() { return "0.1.9"; }
}  // namespace cw
