// Under the leak checker: fontconfig keeps the patterns pango matched for the whole process
// and never frees them, and cairo its caches of the X displays and fonts a plugin's panel was
// drawn on; neither is a leak of ours. Linked into every test program.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcairo.so\n"; }
