// The web engine's own code (not built with the sanitizer) frees some objects with a size
// other than the one it allocated them with; the check cannot tell that from a fault here.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
