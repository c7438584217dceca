// Keeps the support library non-empty.
namespace test_support {
int anchor() { return 0; }
}  // namespace test_support
