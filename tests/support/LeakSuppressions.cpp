// Under the leak checker: fontconfig keeps the patterns pango matched for the whole process
// and never frees them, which is not a leak of ours. Linked into every test program.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
