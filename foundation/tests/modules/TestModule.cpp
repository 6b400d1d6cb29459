// A tiny loadable module for the module-loading tests.

extern "C" __attribute__((visibility("default"))) int TavrelTestModuleAnswer()
{
    return 42;
}

extern "C" __attribute__((visibility("default"))) const void* TavrelTestModuleAddress()
{
    return reinterpret_cast<const void*>(&TavrelTestModuleAnswer);
}
