// Under the sanitizers: the web engine (Chromium inside Qt WebEngine) and the system libraries
// below the windows are not built with them, and their own sized deletes and the memory they keep
// to the end are theirs to answer for. Read by the sanitizers' runtime only; the ASAN_OPTIONS of
// the environment still win.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}
