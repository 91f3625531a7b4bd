// Fontconfig keeps its pattern and font caches for the life of the process
// (cairo and Pango hold on to them); they are not leaks of ours, so the leak
// checker of sanitizer builds is told to ignore them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
