// Keeps the services library non-empty.
namespace platform {
int services_anchor() { return 0; }
}  // namespace platform
