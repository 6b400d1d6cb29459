// The OpenGL library keeps a few allocations of its own until the process
// ends; the leak checker is told to leave them alone, and only them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}
