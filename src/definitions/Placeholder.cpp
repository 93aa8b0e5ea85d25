// Keeps the definitions library non-empty until its first class lands.
namespace qor {
int definitionsLibraryPresent = 1;
}
