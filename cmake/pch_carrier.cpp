// Compiles the shared precompiled header once per code model; every target reuses it.
int main() { return 0; }
