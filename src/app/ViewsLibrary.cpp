// Keeps the views library non-empty while the program has no window yet.
namespace qor {
int viewsLibraryPresent = 1;
}
