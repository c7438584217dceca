// Keeps the app library non-empty until its modules land.
namespace app {
int anchor() { return 0; }
}  // namespace app
